#pragma once
// Starting one game: profile checks, preparation, the AI interface, the
// sandbox start, the process itself and its exit watcher.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/launch/game_command.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/result.hpp"
#include "dori/system/game/game.hpp"

namespace dori_core {
struct Env;
namespace settings {
struct Settings;
}
}  // namespace dori_core

namespace dori_system::game {

struct Launched {
  std::filesystem::path log_path;  // receives the game's standard output and error
  std::string launch_tag;          // names the log file and the park signal
  std::shared_ptr<GameProcess> process;
};

// What an AI agent asked for when it asked to start a profile.
struct AiLaunch {
  std::uint16_t base_port = 0;  // 0: the default port
  bool hidden = false;          // a hidden game window
};

// The process-wide AI launch registry, by profile id.
class AiLaunches {
 public:
  void put(const std::string& profile_id, AiLaunch entry);
  std::optional<AiLaunch> find(const std::string& profile_id) const;
  std::optional<AiLaunch> take(const std::string& profile_id);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, AiLaunch> entries_;
};

AiLaunches& ai_launches();

// Times the start's steps: each phase logs how long the previous step took
// ("[launch] {step} took {ms} ms") before it is passed on.
class StepTimer final : public dori_core::launch::Listener {
 public:
  explicit StepTimer(dori_core::launch::Listener& inner);

  void phase(std::string_view text) override;
  void progress(double fraction) override { inner_.progress(fraction); }
  void bytes(std::uint64_t done, std::uint64_t total) override { inner_.bytes(done, total); }

 private:
  dori_core::launch::Listener& inner_;
  std::mutex mutex_;
  std::string step_ = "start";
  dori::clock::SteadyTime began_;
};

// The launcher property's value split at every "|", pieces kept exactly;
// empty when the property is unset or blank.
std::vector<std::string> property_args(std::string_view name);

// What the start reaches outside itself; tests replace parts.
struct StartHooks {
  std::function<dori::Result<dori_core::launch::GameCommand>(
      const dori_core::Env&, const dori_core::instance::Instance&, const dori_core::launch::GameSession&,
      const dori_core::settings::Settings&, const dori_core::launch::LaunchOptions&, dori_core::launch::Listener&)>
      prepare;  // empty: dori_core::launch::prepare
  std::function<dori::Result<std::filesystem::path>()> own_executable;  // empty: this program's file
};

// Turns the profile into a running game process with its exit watcher. Blocks
// for the preparation's downloads. `waiting_game` is set only for the hidden
// game of instant play.
dori::Result<Launched> launch(const dori_core::Env& env, const dori_core::instance::Instance& profile,
                              const dori_core::launch::GameSession& session, dori_core::launch::Listener& listener,
                              const std::optional<std::string>& server, bool waiting_game,
                              const StartHooks& hooks = {});

}  // namespace dori_system::game
