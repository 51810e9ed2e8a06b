#pragma once
// The launcher environment record, built once at start-up.

#include <cstdint>
#include <filesystem>
#include <string>

namespace dori_core {

struct Env {
  std::string launcher_version;
  std::filesystem::path data_dir;       // the data folder the launcher started with
  std::filesystem::path game_data_dir;  // holds `gamedata` and `runtimes`
  std::filesystem::path resources_dir;  // bundled resources
  std::filesystem::path java_home;      // the launcher's own Java runtime folder
  std::uint32_t java_major = 0;
  bool dev = false;                     // launcher property dori.dev is "true"
};

}  // namespace dori_core
