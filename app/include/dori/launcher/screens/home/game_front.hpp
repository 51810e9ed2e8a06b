#pragma once
// Bringing a running game's window to the front from Home's Running card.

#include <sys/types.h>

#include <memory>
#include <vector>

#include "dori/clock.hpp"
#include "dori/result.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_system::game {
class GameProcess;
struct RunningGame;
}

namespace dori_launcher::screens::home {

// Asks the window manager of the X display to make the first top-level
// window (`_NET_CLIENT_LIST`) whose `_NET_WM_PID` is one of `pids` the
// active one, and raises it; waits, polling every 20 ms, until the display
// reports it active. A failure says why: no display, no such window, or not
// active within `bound`.
dori::Status activate_window_of(const std::vector<pid_t>& pids, dori::clock::Duration bound);

// The worker: false at once for a game that has ended; else the window of
// the game or of one of its descendants (a sandbox's wrapper starts the
// game's own process) activated within 5 s. A failure is logged.
bool bring_to_front(const dori_system::game::GameProcess& process);

// Runs the worker on a background task; when it reports false, the
// running-game page of the game opens.
void show_running_window(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_system::game::RunningGame>& game);

}  // namespace dori_launcher::screens::home
