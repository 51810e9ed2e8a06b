// Relaunching a running game: ask it to close, wait for it on a background
// task, then start its profile again.

#include <chrono>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

// How long a relaunch waits for the game to end.
constexpr std::chrono::seconds kRelaunchWait{60};

}  // namespace

void App::relaunch_running(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game) {
  if (!game || !has_shell()) return;
  const auto bar = shell_handles().launch_bar;
  if (!bar) return;
  ui.set_disable(bar->relaunch, true);
  ui.set_disable(bar->stop, true);
  ui.set_text(bar->relaunch, "Closing...");
  if (!game->request_close()) game->stop();
  widgets::background(
      ui,
      [process = game->process] {
        return process->wait_timeout(kRelaunchWait) || process->exit_status().has_value();
      },
      [weak = weak_from_this(), game](dori_ui::ui::Ui& u, bool ended) {
        if (const AppPtr self = weak.lock()) shell::launch_bar::relaunch_done(*self, u, *game, ended);
      });
}

}  // namespace dori_launcher::app
