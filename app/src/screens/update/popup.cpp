/*
 * Shows a card over the launcher window that announces a release as available, ready to restart
 * into, or installed, and runs what its buttons offer. The three entry points choose texts and
 * actions and pass them to show, which builds the nodes, wires the buttons and inserts the
 * overlay. A news post for the same version takes precedence over the release's own title and
 * notes. One thread-local weak pointer records that a popup is open; show_ready and show_installed
 * do nothing while it is set, and close clears it.
 */
#include "dori/launcher/screens/update/popup.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/fade_out.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/update_flow/apply.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::update_popup {

namespace {

using dori_core::Json;
using dori_system::update_service::Release;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

constexpr double kCoverWithPost = 280;
constexpr double kCoverPlain = 120;
constexpr double kCardWidth = 760;
constexpr double kFadeInMs = 200;
constexpr double kScaleInMs = 320;
// The card starts at 96 percent, so its 760 width is drawn about 730 wide at first.
constexpr double kScaleFrom = 0.96;
constexpr double kRestartPauseMs = 600;
constexpr std::uint8_t kGrowAlways = static_cast<std::uint8_t>(dori_ui::css::Priority::Always);

// The App the open popup belongs to: the open mark, which ends with its App.
thread_local std::weak_ptr<app::App> t_open_for;

// Forgets the open popup at once, without waiting for its nodes to go.
void mark_closed() { t_open_for.reset(); }

// Wraps the function in a shared pointer, so copies of an Action share one callable and what it
// captured, such as a whole release.
std::shared_ptr<const std::function<void(Ui&, const Popup&)>> callback(std::function<void(Ui&, const Popup&)> fn) {
  return std::make_shared<const std::function<void(Ui&, const Popup&)>>(std::move(fn));
}

// The post's string under the key; another type counts as missing.
std::optional<std::string> post_text(const std::optional<Json>& post, std::string_view key) {
  if (!post || !post->is_object()) return std::nullopt;
  const auto at = post->find(key);
  if (at == post->end() || !at->is_string()) return std::nullopt;
  return at->get<std::string>();
}

bool blank(std::string_view text) { return dori::unicode_space::trim(text).empty(); }

// Builds the cover with its fade and close button. The close button goes back through the
// reference because show wires it up later, once the popup it closes exists.
NodeId header_of(Ui& ui, const std::optional<Json>& post, NodeId& close_button) {
  const NodeId cover = news::news_ui::cover(ui, post_text(post, "cover"), post_text(post, "accent"), std::nullopt, 0);
  const double height = post ? kCoverWithPost : kCoverPlain;
  // Equal minimum, preferred and maximum heights pin the cover to 280 with a post or 120 without
  // one, whatever the image's size.
  ui.set_min_height(cover, height);
  ui.set_pref_height(cover, height);
  ui.set_max_height(cover, height);
  const NodeId fade = ui.region();
  ui.add_class(fade, "update-cover-fade");
  // The fade lies over the cover and must not catch the mouse.
  ui.node(fade)->mouse_transparent = true;
  close_button = ui.button("");
  ui.node(close_button)->focus_traversable = true;
  ui.set_graphic(close_button, ui.icon("close", dori_ui::color::Color::parse("#F4EFEE"), 15, 2.2));
  ui.add_class(close_button, "icon-button");
  ui.add_class(close_button, "update-close");
  ui.set_child_alignment(close_button, dori_ui::css::Pos::TopRight);
  widgets::set_margin(ui, close_button, 12, 12, 12, 12);
  const NodeId header = ui.stack_pane({cover, fade, close_button});
  // Only the top corners round: the clip reaches 20 below the header.
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_arc_size(clip, 32, 32);
  ui.set_clip(header, clip);
  // The clip isn't a child of the header, so layout doesn't size it; it starts at 0 by 0 and
  // follows each width or height change. A header of 760 by 280 gets a clip of 760 by 300.
  const auto follow = [clip](Ui& u, NodeId self) {
    if (const dori_ui::node::Node* h = u.node(self)) u.set_size(clip, h->width, h->height + 20);
  };
  ui.on(header, dori_ui::event::kWidthChanged, follow);
  ui.on(header, dori_ui::event::kHeightChanged, follow);
  return header;
}

// Turns the headings of the post into a grid of ticked points. Returns nothing when there are
// none, so the card doesn't get an empty grid.
std::optional<NodeId> points_of(Ui& ui, const std::optional<Json>& post) {
  if (!post || !post->is_object()) return std::nullopt;
  const auto blocks = post->find("blocks");
  if (blocks == post->end()) return std::nullopt;
  std::vector<std::string> points = release_headings(*blocks);
  // Later headings are dropped, which keeps a long post from stretching the card.
  if (points.size() > kMaxPoints) points.resize(kMaxPoints);
  if (points.empty()) return std::nullopt;
  const NodeId grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane", {"update-points"});
  auto& data = *ui.node(grid)->kind.get<dori_ui::node::GridPaneData>();
  // The same constraint serves both columns, giving each half of the width.
  dori_ui::layout::TrackConstraint half;
  half.percent = 50;
  half.fill = 1;
  data.column_constraints = {half, half};
  dori_ui::node::LocalStyle& gaps = ui.node(grid)->style.edit();
  gaps.hgap = 10;
  gaps.vgap = 10;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const NodeId icon = ui.stack_pane({ui.icon("check", dori_ui::color::Color::parse("#FF6B6F"), 14, 2.4)});
    ui.add_class(icon, "update-point-icon");
    const NodeId text = widgets::text_label(ui, "update-point-text", points[i], true);
    const NodeId point = ui.hbox({icon, text}, 12);
    ui.add_class(point, "update-point");
    ui.set_alignment(point, dori_ui::css::Pos::CenterLeft);
    ui.set_max_width(point, dori_ui::layout::kUnbounded);
    dori_ui::node::Node* n = ui.node(point);
    // Fills the grid row by row: point 0 goes to column 0 of row 0, point 1 to column 1 of row 0,
    // and point 3 to column 1 of row 1.
    n->column_index = static_cast<std::uint32_t>(i % 2);
    n->row_index = static_cast<std::uint32_t>(i / 2);
    n->column_span = 1;
    n->row_span = 1;
    ui.insert_child(grid, Ui::kEnd, point);
  }
  return grid;
}

