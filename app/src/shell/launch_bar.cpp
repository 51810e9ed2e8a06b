/*
 * Lays out the launcher's bar of profile, status, mods and Play controls once, then rewrites its
 * texts and visibility from the app's state. The bar is a set of node ids plus a few cells reached
 * through pointers, so the copies captured by handlers see the same run state, glyph and Play
 * icon. A refresh syncs the play target, fills in its name and action, then looks for a running
 * game of that profile and hands its stop and kill actions to the run state. The Stop button later
 * reads those actions back. Building has to come first, and a refresh does nothing until the shell
 * holds a bar.
 */
#include "dori/launcher/shell/launch_bar.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/progress_fill.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/launcher/widgets/visibility_handlers.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell {
namespace {

// Shown and taking space, or neither.
void show(dori_ui::ui::Ui& ui, NodeId n, bool on) {
  ui.set_visible(n, on);
  ui.set_managed(n, on);
}

}  // namespace

}  // namespace dori_launcher::shell

namespace dori_launcher::shell::launch_bar {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

NodeId label(Ui& ui, std::vector<std::string> classes, std::string_view text = "") {
  return ui.label(node::kLabel, "Label", std::move(classes), text);
}

// Negative infinity is a marker the layout reads as "use the preferred size", not a length.
constexpr double kUsePref = -std::numeric_limits<double>::infinity();  // never narrower than preferred
using dori_ui::layout::kGrowAlways;

// The Play button's icon drawn again in the bar's glyph, at its size and
// in its place: the button's graphic, or its spot in Home's card.
void swap_play_icon(Ui& ui, const LaunchBar& bar) {
  // Read before play_icon overwrites the shared cell; afterwards the cell names the new icon, and
  // destroy would remove that one.
  const NodeId old = *bar.play_icon;
  const node::Node* n = ui.node(old);
  // Without a parent there is no place to draw in, so the old icon stays; the new glyph is already
  // stored and shows up the next time play_icon runs.
  if (!n || !n->parent) return;
  const NodeId parent = *n->parent;
  const double size = n->pref_width;
  const NodeId fresh = play_icon(ui, bar, size);
  if (parent == bar.play) {
    ui.set_graphic(bar.play, fresh);
  } else {
    const std::vector<NodeId> siblings = ui.children(parent);
    // The new icon takes the old one's index and pushes it one further. With the old icon at 2,
    // the new one goes in at 2, the old moves to 3, and destroying it leaves the order as it was.
    const auto at = std::find(siblings.begin(), siblings.end(), old);
    ui.insert_child(parent, static_cast<std::uint64_t>(at - siblings.begin()), fresh);
  }
  ui.destroy(old);
}

NodeId square(Ui& ui) {
  const NodeId n = ui.region();
  ui.add_class(n, "status-square");
  return n;
}

// The mods button: the selected profile's page (with the profile screens;
// the Profiles page until then), else a new profile.
void open_mods(Ui& ui) {
  const app::AppPtr app = app::app();
  // The borrow ends with this statement, so navigate runs with no borrow of the state held.
  const bool selected = app->state().borrow()->selected_target.has_value();
  app->navigate(ui, selected ? "library" : "new-profile");
}

// Switches the Stop button to its second stage. The flag is what on_stop goes by, the caption and
// tooltip only show it, and show_run_state undoes all three.
void offer_kill(const LaunchBar& bar, Ui& ui) {
  bar.run->borrow_mut()->kill_offered = true;
  ui.set_text(bar.stop, "Kill");
  ui.set_tooltip(bar.stop, dori_ui::ui::Tooltip::make(std::string(kKillTip)));
}

// Leaves an enabled button alone, so listeners hear kDisabledChanged only when the state really
// changes.
void enable(Ui& ui, NodeId button) {
  const node::Node* n = ui.node(button);
  if (!n || !n->disabled) return;
  ui.set_disable(button, false);
  ui.request_paint(button);
  ui.fire(button, dori_ui::event::kDisabledChanged);
}

// Drops whatever else was put in the row, leaving the bar's own label, now empty. build gives that
// label to follow_text together with the hairline and the row.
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

// The Play stack shows one thing: the launch progress while a start runs,
// else, while the game runs, the run box when Home has put it there, else
// the Play row. The run box beside the stack shows whenever the game runs.
void show_play_stack(const LaunchBar& bar, Ui& ui) {
  const node::Node* value = ui.node(bar.progress_value);
  const node::Node* run_box = ui.node(bar.run_box);
  // Both nodes are needed to decide; if either is gone, the stack stays as it was.
  if (!value || !run_box) return;
  const bool starting = value->visible;
  const bool running = bar.run->borrow()->running;
  const bool in_stack = run_box->parent == bar.play_stack;
  show(ui, bar.progress_box, starting);
  // While a start runs and a game is running, a run box inside the stack gives way to the
  // progress, but one beside the stack stays visible next to it.
  show(ui, bar.run_box, running && !(in_stack && starting));
  show(ui, bar.play_row, !starting && !(in_stack && running));
}

// On the progress value's visibility: the progress box shows while a start
// runs, the Play row or the running game's box otherwise.
dori_ui::node::ChangeCallback play_stack_follower(const LaunchBar& bar) {
  return [bar](Ui& u, NodeId) { show_play_stack(bar, u); };
}

// Looks up the target and its game at click time, so a click after the game has ended, or after
// the last profile is gone, does nothing.
void on_relaunch(Ui& ui) {
  const app::AppPtr app = app::app();
  const auto target = app->sync_play_target();
  if (!target) return;
  if (const auto game = running_game_of(target->profile.id)) app->relaunch_running(ui, game);
}

}  // namespace

