/*
 * Turns a press of Play into a launch by testing what it needs in order: a play target first, then
 * a signed-in account. A missing one sends the player to the page for it and ends the attempt.
 * Otherwise the target's profile goes on with the server selected for that target, an absent
 * server travelling as an empty string.
 */
#include "dori/launcher/launch/launch.hpp"

#include "dori/launcher/log.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/home_arcade.hpp"

namespace dori_launcher::launch {

void launch_from_ai(dori_ui::ui::Ui&, std::string_view request) {
  log_info("[single-instance] asked to launch " + std::string(request));
}

void launch(const app::AppPtr&, dori_ui::ui::Ui& ui, const dori_core::instance::Instance&, LaunchRequest) {
  screens::home::arcade::stop_for_launch(ui);
}

void play_selected(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                   const std::optional<std::string>& server) {
  if (!app || !app->has_shell()) return;
  launch(app, ui, profile, LaunchRequest{server.value_or(""), app->shell_handles()});
}

void on_play(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  const auto target = app->sync_play_target();
  if (!target) {
    app->navigate(ui, "new-profile");
    return;
  }
  if (!app->account()) {
    screens::account::sign_in::build_browser(app, ui, "Sign in to play.");
    return;
  }
  play_selected(app, ui, target->profile, app->selected_server(*target));
}

}  // namespace dori_launcher::launch
