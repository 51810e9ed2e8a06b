#pragma once
// A temporary home holding the launcher's data folder: one profile and a
// Java runtime, by the paths the launcher uses.

#include <filesystem>

#include "dori/testsupport/temp_home.hpp"

namespace sandbox_test {

struct DataFolder {
  dori::testsupport::TempHome home;
  std::filesystem::path h = std::filesystem::canonical(home.path());
  std::filesystem::path data = h / ".dado-divovu";
  std::filesystem::path java = data / "runtimes/java-21";
  std::filesystem::path profile = data / "instances/p";
};

}  // namespace sandbox_test
