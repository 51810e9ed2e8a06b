#pragma once
// The game process sandbox: runs Java confined to one profile folder.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/sandbox/backend/held.hpp"

namespace modrinth_sandbox {

namespace backend {
class Backend;
}

// What the sandbox needs to start the game, taken apart from a Java command.
struct LaunchSettings {
  std::filesystem::path java_home;
  std::vector<std::string> jvm_options;
  std::vector<std::filesystem::path> classpath;
  std::filesystem::path natives_dir;
  std::filesystem::path assets_dir;
  std::string main_class;
  std::vector<std::string> game_args;
  // Absolute paths outside the game folder that JVM options name.
  std::vector<std::filesystem::path> outside_paths;
  std::map<std::string, std::string> env;
  std::filesystem::path sandbox_home;  // <game folder>/sandbox-home
  // Folders the game may never change, whatever else is exposed.
  std::vector<std::filesystem::path> write_protected;
  // The game folder, held open by the caller (-1: bound by its name).
  int game_dir_fd = -1;
  // Regular files in the game folder the game may read but never change,
  // held open by the caller; `path` is the name in the game folder.
  std::vector<backend::Held> read_only_files;
};

// Starts Java confined to `game_dir`, waits for it and gives its exit code
// (1 when a signal ended it). SIGTERM, SIGINT and SIGHUP sent to this
// process meanwhile are passed on to the game. A failure's message names
// the step: "creating the sandbox", "preparing the sandbox" or "starting
// Java in the sandbox".
dori::Result<int> launch(const LaunchSettings& settings, const std::filesystem::path& game_dir);
// The same on a given backend.
dori::Result<int> launch_on(backend::Backend& backend, const LaunchSettings& settings,
                            const std::filesystem::path& game_dir);

}  // namespace modrinth_sandbox