// The overlay fades in while the card grows to its size.
void enter(Ui& ui, NodeId overlay, NodeId card) {
  // The starting values are set before the animations are made, so the card isn't drawn at full
  // size and opacity first.
  ui.set_opacity(overlay, 0);
  ui.set_transform_field(card, &dori_ui::node::Node::scale_x, kScaleFrom);
  ui.set_transform_field(card, &dori_ui::node::Node::scale_y, kScaleFrom);
  const std::size_t fade = ui.fade(overlay, 0.0, 1.0, kFadeInMs);
  const std::size_t grow = ui.scale_to(card, {kScaleFrom, kScaleFrom}, {1.0, 1.0}, kScaleInMs);
  // Lets the card grow slightly past its full size before it settles.
  if (anim::Animation* a = ui.animation(grow)) a->set_interpolator(anim::Interpolator::overshoot());
  ui.play(ui.animate_together({fade, grow}));
}

void enable_disabled(Ui& ui, const std::vector<NodeId>& buttons) {
  for (const NodeId b : buttons) {
    if (const dori_ui::node::Node* n = ui.node(b); n && n->disabled) ui.set_disable(b, false);
  }
}

// Install & Restart: the update applied on a worker while the status line
// follows it; the launcher ends 600 ms after a hand-over.
void install_and_restart(Ui& ui, const Popup& popup, const Release& release) {
  const app::AppPtr a = app::app();
  const auto us = a->update_context();
  dori_system::update_service::log(a->env(), "[ui] Install & Restart clicked for " + release.version);
  // Unlike the update dialog, this refuses any release while a game runs, because this button
  // promises a restart. Nothing has been disabled yet, so the user can press again.
  if (!dori_system::game::running_games().empty()) {
    ui.set_text(popup.status, "Close your game first - the launcher restarts to update.");
    return;
  }
  // The list includes the close button, so the popup can't be clicked away while the update runs.
  for (const NodeId b : *popup.buttons) ui.set_disable(b, true);
  ui.set_text(popup.status, "Updating - Dori Client closes and starts again by itself.");
  const NodeId status = popup.status;
  widgets::background(
      ui,
      [us, release, status, wake = ui.waker()]() -> dori::Result<bool> {
        if (!us) return dori::Error("The update service isn't available");
        const auto report = [wake, status](std::string_view text) {
          (void)wake.post([status, text = std::string(text)](Ui& u) {
            if (u.live(status)) u.set_text(status, text);
          });
        };
        // No progress callback is passed, as the card has a status line but no bar.
        auto applied = dori_system::update_flow::apply(*us, release, report, nullptr);
        if (!applied) return applied.error();
        return applied->handed_over;
      },
      [popup](Ui& u, const dori::Result<bool>& result) {
        if (!result) {
          const std::string e = result.error().text();
          log_info("Update from the pop-up failed: " + e);
          // The label may be gone by now, and enable_disabled likewise passes over buttons that no
          // longer exist.
          if (u.live(popup.status)) u.set_text(popup.status, "That didn't work: " + e + " - try the bell.");
          enable_disabled(u, *popup.buttons);
          return;
        }
        if (*result) {
          app::quit_after_delay(u, kRestartPauseMs);
          return;
        }
        // The update was applied without a hand-over, so no restart follows and the popup becomes
        // usable again with the last reported status.
        enable_disabled(u, *popup.buttons);
      });
}

}  // namespace

