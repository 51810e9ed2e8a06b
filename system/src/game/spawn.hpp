#pragma once
// Starting one game process: its folder, environment, output file, an
// input pipe that stays open while it runs, and one descriptor passed on.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_system::game {

// The number the child finds SpawnRequest::passed on.
inline constexpr int kPassedFd = 3;

struct SpawnRequest {
  std::filesystem::path program;
  std::vector<std::string> args;         // after the program
  std::filesystem::path working_dir;
  std::vector<std::string> environment;  // "NAME=value"
  int output = -1;                       // standard output and standard error
  int passed = -1;                       // given to the child as kPassedFd when set
};

struct Spawned {
  pid_t pid = -1;
  dori::UniqueFd input;  // writing end of the child's standard input
};

// No descriptor of this process but the three standard streams and the
// passed one reaches the child; it starts with no blocked signals and
// default signal actions.
dori::Result<Spawned> spawn_game(const SpawnRequest& request);

}  // namespace dori_system::game