// Only the exact text "opengl" gives OpenGL; another value, an empty one too, reads as Vulkan.
// Versions without a renderer choice end at "Fabric".
std::string sub_text(std::string_view version, std::string_view renderer) {
  std::string suffix;
  if (dori_core::launch::renderer_choice_offered(version)) suffix = renderer == "opengl" ? " · OpenGL" : " · Vulkan";
  return std::string(version) + " · Fabric" + suffix;
}

// Hours appear from the first full hour on and aren't padded. 65,000 ms gives "Running  01:05";
// 3,725,000 ms is 3725 s, so h = 1, m = 125 / 60 = 2 and 5 s remain, giving "Running  1:02:05".
std::string uptime_text(std::int64_t start_ms, std::int64_t now_ms) {
  const std::int64_t elapsed = now_ms - start_ms;
  // A clock set back behind the start time would make this negative; it shows 00:00 instead.
  const std::int64_t s = std::max<std::int64_t>(elapsed / 1000, 0);
  const std::int64_t h = s / 3600;
  const std::int64_t m = (s - 3600 * h) / 60;
  const std::string hours = elapsed >= 3'600'000 ? std::to_string(h) + ":" : "";
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02lld:%02lld", static_cast<long long>(m), static_cast<long long>(s % 60));
  return "Running  " + hours + clock;
}

// Zero takes the plural, "0 mods".
std::string mods_text(std::size_t count) { return count == 1 ? "1 mod" : std::to_string(count) + " mods"; }

// A chosen server is left out while signed out, since the button then signs in rather than starts
// the game.
std::string into_text(bool signed_in, const std::optional<std::string>& server) {
  if (!signed_in) return "to start playing";
  return server ? "into " + *server : "to the title screen";
}