// Also false once the App is gone, even if its popup was never closed, because the mark doesn't
// keep the App alive.
bool showing() { return !t_open_for.expired(); }

void close(Ui& ui, const Popup& popup) {
  // Cleared before the fade-out, so another popup may open while this one is still disappearing.
  mark_closed();
  widgets::fade_out_and_remove(ui, popup.overlay);
}

// Builds the card from top to bottom, wires the buttons and only then inserts the overlay into the
// window. The returned Popup gives access to the overlay, status label and buttons.
Popup show(Ui& ui, const std::optional<Json>& post, std::string_view overline, std::string_view versions,
           std::string_view title, std::string_view summary, std::string_view status, std::vector<Action> actions) {
  const app::AppPtr a = app::app();
  const NodeId scrim = ui.region();
  ui.add_class(scrim, "update-scrim");

  NodeId close_button;
  const NodeId header = header_of(ui, post, close_button);

  const NodeId top_line = ui.hbox({widgets::text_label(ui, "update-overline", overline),
                                   widgets::text_label(ui, "update-versions", versions)},
                                  12);
  ui.set_alignment(top_line, dori_ui::css::Pos::CenterLeft);
  const std::optional<std::string> post_title = post_text(post, "title");
  const NodeId title_label =
      widgets::text_label(ui, "update-title", post_title && !blank(*post_title) ? *post_title : title, true);
  const NodeId heading = ui.vbox({top_line, title_label}, 10);
  const NodeId body = ui.vbox({heading}, 18);
  ui.set_padding(body, {6, 32, 26, 32});

  // With a post, only its own summary counts: a post without one shows no summary at all and
  // doesn't fall back to the release notes.
  const std::optional<std::string> summary_text = post ? post_text(post, "summary") : std::string(summary);
  if (summary_text && !blank(*summary_text)) {
    ui.insert_child(body, Ui::kEnd, widgets::text_label(ui, "update-summary", cut_summary(*summary_text), true));
  }
  if (const auto grid = points_of(ui, post)) ui.insert_child(body, Ui::kEnd, *grid);

  const NodeId status_label = widgets::text_label(ui, "update-status", status, true);
  // The status label takes up the spare width, which pushes the buttons to the right end of the
  // footer.
  ui.set_hgrow(status_label, kGrowAlways);
  ui.set_max_width(status_label, dori_ui::layout::kUnbounded);
  const NodeId square = ui.region();
  ui.add_class(square, "status-square");
  ui.set_graphic(status_label, square);
  ui.set_graphic_text_gap(status_label, 9);
  const NodeId footer = ui.hbox({status_label}, 10);
  ui.set_alignment(footer, dori_ui::css::Pos::CenterLeft);
  ui.add_class(footer, "update-footer");
  ui.insert_child(body, Ui::kEnd, footer);

  const NodeId card = ui.vbox({header, body}, 0);
  ui.add_class(card, "update-card");
  ui.set_pref_width(card, kCardWidth);
  ui.set_max_width(card, kCardWidth);
  // Keeps the card at the height of its content; the stack could otherwise stretch it over the
  // overlay.
  ui.set_max_height(card, dori_ui::layout::kUsePref);
  const NodeId overlay = ui.stack_pane({scrim, card});
  ui.add_class(overlay, "update-overlay");
  ui.set_child_alignment(card, dori_ui::css::Pos::Center);

  // The button list is shared because each handler copies the popup while the list is still being
  // filled. Through the pointer, the first button's copy also sees the buttons added after it.
  Popup popup{std::make_shared<std::vector<NodeId>>(), overlay, status_label};
  bool has_default = false;
  for (Action& action : actions) {
    const NodeId button = ui.button(action.label);
    ui.node(button)->focus_traversable = true;
    ui.add_class(button, action.primary ? "primary-button" : "ghost-button");
    ui.set_min_width(button, dori_ui::layout::kUsePref);
    ui.set_event_handler(button, dori_ui::event::EventType::Action,
                         [popup, run = std::move(action.callback)](Ui& u, dori_ui::event::InputEvent&) {
                           if (run) (*run)(u, popup);
                         });
    // Only the first primary action becomes the default button; exchange returns true for any
    // later one.
    if (action.primary && !std::exchange(has_default, true)) dori_ui::dialog::mark_default(ui, button);
    popup.buttons->push_back(button);
    ui.insert_child(footer, Ui::kEnd, button);
  }
  // Added so that install_and_restart disables and enables it together with the action buttons.
  popup.buttons->push_back(close_button);
  ui.set_event_handler(close_button, dori_ui::event::EventType::Action,
                       [popup](Ui& u, dori_ui::event::InputEvent&) { close(u, popup); });

  // Enter presses the primary button, Escape the close button.
  dori_ui::dialog::mark_cancel(ui, close_button);
  dori_ui::dialog::install_form_keys(ui, overlay);
  ui.insert_child(a->shell_handles().window_root, Ui::kEnd, overlay);
  // Comes after the insertion, when the overlay is part of the window.
  dori_ui::dialog::focus_first(ui, overlay);
  t_open_for = a;
  // A scripted run shows the card in its final state at once, without animation.
  if (!a->scripted()) enter(ui, overlay, card);
  if (dori_ui::ui_sounds::enabled()) dori_ui::ui_sounds::play("tab");
  return popup;
}

