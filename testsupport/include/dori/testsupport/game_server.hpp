#pragma once
// A whole game version served from the loopback server: Mojang's version
// manifest and version JSON (1.21.4), Ornithe's for the legacy 1.8.9, the
// loader profiles, libraries, client jar, asset index and objects. The
// endpoints point at the server while it lives; `write_endpoints` points a
// launcher started as a child process at it too. Header only: its users
// link the core library.

#include <string>

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/json.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace dori::testsupport {

class GameServer {
 public:
  static constexpr const char* kModern = "1.21.4";
  static constexpr const char* kLegacy = "1.8.9";
  static constexpr const char* kModernLoader = "0.19.5";
  static constexpr const char* kLegacyLoader = "0.20.1";
  static constexpr const char* kModernApi = "0.119.4+1.21.4";
  static constexpr const char* kLoaderMain = "net.fabricmc.loader.impl.launch.knot.KnotClient";

  GameServer(FixtureServer& server, int libraries, int assets) : server_(server), saved_(dori_core::endpoints::current()) {
    dori_core::endpoints::install(endpoints());

    for (int i = 0; i < libraries; ++i) {
      const std::string name = "lib" + std::to_string(i);
      const std::string path = "com/example/" + name + "/1.0/" + name + "-1.0.jar";
      modern["libraries"].push_back({{"name", "com.example:" + name + ":1.0"},
                                     {"downloads", {{"artifact", file("/libraries/" + path, "jar " + name, path)}}}});
    }
    const std::string loader_path = "net/fabricmc/fabric-loader/" + std::string(kModernLoader) + "/fabric-loader-" +
                                    kModernLoader + ".jar";
    const dori_core::Json loader_jar = file("/fabric-maven/" + loader_path, "fabric loader jar", loader_path);
    loader["libraries"].push_back({{"name", "net.fabricmc:fabric-loader:" + std::string(kModernLoader)},
                                   {"sha1", loader_jar["sha1"]},
                                   {"size", loader_jar["size"]}});

    dori_core::Json objects = dori_core::Json::object();
    for (int i = 0; i < assets; ++i) {
      const std::string body = "asset " + std::to_string(i);
      const std::string hash = dori_core::download::sha1_hex(body);
      server.route("GET", "/resources/" + hash.substr(0, 2) + "/" + hash, Reply::text(body));
      objects["minecraft/sounds/" + std::to_string(i) + ".ogg"] = {{"hash", hash}, {"size", body.size()}};
    }
    if (assets > 0) objects["minecraft/sounds/again.ogg"] = objects.front();  // one object under two names
    const dori_core::Json index_file = file("/indexes/19.json", dori_core::Json{{"objects", objects}}.dump(), "");
    modern["assetIndex"] = {{"id", "19"}, {"url", index_file["url"]}, {"sha1", index_file["sha1"]},
                            {"size", index_file["size"]}};
    modern["downloads"]["client"] = file("/client/1.21.4.jar", "client jar", "");
    legacy["assetIndex"] = modern["assetIndex"];
    legacy["downloads"] = modern["downloads"];
    legacy["libraries"] = modern["libraries"];
    legacy_loader["libraries"] = loader["libraries"];
    const dori_core::Json osl = file("/ornithe-maven/net/ornithemc/osl/0.16.3/osl-0.16.3.jar", "osl jar", "");
    legacy_libraries.push_back({{"name", "net.ornithemc:osl:0.16.3"}, {"url", server.url("/ornithe-maven/")},
                                {"sha1", osl["sha1"]}, {"size", osl["size"]}});
    // The modern version's Fabric API build, listed in the repository's
    // metadata and published with its checksum.
    const std::string api_dir = "/fabric-maven/net/fabricmc/fabric-api/fabric-api/";
    server.route("GET", api_dir + "maven-metadata.xml",
                 Reply::text("<metadata><versioning><versions><version>" + std::string(kModernApi) +
                             "</version></versions></versioning></metadata>"));
    const std::string api_jar = api_dir + kModernApi + "/fabric-api-" + kModernApi + ".jar";
    // A whole mod jar, so that the doctor finds nothing wrong with it.
    const std::string api_bytes = zip_bytes(
        {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "fabric-api", "version": ")" + std::string(kModernApi) + "\"}"}});
    server.route("GET", api_jar, Reply::text(api_bytes));
    server.route("GET", api_jar + ".sha1", Reply::text(dori_core::download::sha1_hex(api_bytes)));
    publish();
  }
  ~GameServer() { dori_core::endpoints::install(saved_); }
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // The game's services on this server: what the constructor installs.
  dori_core::endpoints::Endpoints endpoints() const {
    dori_core::endpoints::Endpoints e = saved_;
    e.game_metadata = server_.url("/mojang");
    e.fabric_meta = server_.url("/fabric");
    e.fabric_maven = server_.url("/fabric-maven");
    e.ornithe_meta = server_.url("/ornithe");
    e.ornithe_versions = server_.url("/ornithe-versions");
    e.libraries = server_.url("/libraries");
    e.assets = server_.url("/resources");
    // Without the catalogue the performance-mod pass gives up at once.
    e.modrinth_api = catalogue_ ? server_.base_url() : "http://127.0.0.1:1";
    return e;
  }

  // Serves the catalogue too, with one build of every performance mod of
  // the modern version (a jar with its fabric.mod.json), and points the
  // endpoints at it: a first preparation installs them all.
  void serve_performance_mods() {
    for (const dori_core::mods::ManagedMod& mod : dori_core::mods::PERFORMANCE_MODS) {
      const std::string slug(mod.slug);
      const std::string name = slug + "-1.0.0.jar";
      const dori_core::Json fabric = {{"schemaVersion", 1}, {"id", mod.id}, {"version", "1.0.0"}};
      const dori_core::Json jar = file("/files/" + name, zip_bytes({{"fabric.mod.json", fabric.dump()}}), "");
      const dori_core::Json build = {{"id", slug + "-1"},
                                     {"project_id", slug.substr(0, 8)},
                                     {"version_number", "1.0.0"},
                                     {"version_type", "release"},
                                     {"game_versions", {kModern}},
                                     {"loaders", {"fabric"}},
                                     {"dependencies", dori_core::Json::array()},
                                     {"files",
                                      {{{"url", jar["url"]},
                                        {"filename", name},
                                        {"primary", true},
                                        {"size", jar["size"]},
                                        {"hashes", {{"sha1", jar["sha1"]}}}}}}};
      server_.route("GET", "/v2/project/" + slug + "/version", Reply::json(dori_core::Json::array({build}).dump()));
    }
    catalogue_ = true;
    dori_core::endpoints::install(endpoints());
  }

  // {data}/config/endpoints.json naming this server for the game's services
  // and `others` for every other service the launcher reaches (its own
  // service, sign-in, the catalogue, releases), the one reachability probe
  // refused on loopback.
  void write_endpoints(const std::filesystem::path& data_dir, const std::string& others) const {
    const dori_core::endpoints::Endpoints e = endpoints();
    write_loopback_endpoints(data_dir, others,
                             {{"gameMetadata", e.game_metadata},
                              {"fabricMeta", e.fabric_meta},
                              {"fabricMaven", e.fabric_maven},
                              {"ornitheMeta", e.ornithe_meta},
                              {"ornitheVersions", e.ornithe_versions},
                              {"libraries", e.libraries},
                              {"assets", e.assets}});
  }

  // The catalogue is out of reach here, so a legacy profile takes its OSL jar
  // from the launcher's cache: puts one there.
  static void cache_osl(const std::filesystem::path& game_data_dir) {
    write_file(game_data_dir / "gamedata/libraries/modrinth/osl" / kLegacy / "osl-0.16.3.jar", "osl jar");
  }

  // Serves the JSON documents below as they are now.
  void publish() {
    server_.route("GET", "/mojang/mc/game/version_manifest_v2.json",
                  Reply::json(dori_core::Json{{"versions",
                                               {{{"id", "1.21.3"}, {"url", server_.url("/wrong")}},
                                                {{"id", kModern}, {"url", server_.url("/v/1.21.4.json")}}}}}
                                  .dump()));
    server_.route("GET", "/v/1.21.4.json", Reply::json(modern.dump()));
    server_.route("GET", loader_path(false, kModernLoader), Reply::json(loader.dump()));
    server_.route("GET", "/ornithe-versions/mc-versions/gen2/version/manifest/1.8.9.json", Reply::json(legacy.dump()));
    server_.route("GET", loader_path(true, kLegacyLoader), Reply::json(legacy_loader.dump()));
    server_.route("GET", "/ornithe/v3/versions/gen2/libraries/1.8.9", Reply::json(legacy_libraries.dump()));
  }

  static std::string loader_path(bool legacy, const std::string& version) {
    return legacy ? "/ornithe/v3/versions/fabric-loader/1.8.9/" + version + "/profile/json"
                  : "/fabric/v2/versions/loader/1.21.4/" + version + "/profile/json";
  }

  dori_core::Json modern = {
      {"id", kModern},
      {"type", "release"},
      {"mainClass", "net.minecraft.client.main.Main"},
      {"javaVersion", {{"component", "java-runtime-delta"}, {"majorVersion", 21}}},
      {"arguments",
       {{"game",
         {"--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
          "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
          "--accessToken", "${auth_access_token}", "--userType", "${user_type}", "--versionType", "${version_type}",
          {{"rules", {{{"action", "allow"}, {"features", {{"is_quick_play_multiplayer", true}}}}}},
           {"value", {"--quickPlayMultiplayer", "${quickPlayMultiplayer}"}}}}},
        {"jvm",
         {{{"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}}, {"value", {"-XstartOnFirstThread"}}},
          "-Djava.library.path=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
          "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"}}}},
      {"libraries", dori_core::Json::array()}};
  dori_core::Json loader = {{"id", "fabric-loader-0.19.5-1.21.4"},
                            {"mainClass", kLoaderMain},
                            {"arguments", {{"game", dori_core::Json::array()}, {"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}}},
                            {"libraries", dori_core::Json::array()}};
  dori_core::Json legacy = {{"id", kLegacy},
                            {"type", "release"},
                            {"mainClass", "net.minecraft.client.main.Main"},
                            {"minecraftArguments", "--username ${auth_player_name} --version ${version_name} "
                                                   "--gameDir ${game_directory} --accessToken ${auth_access_token}"}};
  dori_core::Json legacy_loader = {{"id", "fabric-loader-0.20.1-1.8.9"}, {"mainClass", kLoaderMain}};
  dori_core::Json legacy_libraries = dori_core::Json::array();

  // Serves `body` at `route`; gives the download object that names it.
  dori_core::Json file(const std::string& route, const std::string& body, const std::string& path) {
    server_.route("GET", route, Reply::text(body));
    dori_core::Json out = {{"sha1", dori_core::download::sha1_hex(body)}, {"size", body.size()},
                           {"url", server_.url(route)}};
    if (!path.empty()) out["path"] = path;
    return out;
  }

 private:
  FixtureServer& server_;
  dori_core::endpoints::Endpoints saved_;
  bool catalogue_ = false;
};

}  // namespace dori::testsupport
