#include "dori/launcher/shell/launch_bar.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/res.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::launch_bar {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

NodeId label(Ui& ui, std::vector<std::string> classes, std::string_view text = "") {
  return ui.label(node::kLabel, "Label", std::move(classes), text);
}

void offer_kill(const LaunchBar& bar, Ui& ui) {
  bar.run->borrow_mut()->kill_offered = true;
  ui.set_text(bar.stop, "Kill");
  ui.set_tooltip(bar.stop, dori_ui::ui::Tooltip::make(std::string(kKillTip)));
}

void enable(Ui& ui, NodeId button) {
  const node::Node* n = ui.node(button);
  if (!n || !n->disabled) return;
  ui.set_disable(button, false);
  ui.request_paint(button);
  ui.fire(button, dori_ui::event::kDisabledChanged);
}

void reset_status_row(const LaunchBar& bar, Ui& ui) {
  ui.replace_children(bar.status_row, {bar.status_text});
  ui.set_text(bar.status_text, "");
}

// The first listed game of the profile (two absent ids are the same).
std::shared_ptr<dori_system::game::RunningGame> running_game_of(const std::optional<std::string>& profile_id) {
  for (const auto& g : dori_system::game::running_games()) {
    if (g->profile.id == profile_id) return g;
  }
  return nullptr;
}

void on_relaunch(Ui& ui) {
  const app::AppPtr app = app::app();
  const auto target = app->sync_play_target();
  if (!target) return;
  if (const auto game = running_game_of(target->profile.id)) app->relaunch_running(ui, game);
}

}  // namespace

std::string sub_text(std::string_view version, std::string_view renderer) {
  std::string suffix;
  if (dori_core::launch::renderer_choice_offered(version)) suffix = renderer == "opengl" ? " · OpenGL" : " · Vulkan";
  return std::string(version) + " · Fabric" + suffix;
}

std::string uptime_text(std::int64_t start_ms, std::int64_t now_ms) {
  const std::int64_t elapsed = now_ms - start_ms;
  const std::int64_t s = std::max<std::int64_t>(elapsed / 1000, 0);
  const std::int64_t h = s / 3600;
  const std::int64_t m = (s - 3600 * h) / 60;
  const std::string hours = elapsed >= 3'600'000 ? std::to_string(h) + ":" : "";
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02lld:%02lld", static_cast<long long>(m), static_cast<long long>(s % 60));
  return "Running  " + hours + clock;
}

std::string mods_text(std::size_t count) { return count == 1 ? "1 mod" : std::to_string(count) + " mods"; }

std::string into_text(bool signed_in, const std::optional<std::string>& server) {
  if (!signed_in) return "to start playing";
  return server ? "into " + *server : "to the title screen";
}

