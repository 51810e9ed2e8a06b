#include "dori/launcher/shell/game_window.hpp"

#include <ctime>
#include <functional>

#include "dori/launcher/app/app.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::game_window {
namespace {

namespace node = dori_ui::node;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

NodeId label(Ui& ui, std::string_view cls, std::string_view text) {
  return ui.label(node::kLabel, "Label", {std::string(cls)}, text);
}

NodeId figure(Ui& ui, std::string_view icon, std::string_view caption, std::string_view value,
              std::string_view extra) {
  const NodeId caption_row =
      ui.hbox({ui.icon(icon, dori_ui::color::Color::parse("#8e8890"), 11, 1.9), label(ui, "run-stat-label", caption)},
              6);
  const NodeId value_label = label(ui, "run-stat-value", value);
  ui.set_max_size(value_label, 260, -1);
  const NodeId card = ui.vbox({caption_row, value_label}, 3);
  ui.add_class(card, "run-stat");
  if (!extra.empty()) ui.add_class(card, extra);
  ui.set_hgrow(card, 1);
  return card;
}

// The tick until the viewer comes: the state line from is_running().
void tick(Ui& ui, const dori_system::game::RunningGame& game, NodeId state, NodeId dot) {
  const bool running = game.is_running();
  ui.set_text(state, state_text(game));
  ui.toggle_class(dot, "run-dot-off", !running);
}

}  // namespace

std::string started_text(std::int64_t epoch_ms) {
  const std::time_t t = static_cast<std::time_t>(epoch_ms / 1000);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "";
  char text[8];
  return std::strftime(text, sizeof text, "%H:%M", &local) ? text : "";
}

std::string state_text(const dori_system::game::RunningGame& game) { return game.is_running() ? "Running" : "Closed"; }

void show(app::App& app, Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game) {
  if (!game) return;
  const NodeId back = ui.button("Back");
  ui.set_event_handler(back, dori_ui::event::EventType::Action,
                       [](Ui& u, dori_ui::event::InputEvent&) { app::app()->navigate(u, "home"); });
  const NodeId title = label(ui, "run-title", game->profile.name.value_or(""));
  const NodeId dot = ui.region();
  ui.add_class(dot, "run-dot");
  const NodeId state = label(ui, "run-state", "Running");
  const NodeId sub = label(ui, "run-sub", "");
  const NodeId title_block = ui.vbox({title, ui.hbox({dot, state, sub}, 8)}, 4);
  const NodeId stop = ui.button("Stop game");
  ui.add_class(stop, "run-stop");
  ui.set_event_handler(stop, dori_ui::event::EventType::Action,
                       [game, stop, state, dot](Ui& u, dori_ui::event::InputEvent&) {
                         game->stop();
                         u.set_disable(stop, true);
                         u.set_text(stop, "Stopping...");
                         u.set_text(state, "Stopping");
                         u.add_class(dot, "run-dot-stopping");
                       });
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);
  const NodeId header = ui.hbox({back, title_block, spacer, stop}, 14);
  const bool joined = game->server.has_value();
  const NodeId figures = ui.hbox(
      {figure(ui, "server", joined ? "SERVER" : "PLAYING", joined ? *game->server : "Singleplayer", ""),
       figure(ui, "layers", "MINECRAFT", game->profile.mc_version.value_or(""), ""),
       figure(ui, "clock", "STARTED", started_text(game->started_at), ""),
       figure(ui, "warning", "WARNINGS", "0", "run-stat-warn"), figure(ui, "warning", "ERRORS", "0", "run-stat-error")},
      10);
  const NodeId head = ui.vbox({header, figures}, 14);
  ui.add_class(head, "card");
  ui.add_class(head, "run-head");
  const NodeId logs = ui.button("Logs");
  const NodeId mods = ui.button("Mods");
  for (const NodeId b : {logs, mods}) {
    ui.add_class(b, "segmented-button");
    ui.add_class(b, "run-seg-button");
  }
  ui.add_class(logs, "segmented-button-active");
  const NodeId seg = ui.hbox({logs, mods}, 4);
  ui.add_class(seg, "run-seg");
  // The log card comes with the running-game viewer; an empty card holds its place.
  const NodeId empty_card = ui.region();
  ui.add_class(empty_card, "card");
  const NodeId tabs = ui.stack_pane({empty_card});
  const NodeId page = ui.vbox({head, seg, tabs}, 14);
  ui.add_class(page, "run-page");

  tick(ui, *game, state, dot);
  // Endless, and freed at the first cycle after the page's nodes are gone.
  auto index = std::make_shared<std::size_t>(0);
  *index = ui.timeline({dori_ui::anim::KeyFrame{1000, {}, dori_ui::anim::make_action([game, state, dot, page, index](Ui& u) {
                          if (!u.live(page)) {
                            const std::size_t i = *index;
                            u.post_task([i](Ui& later) { later.remove_animation(i); }, "ticker end");
                            return;
                          }
                          tick(u, *game, state, dot);
                        })}});
  ui.animation(*index)->set_cycle_count(-1);
  ui.play(*index);
  app.set_content(ui, page);
}

}  // namespace dori_launcher::shell::game_window
