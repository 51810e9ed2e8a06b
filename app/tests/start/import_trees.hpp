#pragma once
// Other launchers' trees in a test home for the import page: a Prism
// instance holding every kind of content, LabyMod and the Minecraft
// Launcher's .minecraft, and the catalogue replies for the instance's mods.

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace dori_launcher::testing {

namespace fs = std::filesystem;

// A Fabric jar whose fabric.mod.json names it and admits 1.21.x.
inline void fabric_jar(const fs::path& path, const std::string& id, const std::string& name) {
  fs::create_directories(path.parent_path());
  dori::testsupport::write_zip(
      path, {{"fabric.mod.json", dori_core::Json{{"id", id},
                                                 {"name", name},
                                                 {"depends", {{"minecraft", ">=1.21"}}}}
                                     .dump()}});
}

struct ImportTrees {
  fs::path home;
  fs::path data() const { return home / ".local/share"; }
  fs::path prism_game() const { return data() / "PrismLauncher/instances/survival/.minecraft"; }

  // "Survival" on 1.21.4 with Fabric: options, servers, two mods, one world;
  // with `everything`, also mod settings, a resource pack and a shader pack.
  void prism(bool everything) const {
    const fs::path instance = prism_game().parent_path();
    dori::testsupport::write_file(instance / "instance.cfg", "InstanceType=OneSix\nname=Survival\n");
    dori::testsupport::write_file(instance / "mmc-pack.json", R"({"components":[
      {"uid":"net.minecraft","version":"1.21.4"},{"uid":"net.fabricmc.fabric-loader","version":"0.16.9"}]})");
    dori::testsupport::write_file(prism_game() / "options.txt", "fov:0.8\nkey_key.jump:key.keyboard.space\n");
    dori::testsupport::write_file(prism_game() / "servers.dat", "servers of prism");
    fabric_jar(prism_game() / "mods/sodium-fabric-0.6.jar", "sodium", "Sodium");
    fabric_jar(prism_game() / "mods/lithium-fabric-0.14.jar", "lithium", "Lithium");
    dori::testsupport::write_level(prism_game() / "saves/Island", {.name = "Island"});
    if (!everything) return;
    dori::testsupport::write_file(prism_game() / "config/sodium-options.json", "{}");
    dori::testsupport::write_file(prism_game() / "resourcepacks/Faithful.zip", "zip");
    dori::testsupport::write_file(prism_game() / "shaderpacks/Complementary.zip", "zip");
  }
  // The Minecraft Launcher's .minecraft with LabyMod's Fabric profile in it.
  void minecraft_and_labymod() const {
    dori::testsupport::write_file(home / ".minecraft/options.txt", "fov:0.5\n");
    fabric_jar(home / ".minecraft/labymod-neo/fabric/1.21.4/mods/labymod-addon.jar", "addon", "Addon");
  }

  // The catalogue knows the two Prism mods by their SHA-1.
  void serve_catalogue(dori::testsupport::FixtureServer& server) const {
    using dori_core::Json;
    Json by_hash = Json::object();
    Json projects = Json::array();
    const std::vector<std::pair<std::string, std::string>> mods = {{"sodium-fabric-0.6.jar", "AANobbMI"},
                                                                  {"lithium-fabric-0.14.jar", "gvQqBUqZ"}};
    for (const auto& [file, project] : mods) {
      const std::string sha = *dori_core::download::sha1_file(prism_game() / "mods" / file);
      by_hash[sha] = {{"id", "v-" + project},
                      {"project_id", project},
                      {"game_versions", {"1.21.4"}},
                      {"loaders", {"fabric"}},
                      {"files",
                       {{{"url", server.url("/files/" + file)},
                         {"filename", file},
                         {"hashes", {{"sha1", sha}}},
                         {"primary", true},
                         {"size", 1}}}}};
      const std::string title = project == "AANobbMI" ? "Sodium (catalogue)" : "Lithium (catalogue)";
      projects.push_back({{"id", project}, {"slug", file.substr(0, file.find('-'))}, {"title", title},
                          {"description", title}, {"downloads", 1}, {"followers", 1}});
    }
    server.route("POST", "/v2/version_files", dori::testsupport::Reply::json(by_hash.dump()));
    server.route("POST", "/v2/version_files/update", dori::testsupport::Reply::json(by_hash.dump()));
    server.route("GET", "/v2/projects", dori::testsupport::Reply::json(projects.dump()));
  }
};

}  // namespace dori_launcher::testing