std::string caption_case(std::string_view action) {
  std::string text(action);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

LaunchBar build(Ui& ui) {
  LaunchBar bar;
  bar.icon_holder = ui.stack_pane({});
  bar.name = label(ui, {"t-strong"});
  bar.sub = label(ui, {"t-muted"});
  const auto white = dori_ui::color::Color::parse("#FFFFFF");
  bar.play = ui.button("");
  ui.add_class(bar.play, "play-button");
  ui.set_graphic(bar.play, ui.icon("play", white, 16, 1.9));
  ui.set_graphic_text_gap(bar.play, 12);
  bar.caret = ui.button("");
  ui.add_class(bar.caret, "play-chevron");
  ui.set_graphic(bar.caret, ui.icon("chevron-up", white, 15, 2.4));
  ui.set_tooltip(bar.caret, dori_ui::ui::Tooltip::make("Play into a server directly"));
  bar.caret_label = label(ui, {"play-caption"});
  bar.into = label(ui, {"t-muted"});
  bar.status = label(ui, {"t-muted"});
  bar.mods = label(ui, {"t-muted"});
  bar.status_text = label(ui, {"t-muted"});
  bar.status_row = ui.hbox({bar.status_text}, 6);
  bar.uptime = label(ui, {"t-strong"});
  bar.stop = ui.button("Stop");
  ui.add_class(bar.stop, "danger-button");
  ui.add_class(bar.stop, "button-sm");
  bar.relaunch = ui.button("Relaunch");
  ui.add_class(bar.relaunch, "button-sm");
  ui.add_class(bar.relaunch, "ghost-button");
  ui.set_graphic(bar.relaunch, ui.icon("refresh", dori_ui::color::Color::parse("#E4E4E8"), 13, 1.9));
  ui.set_tooltip(bar.relaunch, dori_ui::ui::Tooltip::make(
                                   "Close the game properly and start it again - after changing mods or settings"));
  const NodeId square = ui.region();
  ui.add_class(square, "status-square");
  bar.run_box = ui.hbox({square, bar.uptime, bar.stop, bar.relaunch}, 10);
  ui.set_alignment(bar.run_box, dori_ui::css::Pos::CenterLeft);
  ui.add_class(bar.run_box, "running-box");
  ui.set_visible(bar.run_box, false);
  ui.set_managed(bar.run_box, false);
  const NodeId text = ui.vbox({bar.name, bar.sub}, 2);
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);
  // The caption and into labels are kept here for the page that places them.
  const NodeId play_row = ui.hbox({bar.play, bar.caret}, 0);
  ui.set_alignment(play_row, dori_ui::css::Pos::Center);
  bar.root = ui.hbox({bar.icon_holder, text, bar.status, bar.mods, bar.status_row, spacer, bar.run_box, play_row}, 16);
  ui.set_alignment(bar.root, dori_ui::css::Pos::CenterLeft);
  ui.add_class(bar.root, "launch-bar");
  ui.set_event_handler(bar.stop, dori_ui::event::EventType::Action,
                       [bar](Ui& u, dori_ui::event::InputEvent&) { on_stop(bar, u); });
  ui.set_event_handler(bar.relaunch, dori_ui::event::EventType::Action,
                       [](Ui& u, dori_ui::event::InputEvent&) { on_relaunch(u); });
  ui.set_event_handler(bar.caret, dori_ui::event::EventType::Action,
                       [caret = bar.caret](Ui& u, dori_ui::event::InputEvent&) {
                         popover::play_into(*app::app(), u, caret);
                       });
  return bar;
}

void show_target(const LaunchBar& bar, Ui& ui, const TargetView& view) {
  ui.replace_children(bar.icon_holder, {view.icon ? *view.icon : ui.region()});
  ui.set_text(bar.name, view.name);
  ui.set_text(bar.sub, view.sub);
  if (*bar.label_flag) {
    ui.set_text(bar.caret_label, caption_case(view.action));
    ui.set_text(bar.play, "");
  } else {
    ui.set_text(bar.play, view.action);
  }
  const bool caret = view.signed_in && !*bar.label_flag;
  ui.set_visible(bar.caret, caret);
  ui.set_managed(bar.caret, caret);
  ui.toggle_class(bar.play, "play-button-solo", !caret);
}

void show_run_state(const LaunchBar& bar, Ui& ui, bool running, std::int64_t start_ms, RunAction stop, RunAction kill,
                    bool stop_requested) {
  std::optional<std::size_t> old_ticker;
  {
    auto run = bar.run->borrow_mut();
    run->stop = std::move(stop);
    run->kill = std::move(kill);
    run->kill_offered = false;
    old_ticker = std::exchange(run->ticker, std::nullopt);
  }
  if (old_ticker) ui.remove_animation(*old_ticker);
  ui.set_text(bar.stop, "Stop");
  if (node::Node* n = ui.node(bar.stop)) n->tooltip = nullptr;
  if (stop_requested && bar.run->borrow()->kill) offer_kill(bar, ui);
  enable(ui, bar.stop);
  enable(ui, bar.relaunch);
  ui.set_text(bar.relaunch, "Relaunch");
  ui.set_visible(bar.run_box, running);
  ui.set_managed(bar.run_box, running);
  if (!running) return;
  tick_uptime(start_ms, bar.uptime, ui);
  const NodeId label = bar.uptime;
  const std::size_t ticker = ui.timeline({dori_ui::anim::KeyFrame{
      1000, {}, dori_ui::anim::make_action([start_ms, label](Ui& u) { tick_uptime(start_ms, label, u); })}});
  ui.animation(ticker)->set_cycle_count(-1);
  ui.play(ticker);
  bar.run->borrow_mut()->ticker = ticker;
}

