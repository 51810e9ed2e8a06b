#pragma once
// What the launcher does on its way out, once the window has closed: the
// window's place, the writers' last changes, the waiting game, and the
// service session, which may hold the exit for at most 3 s.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace dori_net::social {
class Social;
}

namespace dori_launcher {

// The exit steps (UI thread, run once through the toolkit's exit hook):
// marks "stopped", writes launcher-window.json in `config_dir`, ends the
// waiting game (mark "instant_play_down"), ends voice and the service
// session on a thread waited for at most 3 s (mark "social_down").
void on_exit(const std::filesystem::path& config_dir);

// Waits, until `deadline` at the most, for the writers of the launcher's
// own files (the looks, the worn pet, voice, interface, themes and profile
// records): whether every write they had queued is done. A step of on_exit.
bool flush_writers(std::chrono::steady_clock::time_point deadline);

// The shutdown thread's body: leaves voice, ends the service session, then
// calls `done`.
void shutdown_social(const std::shared_ptr<dori_net::social::Social>& social, const std::function<void()>& done);

}  // namespace dori_launcher
