/*
 * Brings a running game's window to the front from a background job, and shows the launcher's own
 * game window when that does not work.
 */
#include "dori/launcher/screens/home/game_front.hpp"

#include <chrono>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/shell/game_window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/proc_table.hpp"

namespace dori_launcher::screens::home {

namespace {
constexpr auto kBound = std::chrono::seconds(5);
}  // namespace

// False if the process has already exited or no window could be activated within kBound; the
// second case is logged.
bool bring_to_front(const dori_system::game::GameProcess& process) {
  if (process.exit_status()) return false;
  namespace proc_table = dori_system::proc_table;
  const dori::Status shown = activate_window_of(proc_table::descendants(proc_table::snapshot(), process.pid()), kBound);
  if (!shown) {
    log_info("Couldn't bring the game window to the front: " + shown.error().text());
    return false;
  }
  return true;
}

void show_running_window(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game) {
  if (!game) return;
  widgets::background(
      ui, [game] { return bring_to_front(*game->process); },
      [game](dori_ui::ui::Ui& u, bool shown) {
        // The callback receives the UI again, and the captured game keeps its process object alive
        // until then.
        if (!shown) shell::game_window::show(*app::app(), u, game);
      });
}

}  // namespace dori_launcher::screens::home
