/*
 * Builds and runs the page of one running game: a header with its state and a stop button, a row
 * of figure cards, and tabs for logs and mods. show creates the nodes and gathers those needed
 * later in PageNodes, which the handlers and the ticker copy by value. They share the GameView and
 * RunningGame through shared pointers. Once a second the ticker passes all three to
 * GameView::tick, until the page's node is gone; then it removes itself and releases the view.
 */
#include "dori/launcher/shell/game_window.hpp"

#include <ctime>
#include <functional>
#include <limits>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_launcher::shell::game_window {
namespace {

namespace node = dori_ui::node;
using dori_system::game::RunningGame;
using dori_ui::ui::Ui;

using dori_ui::layout::kUsePref;

NodeId label(Ui& ui, std::string_view cls, std::string_view text) {
  return ui.label(node::kLabel, "Label", {std::string(cls)}, text);
}

NodeId row(Ui& ui, const std::vector<NodeId>& children, double spacing) {
  const NodeId box = ui.hbox(children, spacing);
  ui.set_alignment(box, dori_ui::css::Pos::CenterLeft);
  return box;
}

// One figure card: icon and caption over the value; `value` receives the value label.
NodeId figure(Ui& ui, std::string_view icon, std::string_view caption, std::string_view text,
              std::string_view extra, NodeId* value = nullptr) {
  const NodeId caption_row =
      row(ui, {ui.icon(icon, dori_ui::color::Color::parse("#8e8890"), 11, 1.9), label(ui, "run-stat-label", caption)},
          6);
  const NodeId value_label = label(ui, "run-stat-value", text);
  // Limits the width, so a long server name cannot stretch its card without end.
  ui.set_max_size(value_label, 260, -1);
  // Only the warnings and errors cards ask for the label, which lands in PageNodes; the other
  // cards' texts are set once and their labels are not kept.
  if (value) *value = value_label;
  const NodeId card = ui.vbox({caption_row, value_label}, 3);
  ui.add_class(card, "run-stat");
  if (!extra.empty()) ui.add_class(card, extra);
  ui.set_hgrow(card, 1);
  return card;
}

// Moves "segmented-button-active" to the pressed tab and makes its page the
// tab area's only child (the other one stays with the view).
void switch_tab(Ui& ui, GameView& view, const RunningGame& game, const PageNodes& nodes, bool logs) {
  // Both buttons are set from the same flag, so exactly one of them is marked active.
  ui.toggle_class(nodes.logs, "segmented-button-active", logs);
  ui.toggle_class(nodes.mods, "segmented-button-active", !logs);
  ui.set_children(nodes.tabs, {logs ? view.log_card(ui, game) : view.mods_list(ui, game)});
}

// The endless 1000 ms tick; freed at the first cycle after the page is gone.
void start_ticker(Ui& ui, const std::shared_ptr<GameView>& view, const std::shared_ptr<RunningGame>& game,
                  const PageNodes& nodes) {
  // Shared because the action is made before ui.timeline returns the index: the action captures
  // the pointer, and the real value is written through it right after.
  auto index = std::make_shared<std::size_t>(0);
  *index = ui.timeline({dori_ui::anim::KeyFrame{
      1000, {}, dori_ui::anim::make_action([view, game, nodes, index](Ui& u) {
        // This runs inside the timeline's own action, so the timeline is not removed on the spot
        // but in a posted task. The task has its own copies of the index and the view, as removing
        // the timeline may free the ones captured here.
        if (!u.live(nodes.page)) {
          u.post_task(
              [i = *index, view](Ui& later) {
                later.remove_animation(i);
                view->release(later);
              },
              "ticker end");
          return;
        }
        view->tick(u, *game, nodes);
      })}});
  ui.animation(*index)->set_cycle_count(-1);
  ui.play(*index);
}

}  // namespace

std::shared_ptr<GameView> live_view() { return app::pages::table().game_view(); }

std::string started_text(std::int64_t epoch_ms) { return widgets::local_clock_text(epoch_ms); }

std::string state_text(const RunningGame& game) { return game.is_running() ? "Running" : "Closed"; }

