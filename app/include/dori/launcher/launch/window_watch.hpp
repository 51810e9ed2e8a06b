#pragma once
// Minimizing the launcher once the game's window is about to appear: the
// game's console log is watched for the lines it writes while it makes its
// window and starts its sound.

#include <filesystem>
#include <memory>
#include <string_view>

#include "dori/clock.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_system::game {
class GameProcess;
}

namespace dori_launcher::launch {

inline constexpr std::string_view kWindowMarkers[] = {"Backend library:",     "LWJGL Version:",
                                                      "Created: ",            "Sound engine started",
                                                      "OpenAL initialized",   "Reloading ResourceManager"};

inline constexpr auto kWatchLimit = std::chrono::seconds(150);
inline constexpr auto kWatchPause = std::chrono::milliseconds(400);
inline constexpr auto kMarkerPause = std::chrono::milliseconds(700);

// The watch itself (blocking): true when a marker was written and the game
// still runs 700 ms later; false when the game ended, 150 s passed or the
// file could not be read.
bool watch_game_window(const std::filesystem::path& log_path, const dori_system::game::GameProcess& process);

// With minimizeOnLaunch on, runs the watch on a background task and then
// minimizes the main window. UI thread.
void minimize_when_game_window_opens(dori_ui::ui::Ui& ui, const std::filesystem::path& log_path,
                                     std::shared_ptr<dori_system::game::GameProcess> process);

}  // namespace dori_launcher::launch
