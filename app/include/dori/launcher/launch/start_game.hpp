#pragma once
// The start thread of one Play: the client mod jar (with its fallbacks),
// the instant-play hand-over or the game start, the running-game record,
// the quick-launch memory, the wait for the game's end, the doctor's exit
// check and the crash report. It touches no UI state: what the player sees
// changes through the four UI tasks below, which it posts to the mailbox.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/launch/progress.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/result.hpp"
#include "dori/system/game/start.hpp"
#include "dori/ui/app/mailbox.hpp"

namespace dori_doctor {
struct Context;
}
namespace dori_system {
class Service;
}
namespace dori_system::game {
class GameProcess;
class InstantPlay;
}  // namespace dori_system::game
namespace dori_system::update_service {
class UpdateService;
}
namespace dori_net::social::tester {
struct Client;
}

namespace dori_launcher::launch {

// What the start reaches outside itself; tests replace parts.
struct StartHooks {
  dori_system::game::StartHooks game;  // the preparation and the program file of the game start
  // The doctor for the exit check; empty: the launcher's own, redacting.
  std::function<dori_doctor::Context()> doctor;
};

// The hooks each start of this process is given (tests set parts). UI
// thread.
StartHooks& start_hooks();

// One Play, owned by its start thread.
struct StartRequest {
  explicit StartRequest(dori_ui::app::Wake wake) : ui(std::move(wake)) {}

  dori_ui::app::Wake ui;  // the mailbox's sending end and the loop's waker
  dori_core::instance::Instance profile;
  dori_net::auth::session::MinecraftSession session;
  std::optional<std::string> server;
  dori_core::Env env;
  std::shared_ptr<dori_system::Service> service;  // none: no game-ended notice
  std::shared_ptr<dori_system::game::InstantPlay> instant_play;
  std::shared_ptr<dori_system::update_service::UpdateService> updates;  // the client jar download
  std::shared_ptr<const dori_net::social::tester::Client> tester;       // tester builds only
  std::shared_ptr<Progress> progress;
  LaunchBar bar;
  std::optional<AiMode> ai;  // leaves the AI launch table when the start ends
  StartToken token;          // keeps the start mark alive while the thread runs
  StartHooks hooks;
};

// The failure shown for a start that did not come about.
struct LaunchFailure {
  std::string title;
  std::string message;
  std::string details;
  bool other_error = false;  // no cause recognised: "Couldn't launch {}"
  std::string profile_id;
  std::string profile_name;
  LaunchBar bar;
};

// The thread's body; returns when the game has ended and its end is dealt
// with, or when the start failed.
void start_game(StartRequest request);

// The client mod jar of the profile's version: the cache's, a download, the
// one the profile has, or an older download copied in. Its failure ends the
// start.
dori::Status ensure_client_jar(const StartRequest& request, const std::string& mc_version);

// UI tasks of the start thread.
void on_game_started(dori_ui::ui::Ui& ui, const std::string& profile_id, const std::filesystem::path& log_path,
                     const std::shared_ptr<dori_system::game::GameProcess>& process, const LaunchBar& bar);
void on_game_exited(dori_ui::ui::Ui& ui, const std::string& game_id);
void on_game_crashed(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                     const std::filesystem::path& log_path, std::int64_t start_ms, std::int32_t exit_code,
                     bool stopping);
void on_launch_failed(dori_ui::ui::Ui& ui, const LaunchFailure& failure);

// Whether the launcher runs on Wayland, which cannot bring a minimized
// window back: no X display, a Wayland one.
bool wayland_session();

}  // namespace dori_launcher::launch
