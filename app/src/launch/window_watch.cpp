/*
 * Follows a game's log until a line of text shows that its window has opened, then minimizes the
 * launcher if the settings ask for it. The watch polls and sleeps, so it runs as background work,
 * and its yes or no comes back to a UI callback. It gives up at the time limit, when the process
 * ends or when the log can't be read.
 */
#include "dori/launcher/launch/window_watch.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>

#include "dori/core/folder_io.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/game/game.hpp"
#include "dori/utf8.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::launch {
namespace {

constexpr std::uint64_t kOverlap = 64;
constexpr std::uint64_t kMostPerLook = 4 * 1024 * 1024;

enum class Look { Nothing, Marker, Failed };

bool has_marker(const std::string& text) {
  return std::any_of(std::begin(kWindowMarkers), std::end(kWindowMarkers),
                     [&](std::string_view marker) { return text.find(marker) != std::string::npos; });
}

// Reads what the file gained since `examined` (64 bytes before it on); the
// size seen becomes the new `examined`. The log lies in the game's folder:
// a link or anything but a regular file ends the watch.
Look look(const std::filesystem::path& path, std::uint64_t& examined) {
  const auto file = dori_core::folder_io::open_regular_in_last_step(path);
  // A log that does not exist yet is no failure: the game may still create it, so the watch goes
  // on.
  if (!file) return file.error().code == std::errc::no_such_file_or_directory ? Look::Nothing : Look::Failed;
  const std::uint64_t size = file->size();
  if (size <= examined) return Look::Nothing;
  // Going back 64 bytes finds a marker that was only half written at the last look. With 1000
  // examined, reading starts at 936; below 64 it starts at 0.
  const std::uint64_t start = examined >= kOverlap ? examined - kOverlap : 0;
  const auto bytes = dori_core::folder_io::read_range(file->fd.get(), start, std::min(size - start, kMostPerLook));
  if (!bytes) return Look::Failed;
  if (has_marker(dori::utf8::lossy(*bytes))) return Look::Marker;
  examined = size;
  return Look::Nothing;
}

}  // namespace

bool watch_game_window(const std::filesystem::path& log_path, const dori_system::game::GameProcess& process) {
  const auto deadline = dori::clock::steady_now() + kWatchLimit;
  std::uint64_t examined = 0;
  for (;;) {
    if (dori::clock::steady_now() >= deadline) return false;
    if (!process.is_running()) return false;
    switch (look(log_path, examined)) {
      case Look::Failed:
        return false;
      case Look::Marker:
        dori::clock::sleep(kMarkerPause);
        // The game may have died during the pause, and then the launcher should stay in view.
        return process.is_running();
      case Look::Nothing:
        break;
    }
    dori::clock::sleep(kWatchPause);
  }
}

void minimize_when_game_window_opens(dori_ui::ui::Ui& ui, const std::filesystem::path& log_path,
                                     std::shared_ptr<dori_system::game::GameProcess> process) {
  const app::AppPtr app = app::app();
  if (!app::load_launcher_settings(app->env().data_dir).minimize_on_launch || !process) return;
  widgets::background(
      ui, [log_path, process] { return watch_game_window(log_path, *process); },
      [](dori_ui::ui::Ui& u, bool minimize) {
        // The watch can take long, so the shell is checked again now rather than when it began.
        const app::AppPtr owner = app::app();
        if (!minimize || !owner->has_shell()) return;
        u.post_window_request(owner->shell_handles().window, dori_ui::ui::request::Minimize{});
      });
}

}  // namespace dori_launcher::launch
