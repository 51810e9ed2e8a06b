#include "dori/launcher/launch/window_watch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "dori/core/folder_io.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/game/game.hpp"
#include "dori/unique_fd.hpp"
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
// size seen becomes the new `examined`.
Look look(const std::filesystem::path& path, std::uint64_t& examined) {
  // The log is in the game's folder: opened as it stands there, never
  // through a link, a FIFO never waited for. A missing one is not there yet.
  const auto missing = [](const dori::Error& e) {
    return e.code == std::errc::no_such_file_or_directory ? Look::Nothing : Look::Failed;
  };
  auto folder = dori_core::folder_io::open_last_step(path.parent_path(), false);
  if (!folder) return missing(folder.error());
  auto opened = dori_core::folder_io::open_beneath(folder->get(), path.filename(), O_RDONLY | O_NONBLOCK);
  if (!opened) return missing(opened.error());
  const dori::UniqueFd file = std::move(*opened);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Look::Failed;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size <= examined) return Look::Nothing;
  const std::uint64_t start = examined >= kOverlap ? examined - kOverlap : 0;
  const std::uint64_t want = std::min(size - start, kMostPerLook);
  std::string bytes(want, '\0');
  std::uint64_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(file.get(), bytes.data() + got, want - got, static_cast<off_t>(start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Look::Failed;
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  bytes.resize(got);
  if (has_marker(dori::utf8::lossy(bytes))) return Look::Marker;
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
        const app::AppPtr owner = app::app();
        if (!minimize || !owner->has_shell()) return;
        u.post_window_request(owner->shell_handles().window, dori_ui::ui::request::Minimize{});
      });
}

}  // namespace dori_launcher::launch
