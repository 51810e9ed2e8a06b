#pragma once
// The scripted walks over the launcher: the smoke run of the gate (a fixed
// walk over pages and features, driving the frames itself, with checks
// between its moments), and the two walkers of a normal run with dori.smoke
// (the page walk every 900 ms and the window script every 100 ms) that run
// inside the event loop and end it when they are done. Progress goes to
// standard error, each line starting with "smoke: ".

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/event/key.hpp"

namespace dori_launcher::gate_c {

// The pages both walks visit, in order, Home first and last.
inline constexpr std::array<std::string_view, 23> SMOKE_PAGES = {
    "home", "library", "profile", "servers", "store", "store-featured", "coins", "referrals",
    "locker", "skins", "friends", "party", "clips", "news", "customize", "owner",
    "account", "themes", "client-import", "settings", "bug-report", "new-profile", "home"};

// ---- The smoke run --------------------------------------------------------

// What every moment of one smoke run shares.
struct Moments {
  std::uint32_t counter = 0;
  // dori.gateTour: where the pictures go; none writes no picture.
  std::optional<std::string> folder;
};

// The shell's Play button while it is live; none before the shell has one.
std::optional<app::NodeId> play_anchor(const app::App& app, const dori_ui::ui::Ui& ui);
// The rail's account button, the one that shows the player's head.
std::optional<app::NodeId> account_button(const app::App& app, const dori_ui::ui::Ui& ui);
// One frame of 16 ms of launcher time, then 1 ms of real sleep.
void frames(dori_ui::ui::Ui& ui, std::uint32_t count);
// A moment: its "smoke: {name}" line, budget / 16 frames, the counter up
// and the picture "s{:02}-{stem}.png" (spaces and "+" of the name each a
// "-"), then the "slow: ..." line when it took 5 s or more of real time.
void moment(Moments& moments, dori_ui::ui::Ui& ui, std::string_view name, std::uint32_t budget_ms);
// The picture's file name for the counter and the moment's name.
std::string moment_file(std::uint32_t counter, std::string_view name);
// The Play button is in an open window and inside the content area; else
// the failure "smoke: Home has no Play button {label}".
std::optional<std::string> expect_play_button(const app::App& app, const dori_ui::ui::Ui& ui, std::string_view label);
// A key-down and key-up without modifiers to the main window.
void press_key(const app::App& app, dori_ui::ui::Ui& ui, dori_ui::event::Key key);
// Up, Up, Down, Down, Left, Right, Left, Right, B, A.
void konami(const app::App& app, dori_ui::ui::Ui& ui);

// The smoke run's steps: the failure line of the first check that fails,
// none when all passed ("smoke: done" written).
std::optional<std::string> smoke_steps(const app::AppPtr& app, dori_ui::ui::Ui& ui, Moments& moments);
// Parts of the steps on their own: holding B over Home across a moment, the
// advent calendar opened from Home, its door and gift hooks and Escape, and
// one round over the built-in themes with a Play button check after each.
void emote_wheel_moments(const app::AppPtr& app, dori_ui::ui::Ui& ui, Moments& moments);
void advent_moments(const app::AppPtr& app, dori_ui::ui::Ui& ui, Moments& moments);
// The arcade opened from Home, its menu, left, opened again and disposed
// of; the failure line when it did not start or stop.
std::optional<std::string> arcade_moments(const app::AppPtr& app, dori_ui::ui::Ui& ui, Moments& moments);
std::optional<std::string> theme_moments(const app::AppPtr& app, dori_ui::ui::Ui& ui, Moments& moments);
// The whole run with the folder of dori.gateTour; a failed check ends the
// process with its line and status 1 once the pictures are written.
void smoke(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// ---- The walkers of a normal run -----------------------------------------

// Still on the splash: the shell's frame is live and not fully opaque yet.
bool on_splash(const app::App& app, const dori_ui::ui::Ui& ui);

struct SmokeWalk {
  std::string folder;
  dori::clock::SteadyTime start;
  std::size_t page = 0;  // the next page to open
  std::uint32_t home_waits = 0;
  std::uint32_t splash_ticks = 0;
  bool ending = false;  // the result is on its way to its file
  app::AppPtr app;
  std::vector<std::string_view> pages{SMOKE_PAGES.begin(), SMOKE_PAGES.end()};
};
// One tick of the page walk: a picture "{:02}-{page}.png" of the page the
// previous tick opened (Home after two more ticks), then the next page;
// after the last "OK {n} pages" in smoke.txt, or "FAIL splash" after 41
// ticks on the splash, and the loop ends once the files are written.
void smoke_tick(SmokeWalk& walk, dori_ui::ui::Ui& ui);

using ScriptStep = dori_ui::app::ScriptStep;
struct ScriptRun {
  std::string folder;
  std::deque<ScriptStep> queue;
  std::uint32_t pending_ms = 0;
  bool started = false;
  bool loading = false;  // the script file is being read
  bool ending = false;   // the result is on its way to its file
  app::AppPtr app;
};
// One tick of the window script: Home first, then a step of the queue per
// tick while no wait is pending; "OK" in script.txt once the queue is
// empty, and the loop ends once the files are written.
void script_tick(ScriptRun& run, dori_ui::ui::Ui& ui);

// Reads the script file on a worker (empty when unreadable, not UTF-8 or
// over 1 MiB), queues its steps and plays them every 100 ms.
void load_window_script(dori_ui::ui::Ui& ui, const app::AppPtr& app, const std::string& folder,
                        const std::string& script);
// Plays the page walk every 900 ms from now.
void install_page_walk(dori_ui::ui::Ui& ui, const app::AppPtr& app, const std::string& folder);
// The UI run's hook after the shell is built: the window script when the
// gates name one, else the page walk.
void install_walkers(dori_ui::ui::Ui& ui, const dori_ui::app::Gates& gates);

}  // namespace dori_launcher::gate_c