void show(app::App& app, Ui& ui, const std::shared_ptr<RunningGame>& game, std::shared_ptr<GameView> view) {
  // With either one missing, the page shown now stays as it is.
  if (!game || !view) return;
  nav_rail::set_active(app.shared_from_this(), ui, "");

  PageNodes nodes;
  const NodeId back = widgets::back_button(
      ui, "Home",
      std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { app::app()->navigate(u, "home"); }));
  const NodeId title = label(ui, "run-title", game->profile.name.value_or(""));
  nodes.dot = ui.region();
  ui.add_class(nodes.dot, "run-dot");
  nodes.state = label(ui, "run-state", "Running");
  nodes.sub = label(ui, "run-sub", "");
  const NodeId title_block = ui.vbox({title, row(ui, {nodes.dot, nodes.state, nodes.sub}, 8)}, 4);
  nodes.stop = ui.button("Stop game");
  ui.add_class(nodes.stop, "run-stop");
  ui.set_graphic(nodes.stop, ui.icon("stop", dori_ui::color::Color::parse("#ff6b6b"), 13, 1.9));
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);
  const NodeId header = row(ui, {back, title_block, spacer, nodes.stop}, 14);
  // Decides the caption and the value together: a game on a server shows SERVER and the server's
  // text, one without shows PLAYING and Singleplayer.
  const bool joined = game->server.has_value();
  const NodeId figures = ui.hbox(
      {figure(ui, "server", joined ? "SERVER" : "PLAYING", joined ? *game->server : "Singleplayer", ""),
       figure(ui, "layers", "MINECRAFT", game->profile.mc_version.value_or(""), ""),
       figure(ui, "clock", "STARTED", started_text(game->started_at), ""),
       figure(ui, "warning", "WARNINGS", "0", "run-stat-warn", &nodes.warnings),
       figure(ui, "warning", "ERRORS", "0", "run-stat-error", &nodes.errors)},
      10);
  const NodeId head = ui.vbox({header, figures}, 14);
  ui.add_class(head, "card");
  ui.add_class(head, "run-head");
  nodes.logs = ui.button("Logs");
  nodes.mods = ui.button("Mods");
  for (const NodeId b : {nodes.logs, nodes.mods}) {
    ui.add_class(b, "segmented-button");
    ui.add_class(b, "run-seg-button");
  }
  ui.add_class(nodes.logs, "segmented-button-active");
  const NodeId seg = ui.hbox({nodes.logs, nodes.mods}, 4);
  ui.add_class(seg, "run-seg");
  ui.set_max_size(seg, kUsePref, kUsePref);  // no wider or taller than it needs
  nodes.tabs = ui.stack_pane({});
  ui.set_vgrow(nodes.tabs, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  nodes.page = ui.vbox({head, seg, nodes.tabs}, 14);
  ui.add_class(nodes.page, "run-page");

  // The timeline first fires after 1000 ms, so one tick is made by hand before the page is shown.
  // Every PageNodes field must be filled by this point: the handlers and the ticker below copy the
  // struct, and a field set later would not reach them.
  view->tick(ui, *game, nodes);
  ui.set_event_handler(nodes.stop, dori_ui::event::EventType::Action,
                       [game, nodes](Ui& u, dori_ui::event::InputEvent&) {
                         // The page changes at once instead of waiting for the next tick.
                         // Disabling the button keeps a second press from calling stop() again.
                         game->stop();
                         u.set_disable(nodes.stop, true);
                         u.set_text(nodes.stop, "Stopping...");
                         u.set_text(nodes.state, "Stopping");
                         u.add_class(nodes.dot, "run-dot-stopping");
                         launch_bar::update(*app::app(), u);
                       });
  // Each button gets its own copy of `logs`: true for Logs, false for Mods. Pressing the active
  // tab just sets the same page again.
  for (const bool logs : {true, false}) {
    ui.set_event_handler(logs ? nodes.logs : nodes.mods, dori_ui::event::EventType::Action,
                         [view, game, nodes, logs](Ui& u, dori_ui::event::InputEvent&) {
                           switch_tab(u, *view, *game, nodes, logs);
                         });
  }
  // Matches the active class given to the Logs button above; change both to start on the other
  // tab.
  ui.set_children(nodes.tabs, {view->log_card(ui, *game)});
  start_ticker(ui, view, game, nodes);
  // Comes last, so the page appears complete, with its figures, handlers and log card in place.
  app.set_content(ui, nodes.page);
}

}  // namespace dori_launcher::shell::game_window
