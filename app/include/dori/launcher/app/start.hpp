#pragma once
// The window start and the finishing of start-up: `begin` puts the whole
// window on screen before the first frame, with the splash on top, and
// starts the start-up thread and the cached news read; once the splash's
// entrance has played, the pictures it hides are decoded, and once all
// three are done, the hand-off runs
// `finish_startup` once, with its failures caught, and the splash
// dissolves into the shell.

#include <memory>
#include <optional>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/first_start.hpp"
#include "dori/launcher/shell/splash.hpp"
#include "dori/system/game/instant_play.hpp"

namespace dori_launcher::app {

// Whoever is signed in, as instant play starts a game with; none signed out.
std::optional<dori_system::game::PlaySession> play_session(
    const std::shared_ptr<dori_net::auth::session::AccountStore>& accounts);

// The splash record: made by `begin`, taken once by the hand-off.
using SplashCell = std::shared_ptr<std::optional<shell::Splash>>;

// The second start-up step (UI thread, before the first frame). A failure
// once the shell exists is handled like a failure of finishing start-up.
void begin(const AppPtr& app, dori_ui::ui::Ui& ui, std::optional<std::pair<double, double>> fixed_size);

// Polls the start-up report, the cached news read (`news_read` set once it
// is done) and the pictures decoded ahead (`pictures_in`) every 25 ms on the
// frame pulse; with all three (the report false when the thread ended
// without one) takes the splash and runs `finish_startup` once, so Home is
// built with the cached feed and decodes no picture the start decoded ahead.
// The pictures, the last to come, look at once when they arrive: Home is
// built in that turn, not at the next poll. A failure
// escaping it is logged as "The launcher couldn't finish starting: {}", the
// splash goes, the shell shows and the error report opens; the launcher runs on.
void hand_off(const AppPtr& app, dori_ui::ui::Ui& ui, SplashCell splash, std::shared_ptr<StartupReport> report,
              std::shared_ptr<const bool> news_read, std::shared_ptr<const bool> pictures_in);

// The third step: Home, the splash's exit, the jobs, listeners and timers.
void finish_startup(const AppPtr& app, dori_ui::ui::Ui& ui, shell::Splash splash, bool first_run);

// Whether the last start was a first start (it ran its first-run branch);
// any thread reads it.
bool first_run();

// The UI thread's detailed action logging flag.
bool action_logging();

namespace detail {
// Whether the start-up thread of this thread's latest `begin` has reported
// (or ended without a report): a test's condition for the hand-off.
bool startup_reported();
// Turns this thread's action-log flag on, as a dev run's window start does.
void turn_on_action_logging();
// Sets the first-run flag as a first start's first-run branch does (tests).
void set_first_run(bool on);
}  // namespace detail

}  // namespace dori_launcher::app
