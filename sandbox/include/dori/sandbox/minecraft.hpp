#pragma once
// The game's Java command for a sandbox backend: program, arguments,
// environment, the paths it may read and change, and the blocking rules.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/sandbox/backend/backend.hpp"

namespace modrinth_sandbox::minecraft {

namespace fs = std::filesystem;

struct LaunchOptions {
  fs::path java_home;
  std::vector<fs::path> classpath;
  fs::path natives_dir;
  fs::path assets_dir;
  fs::path instance_dir;
  std::vector<fs::path> extra_read_paths;
  std::vector<std::string> jvm_args;  // placed first
  std::vector<std::string> game_args;
  fs::path sandbox_home;
  std::string main_class;
  std::map<std::string, std::string> env;
  // Folders the game may never change, whatever else is exposed.
  std::vector<fs::path> write_protected;
  // The instance folder held open (-1: bound by its name), and the files in
  // it the game may read but never change, held open: `path` is the name.
  int instance_fd = -1;
  std::vector<backend::Held> read_only_files;
};

// The home folder: HOME, else the account database; empty when unknown.
fs::path home_dir();

// Fails with "Instance path could not be canonicalized" or "path segment
// contains separator `:`"; creates nothing.
dori::Result<backend::SandboxCommand> build_java_command(LaunchOptions options);

}  // namespace modrinth_sandbox::minecraft
