// The BADGES section: the badge cards in two columns (the OG card locked for
// players who were not there in the first two weeks) and how others see the
// chosen badge in the tab list and in chat.

#include <array>

#include "dori/core/data/badges.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/track_constraint.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::css::Pos;
using dori_ui::layout::kGrowAlways;
using dori_ui::ui::Ui;
using widgets::classed_label;
using widgets::text_label;

// Lays out the badge cards in a grid under the panel header, then adds sample lines showing the
// player's own badge beside their name. badges_section reads the eligibility and the own badge
// from the kept files and passes them down, so the helpers only build nodes from their arguments.
// A click on an open card runs badge_choice, which stores the choice and rebuilds the page, so a
// card's look is set once, when it is built.
struct Badge {
  std::string_view id;
  std::string_view name;
};
// The order here is the order in the grid. The ids also go into the style classes and to
// badge_choice, which compares them with "og", so they must match what is stored.
constexpr std::array<Badge, 2> kBadgeCards = {{{"dori", "Dori"}, {"og", "OG"}}};

// eligible matters only for "og"; every other id gets the general text.
std::string_view description(std::string_view id, bool eligible) {
  if (id != "og") return "Everyone on Dori";
  return eligible ? "Played in the first two weeks" : "Only for the first players";
}

NodeId badge_card(Ui& ui, NodeId page, const Badge& badge, bool locked, bool selected) {
  const NodeId picture = widgets::badge(ui, badge.id, badge.id == "og" ? 46 : 54);
  const NodeId art = ui.stack_pane({picture});
  ui.set_classes(art, {"badge-art", "badge-art-" + std::string(badge.id)});
  ui.set_min_height(art, 104);
  // Only the picture is dimmed. The lock goes into the stack after it, so it lies on top at full
  // strength.
  if (locked) {
    ui.set_opacity(picture, 0.35);
    const NodeId lock = ui.stack_pane({ui.icon("lock", dori_ui::color::Color::parse("#FFFFFF"), 13, 2.2)});
    ui.add_class(lock, "badge-lock");
    ui.set_max_size(lock, 26, 26);
    ui.insert_child(art, Ui::kEnd, lock);
    // Set on the lock alone, so the picture keeps the place the stack gives it.
    if (dori_ui::node::Node* n = ui.node(lock)) n->own_alignment = static_cast<std::uint8_t>(Pos::TopRight);
    widgets::set_margin(ui, lock, 10, 10, 10, 10);
  }
  // !locked can stand for eligible here: the caller locks the "og" card exactly when the player is
  // not eligible, and the other card's text ignores it.
  const NodeId texts = ui.vbox({text_label(ui, "t-strong", badge.name),
                                text_label(ui, "t-muted", description(badge.id, !locked))},
                               2);
  ui.set_hgrow(texts, kGrowAlways);
  std::vector<NodeId> row_items{texts};
  if (selected) row_items.push_back(classed_label(ui, {"label", "badge-on"}, "ON"));
  const NodeId row = ui.hbox(row_items, 8);
  ui.set_alignment(row, Pos::CenterLeft);
  const NodeId result = ui.vbox({art, row}, 10);
  ui.set_padding(result, {10, 10, 10, 10});
  ui.set_classes(result, {"badge-card", selected ? "badge-card-on" : "badge-card-off"});
  ui.set_max_width(result, dori_ui::layout::kUnbounded);
  // A locked card gets no click handler at all, so clicking it cannot reach badge_choice.
  if (!locked) {
    const Action choose = badge_choice(page, std::string(badge.id));
    ui.set_event_handler(result, dori_ui::event::EventType::Clicked,
                         [choose](Ui& u, dori_ui::event::InputEvent&) { (*choose)(u); });
  }
  return result;
}

NodeId preview_line(Ui& ui, std::string_view tag, std::string_view own, std::string_view text) {
  const NodeId line = ui.hbox({classed_label(ui, {"label", "badge-preview-tag"}, tag), widgets::badge(ui, own, 14),
                               classed_label(ui, {"label", "badge-preview-name"}, text)},
                              8);
  ui.set_alignment(line, Pos::CenterLeft);
  ui.add_class(line, "badge-preview-line");
  ui.set_hgrow(line, kGrowAlways);
  return line;
}

}  // namespace

NodeId badges_section(Ui& ui, NodeId page) {
  const app::AppPtr& app = app::app();
  const bool eligible = worn_kept().og_eligible;
  const std::string own = worn_kept().own_badge;
  const auto account = app->account();
  // Without an account, or with an empty name in it, the preview lines use "Player".
  const std::string player = account && !account->username.empty() ? account->username : "Player";

  // The header counts the badges this player can use, so it says 1 when the "og" card is locked,
  // although both cards are shown.
  const NodeId panel = section_panel(ui, "Badges", eligible ? 2 : 1, {});
  ui.insert_child(panel, Ui::kEnd,
                  text_label(ui, "t-muted",
                             "Shown next to your name for other players: in the tab list, in chat and above your head.",
                             true));
  const NodeId grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane", {});
  dori_ui::node::LocalStyle& gaps = ui.node(grid)->style.edit();
  gaps.hgap = 12;
  gaps.vgap = 12;
  dori_ui::layout::TrackConstraint column;
  column.percent = 50;
  column.fill = 1;
  // Both columns get the same constraint, half the width each.
  ui.node(grid)->kind.get<dori_ui::node::GridPaneData>()->column_constraints.assign(2, column);
  for (std::size_t i = 0; i < kBadgeCards.size(); ++i) {
    const Badge& badge = kBadgeCards[i];
    const NodeId one = badge_card(ui, page, badge, badge.id == "og" && !eligible, badge.id == own);
    if (dori_ui::node::Node* n = ui.node(one)) {
      // Fills row by row: index 0 goes to column 0 and index 1 to column 1, both in row 0. A third
      // badge would start row 1.
      n->column_index = static_cast<std::uint32_t>(i % 2);
      n->row_index = static_cast<std::uint32_t>(i / 2);
    }
    ui.insert_child(grid, Ui::kEnd, one);
  }
  ui.insert_child(panel, Ui::kEnd, grid);

  // Both lines use the same badge and name; the chat one wraps the name, as in "<Player> gg".
  const NodeId lines = ui.hbox({preview_line(ui, "TAB", own, player), preview_line(ui, "CHAT", own, "<" + player + "> gg")},
                               10);
  const NodeId preview = ui.vbox({classed_label(ui, {"label", "home-chips-label"}, "HOW OTHERS SEE IT"), lines}, 10);
  ui.set_padding(preview, {14, 16, 14, 16});
  ui.add_class(preview, "badge-preview");
  ui.insert_child(panel, Ui::kEnd, preview);
  return panel;
}

}  // namespace dori_launcher::screens::locker::view