// Finds the first post whose version equals the given one exactly, so "1.4" doesn't match "1.4.0".
// A feed of the wrong shape gives nothing, and malformed posts are passed over.
std::optional<Json> release_posts(const std::optional<Json>& feed, std::string_view version) {
  if (!feed || !feed->is_object()) return std::nullopt;
  const auto posts = feed->find("posts");
  if (posts == feed->end() || !posts->is_array()) return std::nullopt;
  for (const Json& post : *posts) {
    if (!post.is_object()) continue;
    const auto v = post.find("version");
    if (v != post.end() && v->is_string() && v->get_ref<const std::string&>() == version) return post;
  }
  return std::nullopt;
}

// Collects the trimmed text of the heading blocks in their order. Blocks without a string type or
// text, and headings that are blank, are left out.
std::vector<std::string> release_headings(const Json& blocks) {
  std::vector<std::string> out;
  if (!blocks.is_array()) return out;
  for (const Json& block : blocks) {
    if (!block.is_object()) continue;
    const auto type = block.find("type");
    const auto text = block.find("text");
    if (type == block.end() || !type->is_string() || type->get_ref<const std::string&>() != "heading") continue;
    if (text == block.end() || !text->is_string()) continue;
    const std::string_view trimmed = dori::unicode_space::trim(text->get_ref<const std::string&>());
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

// Text within the limit is returned unchanged. Longer text is cut three code points short of the
// limit, and the three dots fill it up exactly. Counting code points rather than bytes keeps the
// cut from splitting a character.
std::string cut_summary(std::string_view text) {
  if (!dori::utf8::code_point_cut(text, kSummaryLimit)) return std::string(text);
  return std::string(text.substr(0, *dori::utf8::code_point_cut(text, kSummaryLimit - 3))) + "...";
}

// Lists the buttons in the order they appear, with the one primary action last. A downloaded
// release offers the restart and, if the feed has one, its post; any other offers the ways to
// install it.
std::vector<Action> actions(const Release& release, bool ready) {
  const app::AppPtr a = app::app();
  std::vector<Action> out;
  out.push_back({"Maybe later", callback([](Ui& ui, const Popup& p) { close(ui, p); }), false});
  if (ready) {
    if (auto post = release_posts(a->news_feed(), release.version)) {
      // The post is moved into the callback, so the button doesn't depend on the feed still
      // holding it.
      out.push_back({"Full post", callback([post = std::move(*post)](Ui& ui, const Popup& p) {
                       close(ui, p);
                       news::mark_seen(ui, post);
                     }),
                     false});
    }
    out.push_back({"Install & Restart",
                   callback([release](Ui& ui, const Popup& p) { install_and_restart(ui, p, release); }), true});
    return out;
  }
  const bool packaged = a->update_context() && a->update_context()->installed_exe.has_value();
  // The background install is left out only when a newer launcher is offered to an unpackaged one
  // outside a scripted run. A jar-only release offers it even there.
  if (!(release.newer && !packaged && !a->scripted())) {
    out.push_back({"Install in background", callback([release](Ui& ui, const Popup& p) {
                     close(ui, p);
                     // Fetched when the button is pressed; capturing the pointer from above would
                     // keep the App alive as long as the handler.
                     const app::AppPtr app = app::app();
                     app::background_update(app, ui, release);
                     widgets::toast(ui, app->shell(), "info", "#3ddc97",
                                    "Downloading Dori " + release.version + " in the background - the bell shows the progress");
                   }),
                   false});
  }
  out.push_back({"Install now", callback([release](Ui& ui, const Popup& p) {
                   // The popup goes first, since the update dialog takes over with its own
                   // progress and buttons.
                   close(ui, p);
                   update_dialog::show(ui, release);
                 }),
                 true});
  return out;
}

void show_ready(Ui& ui, const Release& release) {
  // A second call leaves the open popup as it is, including an update it may be running.
  if (showing()) return;
  const app::AppPtr a = app::app();
  (void)show(ui, release_posts(a->news_feed(), release.version), "UPDATE READY",
             a->env().launcher_version + "  \u2192  " + release.version, "Dori Client " + release.version, release.body,
             "Downloaded in the background. Restarting takes a few seconds.", actions(release, true));
}

namespace {

std::optional<dori_core::Json> post_of(const app::App& app, const dori_system::update_service::Release& release) {
  return release_posts(app.news_feed(), release.version);
}

}  // namespace

void show_available(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release) {
  const std::string versions = app->env().launcher_version + "  \u2192  " + release.version;
  (void)show(ui, post_of(*app, release), "UPDATE AVAILABLE", versions, "Dori Client " + release.version, release.body,
             "Takes about a minute. Your profiles and settings stay as they are.", actions(release, false));
}

// Offers a single primary button, so Enter and Escape both dismiss the popup; there is nothing
// left to install.
void show_installed(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release) {
  if (showing()) return;
  (void)show(ui, post_of(*app, release), "INSTALLED", "Dori " + release.version, "Dori Client " + release.version,
             release.body, "Already installed - your next game start uses it.",
             {Action{"Got it",
                     std::make_shared<const std::function<void(dori_ui::ui::Ui&, const Popup&)>>(
                         [](dori_ui::ui::Ui& u, const Popup& p) { close(u, p); }),
                     true}});
}

}  // namespace dori_launcher::screens::update_popup
