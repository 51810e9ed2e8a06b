#pragma once
// A profile with a real mods folder and the loopback catalogue serving mod
// builds (real jars with fabric.mod.json) for the performance-mod tests.

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "modrinth/fixture.hpp"
#include "zip_fixture.hpp"

namespace perfmods_test {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_core::Json;

// One catalogue version of a mod.
struct Build {
  std::string version;  // the jar's own version ("" writes none)
  Json extra = Json::object();  // more fabric.mod.json members (depends, breaks, provides...)
  std::string type = "release";  // "" leaves version_type out
  std::vector<std::string> game_versions{"1.21.4"};
  Json dependencies = Json::array();
  std::string loader = "fabric";
  bool no_game_versions = false;
};

class PerfModsTest : public modrinth_test::CatalogueTest {
 protected:
  PerfModsTest() {
    env.data_dir = root / "data";
    env.game_data_dir = root / "game";
    env.resources_dir = root / "res";
    mods = dori_core::instance::mods_dir(env.data_dir, "p1");
    row.mc_version = "1.21.4";
  }

  static Json fabric_json(const std::string& id, const std::string& version, const Json& extra = Json::object()) {
    Json j = {{"schemaVersion", 1}, {"id", id}};
    if (!version.empty()) j["version"] = version;
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return j;
  }

  // A jar with that fabric.mod.json in the mods folder.
  fs::path put_jar(const std::string& name, const std::string& id, const std::string& version,
                   const Json& extra = Json::object()) {
    fs::create_directories(mods);
    dori::testsupport::write_zip(mods / name, {{"fabric.mod.json", fabric_json(id, version, extra).dump()}});
    return mods / name;
  }

  // The file name the catalogue gives build `index` of `slug`.
  static std::string file_name(const std::string& slug, std::size_t index) {
    return slug + "-" + std::to_string(index) + ".jar";
  }

  // Serves the builds of `slug` for `id`, newest first, as the catalogue does.
  void publish(const std::string& slug, const std::string& id, const std::vector<Build>& builds) {
    Json list = Json::array();
    for (std::size_t i = 0; i < builds.size(); ++i) {
      const Build& b = builds[i];
      const std::string name = file_name(slug, i);
      const fs::path jar = root / "served" / name;
      fs::create_directories(jar.parent_path());
      dori::testsupport::write_zip(jar, {{"fabric.mod.json", fabric_json(id, b.version, b.extra).dump()}});
      const std::string bytes = dori::testsupport::read_file(jar);
      const std::string path = "/files/" + slug + "/" + name;
      server.route("GET", path, Reply::text(bytes));
      Json v = {{"id", slug + std::to_string(i)},
                {"project_id", "proj" + std::to_string(i)},
                {"version_number", b.version},
                {"loaders", {b.loader}},
                {"dependencies", b.dependencies},
                {"files",
                 {{{"url", server.url(path)},
                   {"filename", name},
                   {"primary", true},
                   {"size", bytes.size()},
                   {"hashes", {{"sha1", dori_core::download::sha1_hex(bytes)}, {"sha512", "00"}}}}}}};
      if (!b.type.empty()) v["version_type"] = b.type;
      if (!b.no_game_versions) v["game_versions"] = b.game_versions;
      list.push_back(std::move(v));
    }
    server.route("GET", "/v2/project/" + slug + "/version", Reply::json(list.dump()));
  }

  // Every managed slug answers with no builds until published.
  void publish_nothing() {
    for (const auto& table : {std::span<const dori_core::mods::ManagedMod>(dori_core::mods::PERFORMANCE_MODS),
                              std::span<const dori_core::mods::ManagedMod>(dori_core::mods::LEGACY_PERFORMANCE_MODS)}) {
      for (const auto& mod : table) server.route("GET", "/v2/project/" + std::string(mod.slug) + "/version", Reply::json("[]"));
    }
  }

  // How often the file of build `index` of `slug` was downloaded.
  std::size_t downloads(const std::string& slug, std::size_t index) const {
    return server.count("GET", "/files/" + slug + "/" + file_name(slug, index));
  }

  dori::testsupport::Files mods_files() const { return dori::testsupport::files_under(mods); }

  dori::testsupport::TempDir root;
  dori_core::Env env;
  dori_core::launch::SupportedVersion row;
  fs::path mods;
  dori::testsupport::LogCapture log;
};

}  // namespace perfmods_test
