#pragma once
// Fake trees of other launchers for the import tests: mod jars of each
// loader and a home whose XDG folders the test sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/tree_state.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace import_test {

namespace fs = std::filesystem;

enum class Loader { Fabric, Quilt, Forge, NeoForge, None };

// A mod jar holding the metadata file of its loader.
inline void write_jar(const fs::path& path, Loader loader = Loader::Fabric, const std::string& fabric_json = "") {
  fs::create_directories(path.parent_path());
  std::vector<dori::testsupport::ZipMember> members{{"assets/readme.txt", "mod"}};
  const std::string id = path.stem().string();
  switch (loader) {
    case Loader::Fabric:
      members.push_back({"fabric.mod.json", fabric_json.empty() ? R"({"id":")" + id + R"("})" : fabric_json});
      break;
    case Loader::Quilt:
      members.push_back({"quilt.mod.json", R"({"quilt_loader":{"id":")" + id + R"("}})"});
      break;
    case Loader::Forge:
      members.push_back({"META-INF/mods.toml", "[[mods]]\nmodId=\"" + id + "\"\n"});
      break;
    case Loader::NeoForge:
      members.push_back({"META-INF/neoforge.mods.toml", "[[mods]]\nmodId=\"" + id + "\"\n"});
      break;
    case Loader::None:
      break;
  }
  dori::testsupport::write_zip(path, members);
}

// A home for one test with its XDG data and config folders set, and the
// launcher's data folder inside it.
class ImportHome {
 public:
  ImportHome()
      : data_(home_.path() / ".local" / "share"),
        config_(home_.path() / ".config"),
        data_env_("XDG_DATA_HOME", data_.string()),
        config_env_("XDG_CONFIG_HOME", config_.string()) {
    env_.data_dir = home_.data_dir();
  }

  const fs::path& home() const { return home_.path(); }
  const fs::path& data() const { return data_; }      // XDG_DATA_HOME
  const fs::path& config() const { return config_; }  // XDG_CONFIG_HOME
  const dori_core::Env& env() const { return env_; }

 private:
  dori::testsupport::TempHome home_;
  fs::path data_;
  fs::path config_;
  dori::testsupport::ScopedEnv data_env_;
  dori::testsupport::ScopedEnv config_env_;
  dori_core::Env env_;
};

using dori::testsupport::tree_state;

}  // namespace import_test
