/*
 * Removes the finished onboarding overlay and, on a first run, shows a small card of shortcuts in
 * the corner of the shell. A marker file decides whether the card is due; it is checked and
 * written in the background, and the result comes back to the UI to build the card. Each row leads
 * to a launcher page. The close button takes the card down through a flag shared with its handler,
 * so it is removed once.
 */
#include "dori/launcher/screens/customize/getting_started.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/play_once.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

constexpr std::uint8_t kSpacerGrow = 2;

// An empty region that takes the spare width of a row and so pushes whatever follows it to the
// right edge.
NodeId spacer(Ui& ui) {
  const NodeId region = ui.region();
  ui.set_hgrow(region, kSpacerGrow);
  return region;
}

// Builds one clickable line: icon, text and, past the spacer, a chevron at the far right.
NodeId row(Ui& ui, const GettingStartedRow& entry) {
  const NodeId line = ui.hbox({ui.icon(entry.icon, {1, 1, 1, 1}, 15, 1.9), widgets::text_label(ui, "t-body", entry.text),
                               spacer(ui), ui.icon("chevron-right", dori_ui::color::Color::parse("#6E6E78"), 13, 1.9)},
                              10);
  ui.set_alignment(line, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(line, {8, 8, 8, 8});
  ui.set_style(line, "-fx-background-radius: 9; -fx-background-color: rgba(255,255,255,0.035); -fx-cursor: hand;");
  // The handler keeps its own copy of the page name, as it runs long after this call has returned.
  // Buttons other than the primary one are ignored.
  ui.set_event_handler(line, dori_ui::event::EventType::Clicked,
                       [page = std::string(entry.page)](Ui& u, dori_ui::event::InputEvent& e) {
                         if (e.button == dori_ui::event::MouseButton::Primary) getting_started_row_clicked(u, page);
                       });
  return line;
}

// Whether the card was shown before: the marker's metadata can be read.
bool shown_before(const std::filesystem::path& marker) {
  // The path itself is examined without following a link, so a link with a missing target still
  // counts as shown. Any error, whether a missing file or a folder that can't be entered, counts
  // as not shown.
  std::error_code error;
  (void)std::filesystem::symlink_status(marker, error);
  return !error;
}

// The card, faded in.
void show_card(Ui& ui) {
  const NodeId close = ui.button("");
  ui.set_graphic(close, ui.icon("close", dori_ui::color::Color::parse("#A9A9B3"), 13, 1.9));
  ui.add_class(close, "icon-button-flat");
  const NodeId header = ui.hbox({widgets::text_label(ui, "t-strong", "Getting started"), spacer(ui), close}, 8);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  std::vector<NodeId> rows;
  for (const GettingStartedRow& entry : kGettingStartedRows) rows.push_back(row(ui, entry));

  const NodeId card = ui.vbox({header, ui.vbox(rows, 2)}, 6);
  ui.add_class(card, "card");
  ui.set_padding(card, {12, 12, 10, 14});
  ui.set_pref_width(card, 290);
  ui.set_max_width(card, 290);
  // Holds the card at the height of its rows; otherwise the shell could stretch it.
  ui.set_max_height(card, dori_ui::layout::kUsePref);
  ui.set_style(card, "-fx-effect: dropshadow(gaussian, rgba(0,0,0,0.5), 24, 0.2, 0, 8);");
  ui.add_class(card, "warm-up-holder");
  const NodeId content = app::app()->shell();
  ui.insert_child(content, Ui::kEnd, card);
  ui.set_child_alignment(card, dori_ui::css::Pos::BottomRight);
  widgets::set_margin(ui, card, 0, 24, 110, 0);

  // The flag lives on the heap because the handler outlives this function, and it stays valid
  // after the card's nodes are destroyed.
  const auto closed = std::make_shared<bool>(false);
  widgets::on_action(ui, close, [card, closed](Ui& u) { close_getting_started(u, card, closed); });

  // Made transparent before the fade is created, since the fade is given no start value of its
  // own.
  ui.set_opacity(card, 0);
  widgets::play_together_once(ui, {ui.fade(card, std::nullopt, 1, 260)});
}

}  // namespace

void show_getting_started(Ui& ui, NodeId overlay, NodeId parent) {
  // The overlay may already be gone when the fade's callback gets here, hence the live check
  // before destroying. This cleanup comes before the scripted check, so scripted runs lose the
  // overlay too and merely skip the card.
  ui.detach_from(parent, overlay);
  if (ui.live(overlay)) ui.destroy(overlay);
  if (app::app()->scripted()) return;
  // The marker is looked at and written beside the UI thread; the card
  // follows when it was not there.
  widgets::background(
      ui,
      [marker = app::getting_started_marker()] {
        // False means no card. The write's result is ignored below: if the marker can't be stored
        // the card still appears now, and it comes up again next time.
        if (shown_before(marker)) return false;
        (void)dori_core::files::write_atomic(marker, "");
        return true;
      },
      [](Ui& u, bool first) {
        if (first) show_card(u);
      });
}

// Only navigates; the card stays open, so the player can go through several rows before closing
// it.
void getting_started_row_clicked(Ui& ui, std::string_view page) { app::app()->navigate(ui, page); }

void close_getting_started(Ui& ui, NodeId card, const std::shared_ptr<bool>& closed) {
  if (*closed) return;
  *closed = true;
  // Taken out of the shell's children first, then destroyed if it still exists.
  ui.detach_from(app::app()->shell(), card);
  if (ui.live(card)) ui.destroy(card);
}

}  // namespace dori_launcher::screens::customize