void tick_uptime(std::int64_t start_ms, NodeId label, Ui& ui) {
  ui.set_text(label, uptime_text(start_ms, dori::clock::now_millis()));
}

void on_stop(const LaunchBar& bar, Ui& ui) {
  RunAction stop;
  RunAction kill;
  bool kill_offered = false;
  {
    auto run = bar.run->borrow();
    stop = run->stop;
    kill = run->kill;
    kill_offered = run->kill_offered;
  }
  if (kill_offered) {
    if (kill) (*kill)(ui);
    return;
  }
  if (!stop) return;
  (*stop)(ui);
  if (kill) offer_kill(bar, ui);
}

void update(app::App& app, Ui& ui) {
  if (!app.has_shell()) return;
  const auto bar_ptr = app.shell_handles().launch_bar;
  if (!bar_ptr) return;
  const LaunchBar& bar = *bar_ptr;
  const auto target = app.sync_play_target();
  if (!target) {
    const NodeId logo = ui.image_view(res::image("logo.png", 44, 44));
    show_target(bar, ui, {"No profiles yet", "Create one to start playing", "CREATE PROFILE", logo, false});
    show_run_state(bar, ui, false, 0, nullptr, nullptr, false);
    ui.set_text(bar.status, "");
    ui.set_text(bar.mods, "");
    ui.set_visible(bar.mods, false);
    reset_status_row(bar, ui);
    return;
  }
  const bool signed_in = app.account().has_value();
  const auto data = app.play_data();
  const auto found = data->facts.find(target->profile.id.value_or(""));
  const app::ProfileFacts facts = found == data->facts.end() ? app::ProfileFacts{} : found->second;
  const std::string version = target->profile.mc_version.value_or("");
  const std::string sub = sub_text(version, facts.renderer);
  show_target(bar, ui, {target->profile.name.value_or(""), sub, signed_in ? "PLAY" : "SIGN IN",
                        widgets::profile_icon(ui, target->profile, 40), signed_in});
  std::optional<std::string> server;
  if (target->server) server = app::server_for_target(data->servers, *target->server);
  const std::string into = into_text(signed_in, server);
  ui.set_text(bar.into, into);
  ui.set_visible(bar.into, !into.empty());

  const auto game = running_game_of(target->profile.id);
  if (!game) {
    show_run_state(bar, ui, false, 0, nullptr, nullptr, false);
  } else {
    auto stop = std::make_shared<const std::function<void(Ui&)>>([game](Ui&) { game->stop(); });
    const NodeId over = app.shell_handles().root;
    auto kill = std::make_shared<const std::function<void(Ui&)>>([game, over](Ui& u) {
      game->kill_tree();
      widgets::toast(u, over, "info", "#ff5c5c", game->profile.name.value_or("") + " killed");
    });
    show_run_state(bar, ui, true, game->started_at, std::move(stop), std::move(kill), game->close_requested.load());
  }
  ui.set_text(bar.status, game ? "" : (signed_in ? "Ready" : "Signed out"));
  ui.set_text(bar.mods, mods_text(facts.mods));
  ui.set_visible(bar.mods, true);
  reset_status_row(bar, ui);
}

void relaunch_done(app::App& app, Ui& ui, const dori_system::game::RunningGame& game, bool ended) {
  if (ended) {
    launch::play_selected(app.shared_from_this(), ui, game.profile, game.server);
    return;
  }
  if (!app.has_shell()) return;
  if (const auto bar = app.shell_handles().launch_bar) {
    enable(ui, bar->stop);
    enable(ui, bar->relaunch);
    ui.set_text(bar->relaunch, "Relaunch");
  }
  app.show_message(ui, "Couldn't relaunch", "The game is taking long to close. Close it yourself, then press Play.");
}

}  // namespace dori_launcher::shell::launch_bar
