// The start thread's tasks on the UI thread.

#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/launch/start_game.hpp"
#include "dori/launcher/launch/window_watch.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::launch {
namespace {

// The start has ended: its mark goes and the launch bar is free again.
void free_bar(const app::AppPtr& app, dori_ui::ui::Ui& ui, const std::string& profile_id, const LaunchBar& bar) {
  app->starting().borrow_mut()->clear(profile_id);
  ui.set_disable(bar.play_button, false);
  ui.set_visible(bar.progress, false);
  ui.set_visible(bar.status, false);
}

}  // namespace

void on_game_started(dori_ui::ui::Ui& ui, const std::string& profile_id, const std::filesystem::path& log_path,
                     const std::shared_ptr<dori_system::game::GameProcess>& process, const LaunchBar& bar) {
  const app::AppPtr app = app::app();
  free_bar(app, ui, profile_id, bar);
  shell::launch_bar::update(*app, ui);
  // The start went into the quick-launch history: Home's chips and the
  // switcher's order follow it once read again.
  app->refresh_play_data(ui);
  minimize_when_game_window_opens(ui, log_path, process);
}

void on_game_exited(dori_ui::ui::Ui& ui, const std::string& game_id) {
  const app::AppPtr app = app::app();
  app->prefetch_own_skin(ui);
  if (!app::load_launcher_settings(app->env().data_dir).minimize_on_launch) return;
  for (const auto& game : dori_system::game::running_games()) {
    if (game->id != game_id) return;  // another game still runs: the launcher stays as it is
  }
  if (!app->has_shell()) return;
  if (wayland_session()) {
    log_info("[play] the game ended; Wayland doesn't let the launcher bring its window back");
  }
  const std::size_t window = app->shell_handles().window;
  ui.post_window_request(window, dori_ui::ui::request::Show{});
  ui.post_window_request(window, dori_ui::ui::request::ToFront{});
}

void on_game_crashed(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                     const std::filesystem::path& log_path, std::int64_t start_ms, std::int32_t exit_code,
                     bool stopping) {
  if (exit_code == 0 || stopping) return;
  // Playing again reads the profile afresh (a fix may have changed it).
  const auto again = std::make_shared<const std::function<void(dori_ui::ui::Ui&, const dori_core::instance::Instance&)>>(
      [](dori_ui::ui::Ui& u, const dori_core::instance::Instance& p) { play_profile(u, p); });
  dori_launcher::app::pages::table().play.crash_report(ui, profile, exit_code, start_ms, log_path, again);
}

void on_launch_failed(dori_ui::ui::Ui& ui, const LaunchFailure& failure) {
  const app::AppPtr app = app::app();
  free_bar(app, ui, failure.profile_id, failure.bar);
  const std::string title = failure.other_error ? "Couldn't launch " + failure.profile_name : failure.title;
  app::show_error_dialog(ui, title, failure.message, failure.details, std::nullopt);
}

}  // namespace dori_launcher::launch