// Turns a button action into a caption, "CREATE PROFILE" to "Create profile". It works byte by
// byte, and the casts to unsigned char are needed because the C functions are undefined for
// negative values.
std::string caption_case(std::string_view action) {
  std::string text(action);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Creates the nodes first and wires the handlers last. The stop handler and the visibility
// follower copy the whole bar, so each id they use must be filled in before that point.
LaunchBar build(Ui& ui) {
  LaunchBar bar;
  const auto colour = [](std::string_view hex) { return dori_ui::color::Color::parse(hex); };
  // The helper holds ui by reference and is used only inside build; the handler it stores works
  // with the Ui passed to it on the event.
  const auto on_action = [&ui](NodeId n, std::function<void(Ui&)> action) {
    ui.set_event_handler(n, dori_ui::event::EventType::Action,
                         [action = std::move(action)](Ui& u, dori_ui::event::InputEvent&) { action(u); });
  };

  bar.icon_holder = ui.stack_pane({});
  // Equal minimum and maximum pin the holder's size, so it matches the fixed clip below whatever
  // icon is put in.
  ui.set_min_size(bar.icon_holder, 44, 44);
  ui.set_max_size(bar.icon_holder, 44, 44);
  const NodeId icon_clip = ui.rectangle(44, 44);
  ui.set_arc_size(icon_clip, 20, 20);
  ui.set_clip(bar.icon_holder, icon_clip);
  bar.name = label(ui, {"profile-switcher-name"});
  bar.sub = label(ui, {"profile-switcher-meta"});
  ui.set_min_width(bar.name, kUsePref);
  ui.set_min_width(bar.sub, kUsePref);
  const NodeId names = ui.vbox({bar.name, bar.sub}, 3);
  ui.set_alignment(names, dori_ui::css::Pos::CenterLeft);
  const NodeId switcher_row =
      ui.hbox({bar.icon_holder, names, ui.icon("chevrons-updown", colour("#8A8A95"), 16, 1.9)}, 12);
  ui.set_alignment(switcher_row, dori_ui::css::Pos::CenterLeft);
  bar.switcher = ui.button("");
  ui.add_class(bar.switcher, "profile-switcher");
  ui.set_graphic(bar.switcher, switcher_row);
  ui.set_tooltip(bar.switcher, dori_ui::ui::Tooltip::make("Switch profile"));

  bar.hairline = ui.region();
  ui.add_class(bar.hairline, "hairline-v");
  ui.set_min_height(bar.hairline, 30);
  ui.set_max_height(bar.hairline, 30);
  bar.status_text = label(ui, {"t-body"});
  ui.set_style(bar.status_text, "-fx-font-size: 13px;");
  bar.status_row = ui.hbox({bar.status_text}, 10);
  ui.set_alignment(bar.status_row, dori_ui::css::Pos::CenterLeft);
  // Takes the spare width, which pushes the controls after it to the far end of the bar.
  const NodeId grow = ui.region();
  ui.set_hgrow(grow, kGrowAlways);
  bar.status = label(ui, {"t-muted"});
  ui.set_min_width(bar.status, kUsePref);
  bar.status_line = ui.hbox({square(ui), bar.status}, 8);
  ui.set_alignment(bar.status_line, dori_ui::css::Pos::CenterLeft);

  bar.uptime = label(ui, {"t-strong"});
  bar.stop = ui.button("Stop");
  ui.add_class(bar.stop, "button-sm");
  ui.add_class(bar.stop, "danger-button");
  bar.relaunch = ui.button("Relaunch");
  ui.add_class(bar.relaunch, "button-sm");
  ui.add_class(bar.relaunch, "ghost-button");
  ui.set_graphic(bar.relaunch, ui.icon("refresh", colour("#E4E4E8"), 13, 1.9));
  ui.set_tooltip(bar.relaunch, dori_ui::ui::Tooltip::make(
                                   "Close the game properly and start it again - after changing mods or settings"));
  bar.run_box = ui.hbox({square(ui), bar.uptime, bar.stop, bar.relaunch}, 10);
  ui.set_alignment(bar.run_box, dori_ui::css::Pos::CenterLeft);
  ui.add_class(bar.run_box, "running-box");
  // Agrees with a run state that has no game yet; show_play_stack takes over from the first
  // refresh.
  show(ui, bar.run_box, false);

  bar.mods = label(ui, {"launch-mods-line"});
  const NodeId mods_icon = ui.stack_pane({ui.icon("box", colour("#F4EFEE"), 17, 1.9)});
  ui.add_class(mods_icon, "launch-mods-icon");
  const NodeId mods_text = ui.vbox({label(ui, {"launch-mods-title"}, "Mods & packs"), bar.mods}, 4);
  ui.set_alignment(mods_text, dori_ui::css::Pos::CenterLeft);
  const NodeId mods_row = ui.hbox({mods_icon, mods_text, ui.icon("chevron-right", colour("#8A8486"), 14, 2.2)}, 12);
  ui.set_alignment(mods_row, dori_ui::css::Pos::CenterLeft);
  bar.mods_button = ui.button("");
  ui.add_class(bar.mods_button, "launch-mods");
  ui.set_min_width(bar.mods_button, kUsePref);
  ui.set_graphic(bar.mods_button, mods_row);
  ui.set_tooltip(bar.mods_button,
                 dori_ui::ui::Tooltip::make("This profile's mods, resource packs, worlds and settings"));

  const auto white = colour("#FFFFFF");
  bar.play = ui.button("");
  ui.add_class(bar.play, "play-button");
  // Draws the glyph a new LaunchBar starts with and records the icon's id, which swap_play_icon
  // needs to find it later.
  ui.set_graphic(bar.play, play_icon(ui, bar, 16));
  ui.set_graphic_text_gap(bar.play, 12);
  bar.caret = ui.button("");
  ui.add_class(bar.caret, "play-chevron");
  ui.set_graphic(bar.caret, ui.icon("chevron-up", white, 15, 2.4));
  ui.set_tooltip(bar.caret, dori_ui::ui::Tooltip::make("Play into a server directly"));
  bar.play_row = ui.hbox({bar.play, bar.caret}, 0);
  ui.set_alignment(bar.play_row, dori_ui::css::Pos::Center);

  const NodeId track = ui.region();
  ui.add_class(track, "play-progress-track");
  bar.progress_fill = ui.region();
  ui.add_class(bar.progress_fill, "play-progress-fill");
  // No width at first, so the fill is empty until progress is reported.
  ui.set_max_width(bar.progress_fill, 0);
  bar.progress_sub = label(ui, {"play-progress-sub"});
  ui.set_max_width(bar.progress_sub, 230);
  const NodeId progress_text = ui.vbox({label(ui, {"play-progress-label"}, "PREPARING"), bar.progress_sub}, 1);
  ui.set_alignment(progress_text, dori_ui::css::Pos::Center);
  bar.progress_box = ui.stack_pane({track, bar.progress_fill, progress_text});
  // Stack children are centred unless told otherwise; held at the left, the fill grows from that
  // edge.
  ui.set_child_alignment(bar.progress_fill, dori_ui::css::Pos::CenterLeft);
  ui.set_min_height(bar.progress_box, 50);
  // The clip starts at zero size and gets the box's width and height from the two bindings below.
  // Without them it would stay empty and cut away the whole box.
  const NodeId progress_clip = ui.rectangle(0, 0);
  ui.set_arc_size(progress_clip, 24, 24);
  ui.set_clip(bar.progress_box, progress_clip);
  ui.bind_size_to(bar.progress_box, dori_ui::event::kWidthChanged, progress_clip);
  ui.bind_size_to(bar.progress_box, dori_ui::event::kHeightChanged, progress_clip);
  // Placed in no container here: it carries the progress, and its visibility is the signal that a
  // start is running, which show_play_stack reads.
  bar.progress_value = ui.progress_bar(0.0);
  ui.set_visible(bar.progress_value, false);
  bar.play_stack = ui.stack_pane({bar.play_row, bar.progress_box});
  // Keeps at least this width whichever of its children is shown, so a short action text can't
  // shrink the stack below it.
  ui.set_min_width(bar.play_stack, 192);
  widgets::follow_progress(ui, bar.progress_box, bar.progress_value, bar.progress_fill);
  show(ui, bar.progress_box, false);

  // These two labels get no parent here, yet show_target and update keep their texts current for
  // whoever places them.
  bar.caret_label = label(ui, {"play-caption"});
  bar.into = label(ui, {"t-muted"});

  bar.root = ui.hbox({bar.switcher, bar.hairline, bar.status_row, grow, bar.status_line, bar.run_box,
                      bar.mods_button, bar.play_stack},
                     16);
  ui.set_alignment(bar.root, dori_ui::css::Pos::CenterLeft);
  ui.add_class(bar.root, "launchbar");
  widgets::follow_text(ui, bar.status_text, {bar.hairline, bar.status_row});
  widgets::follow_text(ui, bar.status, {bar.status_line});

  // The click handlers fetch the app when they run and capture node ids or the bar, never the app
  // itself.
  on_action(bar.switcher, [switcher = bar.switcher](Ui& u) { app::play_popover(app::app(), u, switcher); });
  on_action(bar.mods_button, [](Ui& u) { open_mods(u); });
  on_action(bar.play, [](Ui& u) { launch::on_play(app::app(), u); });
  on_action(bar.caret, [caret = bar.caret](Ui& u) { popover::play_into(*app::app(), u, caret); });
  on_action(bar.stop, [bar](Ui& u) { on_stop(bar, u); });
  on_action(bar.relaunch, [](Ui& u) { on_relaunch(u); });
  // Registered after progress_value was hidden above, so building the bar doesn't trigger the
  // follower.
  ui.on(bar.progress_value, dori_ui::event::kVisibilityChanged, play_stack_follower(bar));
  return bar;
}

// Records the newest icon as the one to swap. Drawing it in another place therefore makes that
// copy the one that follows later glyph changes.
NodeId play_icon(Ui& ui, const LaunchBar& bar, double size) {
  *bar.play_icon = ui.icon(*bar.glyph, {1, 1, 1, 1}, size, 1.9);
  return *bar.play_icon;
}

// Writes one target into the bar. It touches only name, icon and action; the running game's side
// belongs to show_run_state.
void show_target(const LaunchBar& bar, Ui& ui, const TargetView& view) {
  ui.replace_children(bar.icon_holder, {view.icon ? *view.icon : ui.region()});
  ui.set_text(bar.name, view.name);
  ui.set_text(bar.sub, view.sub);
  // Redraws only on a change. The cell must hold the new glyph before the swap, because play_icon
  // reads it from there.
  if (*bar.glyph != view.glyph) {
    *bar.glyph = view.glyph;
    swap_play_icon(ui, bar);
  }
  // With the flag set, the action is written as a caption in caret_label and the button keeps only
  // its icon; otherwise the button carries the text itself.
  if (*bar.label_flag) {
    ui.set_text(bar.caret_label, caption_case(view.action));
    ui.set_text(bar.play, "");
  } else {
    ui.set_text(bar.play, view.action);
  }
  // Playing into a server needs an account, so the caret is hidden when signed out, and also in
  // caption mode. The solo class follows the same condition, so the button's style matches whether
  // the caret is beside it.
  const bool caret = view.signed_in && !*bar.label_flag;
  show(ui, bar.caret, caret);
  ui.toggle_class(bar.play, "play-button-solo", !caret);
}

// Replaces the whole run state on each refresh, with or without a game. Start time, stop and kill
// matter only while running; callers without a game pass 0 and null actions.
void show_run_state(const LaunchBar& bar, Ui& ui, bool running, std::int64_t start_ms, RunAction stop, RunAction kill,
                    bool stop_requested) {
  std::optional<std::size_t> old_ticker;
  {
    // The block limits this mutable borrow: offer_kill and show_play_stack below borrow the same
    // cell again.
    auto run = bar.run->borrow_mut();
    run->stop = std::move(stop);
    run->kill = std::move(kill);
    run->kill_offered = false;
    run->running = running;
    // Taking the ticker out of the cell means it is removed once, and two timelines never write
    // the uptime together.
    old_ticker = std::exchange(run->ticker, std::nullopt);
  }
  if (old_ticker) ui.remove_animation(*old_ticker);
  ui.set_text(bar.stop, "Stop");
  // Clears the Kill tooltip that an earlier offer_kill may have left on the button.
  if (node::Node* n = ui.node(bar.stop)) n->tooltip = nullptr;
  // A game already asked to close goes straight back to Kill, so a refresh in between doesn't make
  // the user press Stop again. This has to follow the reset above, which would wipe it.
  if (stop_requested && bar.run->borrow()->kill) offer_kill(bar, ui);
  enable(ui, bar.stop);
  enable(ui, bar.relaunch);
  ui.set_text(bar.relaunch, "Relaunch");
  // Reads the running flag stored above, so it can't move before that block.
  show_play_stack(bar, ui);
  if (!running) return;
  // The timeline acts first after 1000 ms; this fills in the text at once.
  tick_uptime(start_ms, bar.uptime, ui);
  const NodeId label = bar.uptime;
  const std::size_t ticker = ui.timeline({dori_ui::anim::KeyFrame{
      1000, {}, dori_ui::anim::make_action([start_ms, label](Ui& u) { tick_uptime(start_ms, label, u); })}});
  // Repeats without end; the next show_run_state stops it through the id stored below.
  ui.animation(ticker)->set_cycle_count(-1);
  ui.play(ticker);
  bar.run->borrow_mut()->ticker = ticker;
}

// Works from the start time rather than counting ticks, so a late or skipped tick leaves no
// lasting error.
void tick_uptime(std::int64_t start_ms, NodeId label, Ui& ui) {
  ui.set_text(label, uptime_text(start_ms, dori::clock::now_millis()));
}

// The first press asks the game to stop and turns the button into Kill; a press after that kills.
// Without a stop action, as when no game runs, the press does nothing.
void on_stop(const LaunchBar& bar, Ui& ui) {
  RunAction stop;
  RunAction kill;
  bool kill_offered = false;
  {
    // Copies the actions out so the borrow is over before either runs. An action may lead to a
    // refresh that borrows mutably, and the copy keeps the function alive if the cell is
    // overwritten meanwhile.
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

// Brings the whole bar in line with the app's state and can be called repeatedly. The target comes
// first, because the facts, the server and the running game are all looked up from it.
void update(app::App& app, Ui& ui) {
  if (!app.has_shell()) return;
  const auto bar_ptr = app.shell_handles().launch_bar;
  if (!bar_ptr) return;
  const LaunchBar& bar = *bar_ptr;
  const auto target = app.sync_play_target();
  if (!target) {
    const NodeId logo = ui.image_view(res::image("logo.png", kNoTargetLogo, kNoTargetLogo));
    show_target(bar, ui, {"No profiles yet", "Create one to start playing", "CREATE PROFILE", logo, false});
    // Also ends a ticker left from an earlier target and drops the game its actions held.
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
  // A profile with no facts yet gets default ones rather than an error.
  const app::ProfileFacts facts = found == data->facts.end() ? app::ProfileFacts{} : found->second;
  const std::string version = target->profile.mc_version.value_or("");
  const std::string sub = sub_text(version, facts.renderer);
  show_target(bar, ui, {target->profile.name.value_or(""), sub, signed_in ? "PLAY" : "SIGN IN",
                        widgets::profile_icon(ui, target->profile, 40), signed_in, signed_in ? "play" : "user"});
  std::optional<std::string> server;
  if (target->server) server = app::server_for_target(data->servers, *target->server);
  const std::string into = into_text(signed_in, server);
  ui.set_text(bar.into, into);
  ui.set_visible(bar.into, !into.empty());

  const auto game = running_game_of(target->profile.id);
  if (!game) {
    show_run_state(bar, ui, false, 0, nullptr, nullptr, false);
  } else {
    // Both actions hold the game by shared pointer, so it outlives its place in the running list
    // until the next refresh replaces them.
    auto stop = std::make_shared<const std::function<void(Ui&)>>([game](Ui&) { game->stop(); });
    const NodeId over = app.shell_handles().root;
    auto kill = std::make_shared<const std::function<void(Ui&)>>([game, over](Ui& u) {
      dori_system::game::kill_tree_detached(game);
      widgets::toast(u, over, "info", "#ff5c5c", game->profile.name.value_or("") + " killed");
    });
    show_run_state(bar, ui, true, game->started_at, std::move(stop), std::move(kill), game->close_requested.load());
  }
  // Blank while a game runs, since the run box then tells the state.
  ui.set_text(bar.status, game ? "" : (signed_in ? "Ready" : "Signed out"));
  ui.set_text(bar.mods, mods_text(facts.mods));
  ui.set_visible(bar.mods, true);
  reset_status_row(bar, ui);
}

// Finishes a relaunch once the wait for the old game is over, either way.
void relaunch_done(app::App& app, Ui& ui, const dori_system::game::RunningGame& game, bool ended) {
  if (ended) {
    // Starts with the old game's own profile and server, so changing the selection during the wait
    // doesn't change what is launched.
    launch::play_selected(app.shared_from_this(), ui, game.profile, game.server);
    return;
  }
  if (!app.has_shell()) return;
  if (const auto bar = app.shell_handles().launch_bar) {
    // The game is still there, so its buttons must work again. Stop's caption is left as it is,
    // because it may already read Kill.
    enable(ui, bar->stop);
    enable(ui, bar->relaunch);
    ui.set_text(bar->relaunch, "Relaunch");
  }
  app.show_message(ui, "Couldn't relaunch", "The game is taking long to close. Close it yourself, then press Play.");
}

}  // namespace dori_launcher::shell::launch_bar
