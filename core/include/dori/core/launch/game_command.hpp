#pragma once
// The complete description of one game process: the Java executable, its
// arguments, environment, folder and log file, built from a prepared profile.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/launch/java_choice.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/memory.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
namespace instance {
struct Instance;
}
namespace settings {
struct Settings;
}
}  // namespace dori_core

namespace dori_core::launch {

struct LaunchOptions;

// The signed-in account as the game sees it.
struct GameSession {
  std::string uuid;          // as stored, with hyphens
  std::string name;          // the player name
  std::string access_token;  // the Minecraft access token
};

// What the launch preparation hands to the command builder.
struct Prepared {
  std::vector<Library> libraries;      // classpath order
  std::filesystem::path client_jar;
  std::filesystem::path natives_dir;   // the folder actually filled
  JavaChoice java;
  std::string launch_id;               // random version-4 UUID, lower case
  Json version_json;
  Json loader_profile;                 // with legacy extra libraries appended
  SupportedVersion support;
  std::optional<std::string> log_config_option;  // names the version's logger configuration
};

struct GameCommand {
  memory::ReserveStatus reserve = memory::ReserveStatus::FreeMemoryUnknown;
  std::filesystem::path program;
  std::vector<std::string> args;
  std::filesystem::path game_dir;
  std::filesystem::path log_file;
  std::string launch_id;
  std::map<std::string, std::string> env;  // extra environment, by name
  bool sandbox = false;
};

// Builds the command for a prepared profile: the JVM options, "-cp" and the
// classpath, the main class, then the game's arguments. Fails only when the
// loader profile has no main class or the profile folder cannot be created.
dori::Result<GameCommand> build_command(const Env& env, const instance::Instance& profile, const std::string& id,
                                        const GameSession& session, const settings::Settings& settings,
                                        const LaunchOptions& options, const Prepared& prepared);

// The machine's total memory in bytes comes from sysconf unless a test
// replaces it; 0 means it cannot be read. Returns the previous source
// (nullptr restores sysconf).
using InstalledMemoryFn = std::uint64_t (*)();
// The installed memory in MiB the memory plan of a start is made for (the
// profile settings show the same figure); 8192 when it cannot be read.
std::int64_t installed_memory_mb();
InstalledMemoryFn set_installed_memory_source(InstalledMemoryFn source);

}  // namespace dori_core::launch
