#pragma once
// What a launch reports while it prepares, and the options of one launch.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_core::launch {

// Launch progress. `progress` and `bytes` are called from download worker
// threads at the same time, so implementations must be thread-safe; `phase`
// comes from the launch thread.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void phase(std::string_view text) = 0;
  virtual void progress(double fraction) = 0;  // 0 to 1
  virtual void bytes(std::uint64_t done, std::uint64_t total) = 0;
};

// The options the game start builds for one launch.
struct LaunchOptions {
  bool game_running = false;           // a game of this profile already runs
  std::string ai_token;                // empty unless an AI launch
  std::vector<std::string> jvm_args;   // from the property dori.gameJvmArgs
  std::vector<std::string> game_args;  // from the property dori.gameArgs
  std::optional<std::string> server;   // a server to join at start
  std::uint16_t ai_port = 0;
  std::uint8_t ai_window = 2;          // 0 visible, 1 hidden, 2 not an AI launch
  bool parked = false;                 // started hidden as the waiting game
};

}  // namespace dori_core::launch
