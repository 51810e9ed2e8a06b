/*
 * Drives the launcher by itself in two ways. `smoke` is one long call that pumps frames through a
 * fixed tour, takes a picture at each `moment` and ends the process with code 1 at the first
 * failed expectation. The walkers serve a normal run: `install_walkers` puts a repeating tick on a
 * timeline, and a tick moves a page walk or a script on by one stage and returns. The state of a
 * walk lives in a record shared with its tick. Pictures and result files go through gate_a's
 * ordered writer, so a result follows the pictures asked for before it.
 */
#include "dori/launcher/scripted/gate_c.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "dori/core/files/append.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/scripted/gate_a.hpp"
#include "dori/launcher/scripted/gate_flow.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/idle.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::gate_c {
namespace {

namespace fs = std::filesystem;
namespace key = dori_ui::event::key;
namespace arcade = screens::home::arcade;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// A script larger than this is not read.
constexpr std::size_t kScriptLimit = 1 << 20;

void say(const std::string& line) { std::fputs(line.c_str(), stderr); }

std::string one_decimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

double seconds_since(dori::clock::SteadyTime start) {
  return std::chrono::duration<double>(dori::clock::steady_now() - start).count();
}

std::string two_digits(std::size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void picture(Ui& ui, const app::App& app, const std::string& folder, const std::string& file) {
  // A picture that cannot be made is left out; the walk goes on.
  gate_a::write_picture(ui, app.shell_handles().window, (fs::path(folder) / file).string(), "");
}

// The result file, replaced (a write that fails is left out); the loop ends
// once it and the pictures before it are written, and the walk's ticks do
// nothing meanwhile.
void result(Ui& ui, bool& ending, const std::string& folder, const char* file, const std::string& text) {
  ending = true;
  gate_a::write_text((fs::path(folder) / file).string(), text, "");
  gate_a::after_files(ui, [](Ui& u) {
    u.request_quit();
    u.wake();
  });
}

void navigate(const app::AppPtr& app, Ui& ui, std::string_view page) { app->navigate(ui, page); }

// The Home player shows; else the failure line.
std::optional<std::string> expect_player(const Ui& ui, const char* failure) {
  if (screens::home_player::is_showing(ui)) return std::nullopt;
  return std::string(failure);
}

std::optional<std::string> expect_arcade(bool started, const char* failure) {
  if (arcade::is_active() == started) return std::nullopt;
  return std::string(failure);
}

void key_on_main(const app::App& app, Ui& ui, dori_ui::event::Key k, bool pressed) {
  dori_ui::event::handle_key_event(ui, app.shell_handles().window, k, pressed, {});
}

// A popover opened over the anchor for one moment, then closed.
template <class Open>
void popover_moment(const app::AppPtr& app, Ui& ui, Moments& moments, std::optional<NodeId> anchor, Open open,
                    std::string_view name) {
  // A missing anchor leaves out the whole moment. The counter does not move either, so the
  // pictures after it get lower numbers.
  if (!anchor) return;
  open(app, ui, *anchor);
  moment(moments, ui, name, 500);
  shell::popover::close(ui);
}

void install_every(Ui& ui, double period_ms, std::function<void(Ui&)> tick) {
  // One key frame at the end of the period, repeated without end by a count of -1, so the first
  // tick comes after a full period and not at once.
  const std::size_t index =
      ui.timeline({dori_ui::anim::KeyFrame{period_ms, {}, dori_ui::anim::make_action(std::move(tick))}});
  ui.animation(index)->set_cycle_count(-1);
  ui.play(index);
}

}  // namespace

// ---- The smoke run --------------------------------------------------------

std::optional<NodeId> play_anchor(const app::App& app, const Ui& ui) {
  const shell::Shell handles = app.shell_handles();
  // The bar's handle can outlast its node, so the node is checked to be live before it is given
  // out.
  if (!handles.launch_bar || !ui.live(handles.launch_bar->play)) return std::nullopt;
  return handles.launch_bar->play;
}

// The rail's account button, the one that holds the player's head.
std::optional<NodeId> account_button(const app::App& app, const Ui& ui) {
  const shell::Shell handles = app.shell_handles();
  const std::vector<NodeId> found = ui.lookup_all(handles.window_root, ".nav-account");
  if (found.empty()) return std::nullopt;
  return found.front();
}

void frames(Ui& ui, std::uint32_t count) { gate_a::frames(ui, count, std::chrono::milliseconds(1)); }

std::string moment_file(std::uint32_t counter, std::string_view name) {
  std::string stem(name);
  // Spaces and plus signs become dashes one by one: counter 12 with `konami + confetti` gives
  // `s12-konami---confetti.png`.
  for (char& c : stem) {
    if (c == ' ' || c == '+') c = '-';
  }
  return "s" + two_digits(counter) + "-" + stem + ".png";
}

void moment(Moments& moments, Ui& ui, std::string_view name, std::uint32_t budget_ms) {
  const dori::clock::SteadyTime start = dori::clock::steady_now();
  say("smoke: " + std::string(name) + "\n");
  // Division rounds down, so a budget of 700 ms is 43 frames. Each of them sleeps 1 ms and not 16,
  // so the budget is launcher time, not real time.
  frames(ui, budget_ms / 16);
  ++moments.counter;
  if (moments.folder) {
    // Without a shell there is no window to take.
    if (const app::AppPtr a = app::app(); a->has_shell()) {
      picture(ui, *a, *moments.folder, moment_file(moments.counter, name));
    }
  }
  // Real time including the picture, cut to whole seconds: 4.9 s counts as 4 and stays quiet. A
  // slow moment is only reported and does not fail the run.
  const auto took = std::chrono::duration_cast<std::chrono::seconds>(dori::clock::steady_now() - start);
  if (took >= std::chrono::seconds(5)) {
    say("slow: " + std::string(name) + " took " + std::to_string(took.count()) + " s for " + std::to_string(budget_ms) +
        " ms of launcher time\n");
  }
}

std::optional<std::string> expect_play_button(const app::App& app, const Ui& ui, std::string_view label) {
  const std::string failure = "smoke: Home has no Play button " + std::string(label);
  const std::optional<NodeId> play = play_anchor(app, ui);
  if (!play) return failure;
  // A button can be live and still belong to a page that has left the window, so the climb goes to
  // its topmost node, which must be the root or a layer of an open window.
  NodeId top = *play;
  while (const auto parent = ui.node(top)->parent) top = *parent;
  bool in_window = false;
  for (const dori_ui::ui::Window& w : ui.windows()) {
    if (!w.open) continue;
    in_window = in_window || w.root == top || std::find(w.layers.begin(), w.layers.end(), top) != w.layers.end();
  }
  if (!in_window) return failure;
  const NodeId content = app.shell();
  // The button must also sit under the current content node; one found elsewhere in the window
  // fails.
  for (std::optional<NodeId> at = play; at; at = ui.node(*at)->parent) {
    if (*at == content) return std::nullopt;
  }
  return failure;
}

void press_key(const app::App& app, Ui& ui, dori_ui::event::Key k) {
  key_on_main(app, ui, k, true);
  key_on_main(app, ui, k, false);
}

void konami(const app::App& app, Ui& ui) {
  for (const dori_ui::event::Key k : {key::kUp, key::kUp, key::kDown, key::kDown, key::kLeft, key::kRight, key::kLeft,
                                      key::kRight, key::kB, key::letter('a')}) {
    press_key(app, ui, k);
  }
}

void emote_wheel_moments(const app::AppPtr& app, Ui& ui, Moments& moments) {
  navigate(app, ui, "home");
  frames(ui, 56);
  // Held across the moment: the wheel shows in its picture.
  key_on_main(*app, ui, key::kB, true);
  moment(moments, ui, "emote wheel", 600);
  // The release has to follow, or B would still count as held in the steps after this one.
  key_on_main(*app, ui, key::kB, false);
  moment(moments, ui, "emote wheel released", 600);
}

// Starts the arcade twice and leaves it two ways: by going to another page, which is checked, and
// by `stop_for_launch`, which is only pictured. Returns the failure line, or none when both checks
// hold.
std::optional<std::string> arcade_moments(const app::AppPtr& app, Ui& ui, Moments& moments) {
  navigate(app, ui, "home");
  frames(ui, 56);
  press_key(*app, ui, key::letter('d'));
  moment(moments, ui, "arcade started", 2000);
  if (auto failed = expect_arcade(true, "smoke: a key on Home did not start the arcade")) return failed;
  press_key(*app, ui, key::kEscape);
  moment(moments, ui, "arcade menu", 600);
  press_key(*app, ui, key::kEscape);
  frames(ui, 25);
  navigate(app, ui, "library");
  moment(moments, ui, "left the arcade", 1500);
  if (auto failed = expect_arcade(false, "smoke: leaving Home did not stop the arcade")) return failed;
  navigate(app, ui, "home");
  frames(ui, 56);
  press_key(*app, ui, key::kLeft);
  moment(moments, ui, "arcade again", 800);
  arcade::stop_for_launch(ui);
  moment(moments, ui, "arcade disposed", 800);
  return std::nullopt;
}

void advent_moments(const app::AppPtr& app, Ui& ui, Moments& moments) {
  navigate(app, ui, "home");
  frames(ui, 37);
  // Each call builds on the one before: the calendar, its door, then the present behind it. Escape
  // clears the last view so that it does not cover later moments.
  screens::advent::show_from_home(ui, true);
  moment(moments, ui, "advent calendar", 1500);
  screens::advent::run_open_action(ui);
  moment(moments, ui, "advent door", 2500);
  screens::advent::run_present_action(ui);
  moment(moments, ui, "advent reward", 3500);
  press_key(*app, ui, key::kEscape);
  moment(moments, ui, "advent closed", 600);
}

std::optional<std::string> theme_moments(const app::AppPtr& app, Ui& ui, Moments& moments) {
  for (const dori_core::theme::LauncherTheme& theme : dori_core::theme::builtin_themes()) {
    app->set_theme(ui, theme);
    navigate(app, ui, "settings");
    frames(ui, 15);
    navigate(app, ui, "home");
    // The picture is asked for before the check, so a theme that fails still has one. The last
    // theme stays on afterwards.
    moment(moments, ui, "theme " + theme.name, 400);
    if (auto failed = expect_play_button(*app, ui, "after a theme change")) return failed;
  }
  return std::nullopt;
}

std::optional<std::string> smoke_steps(const app::AppPtr& app, Ui& ui, Moments& moments) {
  const shell::Shell handles = app->shell_handles();
  for (const std::string_view page : SMOKE_PAGES) {
    navigate(app, ui, page);
    moment(moments, ui, page, 700);
    if (page == "bug-report" || page == "new-profile") {
      press_key(*app, ui, key::kEscape);
      frames(ui, 18);
    }
  }
  // Makes 21 page changes with one pulse after each, so a page is left before it has settled. The
  // list ends on Home.
  for (int pass = 0; pass < 3; ++pass) {
    for (const char* page : {"library", "home", "store", "locker", "home", "settings", "home"}) {
      navigate(app, ui, page);
      dori_ui::anim::pulse(ui, true);
    }
  }
  moment(moments, ui, "rapid navigation", 1500);

  navigate(app, ui, "home");
  moment(moments, ui, "home again", 2500);
  if (auto failed = expect_play_button(*app, ui, "after page changes")) return failed;
  if (auto failed = expect_player(ui, "smoke: no 3D player on Home")) return failed;

  screens::emote_wheel::trigger(ui, "wave");
  moment(moments, ui, "emote on home", 800);
  popover_moment(app, ui, moments, play_anchor(*app, ui), app::play_popover, "profile switcher");
  popover_moment(app, ui, moments, account_button(*app, ui), app::account_popover, "account menu");
  popover_moment(app, ui, moments, handles.top_bar->bell, app::notifications_popover, "notifications");

  ui.set_visible(handles.top_bar->search_holder, true);
  ui.focus(handles.top_bar->search_field);
  dori_ui::event::handle_typed_text(ui, handles.window, "sur");
  moment(moments, ui, "search", 600);
  press_key(*app, ui, key::kEscape);
  // One Backspace for each of the three letters typed above, so the field is empty for later use.
  for (int i = 0; i < 3; ++i) press_key(*app, ui, key::kBackspace);
  press_key(*app, ui, key::kEscape);
  // Focus goes back to the page, or the keys pressed in later steps would go to the search field.
  ui.focus(app->shell());
  navigate(app, ui, "library");
  moment(moments, ui, "after search", 600);

  emote_wheel_moments(app, ui, moments);

  navigate(app, ui, "library");
  frames(ui, 37);
  konami(*app, ui);
  moment(moments, ui, "konami + confetti", 4500);

  if (auto failed = arcade_moments(app, ui, moments)) return failed;

  advent_moments(app, ui, moments);

  navigate(app, ui, "home");
  frames(ui, 56);
  app->apply_idle_decision(ui, dori_system::idle::kReleaseNow);
  moment(moments, ui, "idle", 1500);
  // Released means the content node has no children left. The restore below has to build the page
  // again, which the Play button and player checks confirm.
  if (!ui.children(app->shell()).empty()) return std::string("smoke: idle mode did not let the page go");
  app->apply_idle_decision(ui, dori_system::idle::kRestore);
  moment(moments, ui, "back from idle", 2500);
  if (auto failed = expect_play_button(*app, ui, "after idle mode")) return failed;
  if (auto failed = expect_player(ui, "smoke: no 3D player after idle mode")) return failed;

  if (auto failed = theme_moments(app, ui, moments)) return failed;
  say("smoke: done\n");
  return std::nullopt;
}

void smoke(const app::AppPtr& app, Ui& ui) {
  Moments moments;
  // Without the property the tour runs the same and takes no pictures.
  moments.folder = dori_system::properties::get("dori.gateTour");
  if (const std::optional<std::string> failed = smoke_steps(app, ui, moments)) {
    say(*failed + "\n");
    // `_exit` skips the usual flushes at exit, so stderr, the queued pictures and the log are each
    // brought out first.
    std::fflush(stderr);
    gate_a::wait_for_files(ui);
    // Threads of the launcher still run: no static destructor under them.
    dori_system::log::flush();
    ::_exit(1);
  }
}

// ---- The walkers of a normal run -----------------------------------------

bool on_splash(const app::App& app, const Ui& ui) {
  // The shell's root below full opacity is taken as the splash; a root that is gone counts as past
  // it.
  const dori_ui::node::Node* frame = ui.node(app.shell_handles().root);
  return frame && frame->opacity < 1.0;
}

void smoke_tick(SmokeWalk& walk, Ui& ui) {
  const app::App& app = *walk.app;
  if (walk.ending) return;
  if (on_splash(app, ui)) {
    ++walk.splash_ticks;
    say("smoke: waiting for the launcher, tick " + std::to_string(walk.splash_ticks) + " after " +
        one_decimal(seconds_since(walk.start)) + " s\n");
    // At one tick every 900 ms this gives up after about 37 seconds.
    if (walk.splash_ticks >= 41) {
      say("smoke: the launcher never left the splash\n");
      result(ui, walk.ending, walk.folder, "smoke.txt", "FAIL splash\n");
    }
    return;
  }
  // `page` counts the pages opened so far. A tick pictures the one opened before it, `i - 1`, and
  // then opens `i`, so a page has a full period to draw: at 3 the picture's name starts with 02
  // and the fourth page opens.
  const std::size_t i = walk.page;
  if (i == 0) {
    walk.home_waits = 0;
  } else {
    const std::string_view shown = walk.pages[i - 1];
    // Home gets two more ticks than the other pages.
    if (shown == "home" && walk.home_waits < 2) {
      // Home opened at tick n is pictured at n + 3; the other pages at n + 1.
      ++walk.home_waits;
      return;
    }
    walk.home_waits = 0;
    picture(ui, app, walk.folder, two_digits(i - 1) + "-" + std::string(shown) + ".png");
    // Tested after the picture, so the last page gets its own before the result is queued behind
    // it.
    if (i == walk.pages.size()) {
      result(ui, walk.ending, walk.folder, "smoke.txt", "OK " + std::to_string(walk.pages.size()) + " pages\n");
      return;
    }
    // Those two open dialogs: the picture showed them, Escape closes them.
    if (shown == "new-profile" || shown == "bug-report") press_key(app, ui, key::kEscape);
  }
  say("smoke: " + std::string(walk.pages[i]) + " (at " + one_decimal(seconds_since(walk.start)) + " s)\n");
  walk.app->navigate(ui, walk.pages[i]);
  walk.page = i + 1;
}

void script_tick(ScriptRun& run, Ui& ui) {
  const app::App& app = *run.app;
  // `loading` matters because an empty queue means the script is over: without it the first tick
  // would write OK before the steps arrive.
  if (run.ending || run.loading || on_splash(app, ui)) return;
  if (!run.started) {
    run.started = true;
    run.app->navigate(ui, "home");
  }
  if (run.pending_ms > 0) {
    // A wait of 250 goes to 150, 50 and 0 over three ticks, and the next step runs on the fourth.
    run.pending_ms = run.pending_ms > 100 ? run.pending_ms - 100 : 0;
    return;
  }
  if (run.queue.empty()) {
    result(ui, run.ending, run.folder, "script.txt", "OK\n");
    return;
  }
  ScriptStep step = std::move(run.queue.front());
  // At most one step leaves the queue per tick, so steps are spread over ticks even without waits.
  run.queue.pop_front();
  switch (step.kind) {
    case ScriptStep::Kind::Action:
      gate_flow::run_command(ui, app.shell_handles().window, step.text);
      break;
    case ScriptStep::Kind::Wait:
      run.pending_ms = step.ms;
      break;
    case ScriptStep::Kind::Shot:
      picture(ui, app, run.folder, step.text + ".png");
      break;
  }
}

void load_window_script(Ui& ui, const app::AppPtr& app, const std::string& folder, const std::string& script) {
  auto run = std::make_shared<ScriptRun>();
  run->folder = folder;
  run->app = app;
  // Read off the UI thread; the player holds until the steps are in.
  // Unreadable, too large or not UTF-8: an empty script.
  run->loading = true;
  widgets::background(
      ui,
      [script] {
        dori::Result<std::string> text = dori_core::files::read_at_most(script, kScriptLimit);
        return text && dori::utf8::valid(*text) ? std::move(*text) : std::string();
      },
      [run](Ui&, std::string text) {
        // Filled before the hold is lifted. The record is shared with the tick, so it lives until
        // both callbacks are done with it.
        run->queue = dori_ui::app::parse_window_script(text);
        run->loading = false;
      });
  install_every(ui, 100, [run](Ui& u) { script_tick(*run, u); });
}

void install_page_walk(Ui& ui, const app::AppPtr& app, const std::string& folder) {
  auto walk = std::make_shared<SmokeWalk>();
  walk->folder = folder;
  walk->start = dori::clock::steady_now();
  walk->app = app;
  // The limit of splash ticks in `smoke_tick` is counted in this period, so changing it changes
  // that limit too.
  install_every(ui, 900, [walk](Ui& u) { smoke_tick(*walk, u); });
}

void install_walkers(Ui& ui, const dori_ui::app::Gates& gates) {
  // The folder is also the switch: a script given without it is ignored.
  if (!gates.smoke) return;
  const app::AppPtr a = app::app();
  if (gates.window_script) {
    load_window_script(ui, a, gates.smoke->string(), gates.window_script->string());
  } else {
    install_page_walk(ui, a, gates.smoke->string());
  }
}

}  // namespace dori_launcher::gate_c
