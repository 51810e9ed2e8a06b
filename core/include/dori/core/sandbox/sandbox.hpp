#pragma once
// The start of the game wrapper mode (`--dori-sandbox --start-fd=3`, or
// `--dori-sandbox sandbox.json`): the Java command of one sandboxed game,
// and the mode itself.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/sandbox/launch.hpp"
#include "dori/result.hpp"

namespace dori_core::sandbox {

struct Start {
  std::string java;                        // the Java executable
  std::vector<std::string> args;           // everything after the executable
  std::string game_dir;                    // the only folder the game may change
  std::map<std::string, std::string> env;  // extra environment, by name
};

// The compact JSON object with the keys java, args, game_dir, env in order.
std::string to_json(const Start& start);

// Reads a start file's text: an object with all four keys (each once; other
// keys skipped) or an array of the four values in order.
dori::Result<Start> parse_start(std::string_view text);

// The wrapper's argument that names an inherited descriptor holding the
// start, followed by its number; any other argument is a start file's path.
inline constexpr std::string_view kStartFdOption = "--start-fd=";

// Runs the confined game and gives its exit code.
using Launcher =
    std::function<dori::Result<int>(const modrinth_sandbox::LaunchSettings&, const std::filesystem::path& game_dir)>;

// Takes the start's Java command apart into the sandbox's settings.
dori::Result<modrinth_sandbox::LaunchSettings> launch_settings(const Start& start);

// Reads the start from the descriptor `start` names (closed once read) or
// from the file it names (removed once it parses): either must be a regular
// file of this user with mode 0600. Prepares `<game_dir>/sandbox-home/dori`
// beneath the profile folder, never through a link, opens the profile folder
// and holds its trusted files (never through a link, see trusted_files) for
// the sandbox to bind, and runs the game through `launcher`; gives the
// game's exit code.
dori::Result<int> run(const std::string& start, const Launcher& launcher = modrinth_sandbox::launch);

// The wrapper mode's entry: the game's exit code, or 1 after two lines on
// standard error when the game could not be started.
int main(const std::optional<std::string>& start, const Launcher& launcher = modrinth_sandbox::launch);

}  // namespace dori_core::sandbox
