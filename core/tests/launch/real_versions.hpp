/*
 * Builds two game version documents as JSON and, while doing so, registers the libraries and
 * logging configurations they name with a GameServer, so a test can use a document and have those
 * downloads answered. modern() and legacy() assemble the text, while private helpers turn Maven
 * coordinates, rules and native jar contents into library entries. The game downloads and the base
 * of the asset index are not made here but read from the server's modern JSON at call time, so
 * that has to be filled in first. Native jars pass through a scratch directory on their way to the
 * server.
 */
#pragma once
// Version files shaped like the real ones, written by hand from their
// format, with every file they name served by the GameServer:
// - Mojang's modern form (1.21.4): libraries split per system with rules on
//   os.name and os.arch, an older library with natives per system in
//   classifiers, argument lists with rule objects and features, and a
//   logging entry;
// - the old form (1.8.9): minecraftArguments, LWJGL 2 and JInput natives per
//   system in classifiers, allow/disallow rule pairs, and a logging entry.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/game_server.hpp"
#include "zip_fixture.hpp"

namespace dori::testsupport {

// Holds a borrowed server and a scratch path but no finished document, so calling modern() or
// legacy() again builds the JSON afresh and registers the same paths once more.
class RealVersions {
 public:
  using Json = dori_core::Json;
  // A "rules" list; none when empty.
  using Rules = std::vector<Json>;
  // Natives jars by classifier, each with its members.
  using Natives = std::map<std::string, std::vector<ZipMember>>;

  // The name serves as the last part of the served path, as the "id" of the file entry and as
  // input to log_config_body(), so a test can work out the expected bytes from it.
  static constexpr const char* kModernLogConfig = "client-1.12.xml";
  static constexpr const char* kLegacyLogConfig = "client-1.7.xml";

  // The server is kept by reference and must outlive this object; the scratch directory must be
  // writable by the time a document with natives is built.
  RealVersions(GameServer& game, std::filesystem::path scratch) : game_(game), scratch_(std::move(scratch)) {}

  // Several rules overlap on purpose of shape: natives-linux is allowed on linux whatever the
  // architecture, so on arm64 both it and natives-linux-arm64 pass, and both macOS jars pass on
  // any osx. Rules also spell the ARM architecture two ways, "arm64" and "aarch64", so changing
  // either spelling changes which systems are covered.
  Json modern() {
    return Json{
        {"arguments",
         {{"game",
           {"--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
            "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
            "--accessToken", "${auth_access_token}", "--clientId", "${clientid}", "--xuid", "${auth_xuid}",
            "--userType", "${user_type}", "--versionType", "${version_type}",
            feature_value("is_demo_user", "--demo"),
            feature_value("has_custom_resolution",
                          {"--width", "${resolution_width}", "--height", "${resolution_height}"}),
            feature_value("has_quick_plays_support", {"--quickPlayPath", "${quickPlayPath}"}),
            feature_value("is_quick_play_singleplayer", {"--quickPlaySingleplayer", "${quickPlaySingleplayer}"}),
            feature_value("is_quick_play_multiplayer", {"--quickPlayMultiplayer", "${quickPlayMultiplayer}"}),
            feature_value("is_quick_play_realms", {"--quickPlayRealms", "${quickPlayRealms}"})}},
          {"jvm",
           {Json{{"rules", {allow_on("osx")}}, {"value", {"-XstartOnFirstThread"}}},
            Json{{"rules", {allow_on("windows")}},
                 {"value", "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"}},
            Json{{"rules", {Json{{"action", "allow"}, {"os", {{"arch", "x86"}}}}}}, {"value", "-Xss1M"}},
            "-Djava.library.path=${natives_directory}", "-Djna.tmpdir=${natives_directory}",
            "-Dorg.lwjgl.system.SharedLibraryExtractPath=${natives_directory}",
            "-Dio.netty.native.workdir=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
            "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"}}}},
        {"assetIndex", asset_index("19")},
        {"assets", "19"},
        {"complianceLevel", 1},
        {"downloads", game_.modern["downloads"]},
        {"id", GameServer::kModern},
        {"javaVersion", {{"component", "java-runtime-delta"}, {"majorVersion", 21}}},
        {"libraries",
         {library("com.mojang:blocklist:1.0.10"),
          library("org.lwjgl:lwjgl:3.3.3"),
          library("org.lwjgl:lwjgl:3.3.3:natives-linux", {allow_on("linux")}),
          library("org.lwjgl:lwjgl:3.3.3:natives-linux-arm64", {allow_on("linux", "arm64")}),
          library("org.lwjgl:lwjgl:3.3.3:natives-macos", {allow_on("osx")}),
          library("org.lwjgl:lwjgl:3.3.3:natives-macos-arm64", {allow_on("osx")}),
          library("org.lwjgl:lwjgl:3.3.3:natives-windows", {allow_on("windows")}),
          library("org.lwjgl:lwjgl:3.3.3:natives-windows-x86", {allow_on("windows", "x86")}),
          library("ca.weblite:java-objc-bridge:1.1", {allow_on("osx")}),
          library("com.example:everywhere-but-mac:1.0", {allow(), disallow_on("osx")}),
          library("com.example:everywhere-but-linux:1.0", {allow(), disallow_on("linux")}),
          library("com.example:linux-but-not-arm:1.0", {allow_on("linux"), disallow_on("linux", "aarch64")}),
          // Listed twice, as the files of the LWJGL 3.2 years do: plain, then
          // with its natives and source jars.
          library("com.mojang:text2speech:1.11.3"),
          natives_library("com.mojang:text2speech:1.11.3", {{"linux", "natives-linux"}, {"windows", "natives-windows"}},
                          {{"natives-linux", {manifest(), {"libtext2speech.so", "tts linux"}}},
                           {"natives-windows", {manifest(), {"text2speech.dll", "tts windows"}}},
                           {"sources", {{"com/mojang/text2speech/Narrator.java", "class Narrator {}"}}}},
                          {}, true)}},
        {"logging", logging(kModernLogConfig)},
        {"mainClass", "net.minecraft.client.main.Main"},
        {"minimumLauncherVersion", 21},
        {"releaseTime", "2024-12-03T10:12:57+00:00"},
        {"time", "2024-12-03T10:12:57+00:00"},
        {"type", "release"}};
  }

  // LWJGL appears in two versions with complementary rules: 2.9.4 everywhere but osx, 2.9.2 on osx
  // alone. The 2.9.4 platform entry still carries an osx jar, whose content "lwjgl osx" differs
  // from the "lwjgl old osx" of 2.9.2, so the extracted bytes tell which entry was used.
  Json legacy() {
    // Order matters, because the last matching rule decides: on osx the allow matches first and
    // the disallow then overrides it, while elsewhere only the allow matches.
    const Rules not_on_mac = {allow(), disallow_on("osx")};
    // One classifier serves both word sizes, so 32-bit and 64-bit libraries sit side by side under
    // different names. The twitch entries do it the other way, with "natives-windows-${arch}"
    // choosing between a -32 and a -64 jar.
    const std::vector<ZipMember> lwjgl_linux = {manifest(),
                                                {"liblwjgl.so", "lwjgl 32"},
                                                {"liblwjgl64.so", "lwjgl 64"},
                                                {"libopenal.so", "openal 32"},
                                                {"libopenal64.so", "openal 64"}};
    return Json{
        {"assetIndex", asset_index("1.8")},
        {"assets", "1.8"},
        {"downloads", game_.modern["downloads"]},
        {"id", GameServer::kLegacy},
        {"javaVersion", {{"component", "jre-legacy"}, {"majorVersion", 8}}},
        {"libraries",
         {library("org.apache.logging.log4j:log4j-api:2.0-beta9"),
          library("org.apache.logging.log4j:log4j-core:2.0-beta9"),
          library("io.netty:netty-all:4.0.23.Final"),
          library("net.java.jinput:jinput:2.0.5"),
          library("tv.twitch:twitch:6.5"),
          natives_library("tv.twitch:twitch-platform:6.5",
                          {{"linux", "natives-linux"}, {"osx", "natives-osx"}, {"windows", "natives-windows-${arch}"}},
                          {{"natives-osx", {{"libtwitchsdk.dylib", "twitch osx"}}},
                           {"natives-windows-32", {{"twitchsdk.dll", "twitch 32"}}},
                           {"natives-windows-64", {{"twitchsdk.dll", "twitch 64"}}}},
                          {allow(), disallow_on("linux")}),
          natives_library("tv.twitch:twitch-external-platform:4.5", {{"windows", "natives-windows-${arch}"}},
                          {{"natives-windows-32", {{"avutil-ttv-51.dll", "x"}}},
                           {"natives-windows-64", {{"avutil-ttv-51.dll", "x"}}}},
                          {allow_on("windows")}),
          library("org.lwjgl.lwjgl:lwjgl:2.9.4-nightly-20150209", not_on_mac),
          library("org.lwjgl.lwjgl:lwjgl_util:2.9.4-nightly-20150209", not_on_mac),
          natives_library("org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209",
                          {{"linux", "natives-linux"}, {"osx", "natives-osx"}, {"windows", "natives-windows"}},
                          {{"natives-linux", lwjgl_linux},
                           {"natives-osx", {manifest(), {"liblwjgl.dylib", "lwjgl osx"}}},
                           {"natives-windows", {manifest(), {"lwjgl64.dll", "lwjgl windows"}}}},
                          not_on_mac),
          library("org.lwjgl.lwjgl:lwjgl:2.9.2-nightly-20140822", {allow_on("osx")}),
          natives_library("org.lwjgl.lwjgl:lwjgl-platform:2.9.2-nightly-20140822",
                          {{"linux", "natives-linux"}, {"osx", "natives-osx"}, {"windows", "natives-windows"}},
                          {{"natives-osx", {{"liblwjgl.jnilib", "lwjgl old osx"}}}}, {allow_on("osx")}),
          natives_library("net.java.jinput:jinput-platform:2.0.5",
                          {{"linux", "natives-linux"}, {"osx", "natives-osx"}, {"windows", "natives-windows"}},
                          {{"natives-linux",
                            {manifest(), {"libjinput-linux.so", "jinput 32"}, {"libjinput-linux64.so", "jinput 64"}}},
                           {"natives-osx", {{"libjinput-osx.jnilib", "jinput osx"}}},
                           {"natives-windows", {{"jinput-dx8_64.dll", "jinput windows"}}}},
                          {})}},
        {"logging", logging(kLegacyLogConfig)},
        {"mainClass", "net.minecraft.client.main.Main"},
        {"minecraftArguments",
         "--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} --assetsDir "
         "${assets_root} --assetIndex ${assets_index_name} --uuid ${auth_uuid} --accessToken ${auth_access_token} "
         "--userProperties ${user_properties} --userType ${user_type}"},
        {"minimumLauncherVersion", 14},
        {"releaseTime", "2015-12-03T09:24:39+00:00"},
        {"type", "release"}};
  }

  // The body each logging configuration is served with.
  static std::string log_config_body(const std::string& id) {
    // The id is written into the body so that the two configurations differ in their bytes, and a
    // mix-up between them shows in the content.
    return "<Configuration status=\"WARN\"><!-- " + id + " --><PatternLayout pattern=\"%msg{nolookups}%n\"/>"
           "</Configuration>";
  }

  // group/artifact/version/artifact-version[-classifier].jar
  static std::string maven_path(const std::string& coordinates) {
    // Needs at least group, artifact and version, since the first three parts are read unchecked
    // below. For example, "org.lwjgl:lwjgl:3.3.3:natives-linux" gives
    // "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar".
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
      const std::size_t colon = coordinates.find(':', from);
      // For the last part colon is npos, and the oversized count makes substr take the rest of the
      // string. The push therefore has to come before the break, or the final part would be lost.
      parts.push_back(coordinates.substr(from, colon - from));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
    std::string group = parts[0];
    // Dots become directories in the group only; those in the artifact and version stay, as in
    // "2.0-beta9".
    for (char& c : group) c = c == '.' ? '/' : c;
    std::string path = group + "/" + parts[1] + "/" + parts[2] + "/" + parts[1] + "-" + parts[2];
    if (parts.size() > 3) path += "-" + parts[3];
    return path + ".jar";
  }

 private:
  static Json allow() { return Json{{"action", "allow"}}; }
  // A null arch leaves the key out altogether, which makes the rule cover every architecture of
  // that system.
  static Json os_rule(const char* action, const char* name, const char* arch) {
    Json os = {{"name", name}};
    if (arch != nullptr) os["arch"] = arch;
    return Json{{"action", action}, {"os", os}};
  }
  static Json allow_on(const char* name, const char* arch = nullptr) { return os_rule("allow", name, arch); }
  static Json disallow_on(const char* name, const char* arch = nullptr) { return os_rule("disallow", name, arch); }
  // The value may be a single string, as for "--demo", or a list such as "--width" with its
  // placeholder, so both shapes of a conditional argument occur in the document.
  static Json feature_value(const char* feature, Json value) {
    return Json{{"rules", {Json{{"action", "allow"}, {"features", {{feature, true}}}}}}, {"value", std::move(value)}};
  }
  // Its path lies under META-INF/, the prefix that natives_library() lists as excluded, so a jar
  // holding it shows whether extraction honours the exclusion.
  static ZipMember manifest() { return {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}; }

  Json asset_index(const char* id) const {
    // Works on a copy, so the server's own JSON keeps its id and size; the fields not overwritten
    // below are the same for both documents.
    Json index = game_.modern["assetIndex"];
    index["id"] = id;
    index["totalSize"] = 1;
    return index;
  }

  Json logging(const char* id) {
    Json file = game_.file("/logging/" + std::string(id), log_config_body(id), "");
    file["id"] = id;
    // The ${path} placeholder stays literal here; whoever launches the game has to put the
    // location of the downloaded file in its place.
    return Json{{"client", {{"argument", "-Dlog4j.configurationFile=${path}"}, {"file", file}, {"type", "log4j2-xml"}}}};
  }

  // A library with its artifact, served with the coordinates as its bytes.
  Json library(const std::string& name, const Rules& rules = {}) {
    // The same relative path is used for the address below /libraries/ and for the artifact entry,
    // so the two cannot drift apart. The body is plain text rather than a zip, and differs for
    // each set of coordinates.
    const std::string path = maven_path(name);
    Json entry = {{"downloads", {{"artifact", game_.file("/libraries/" + path, "jar " + name, path)}}}, {"name", name}};
    // Without rules the key is absent rather than an empty list.
    if (!rules.empty()) entry["rules"] = rules;
    return entry;
  }

  // A library with natives per system, each a jar in "classifiers".
  Json natives_library(const std::string& name, const std::map<std::string, std::string>& natives,
                       const Natives& jars, const Rules& rules, bool with_artifact = false) {
    // With an artifact, the entry starts from library() without the rules, which are added at the
    // end. Otherwise "downloads" does not exist yet and is created by the first classifier below.
    Json entry = with_artifact ? library(name) : Json{{"name", name}};
    for (const auto& [classifier, members] : jars) {
      // The classifier becomes the fourth coordinate, so natives-osx of
      // tv.twitch:twitch-platform:6.5 lands at
      // "tv/twitch/twitch-platform/6.5/twitch-platform-6.5-natives-osx.jar".
      const std::string path = maven_path(name + ":" + classifier);
      // Every jar reuses this one file name, so it must be read before the next is written, and
      // two builds must not share a scratch directory at the same time.
      const std::filesystem::path built = scratch_ / "natives.jar";
      write_zip(built, members);
      entry["downloads"]["classifiers"][classifier] = game_.file("/libraries/" + path, read_file(built), path);
      std::filesystem::remove(built);
    }
    // Maps a system to a classifier and is not checked against the jars: the 2.9.2 platform entry
    // names linux and windows but has only an osx jar, and its rules keep it to osx. In the other
    // direction, the "sources" jar is named by no system.
    entry["natives"] = natives;
    // The twitch entries go without "extract", so documents contain natives both with and without
    // an exclusion list; the twitch jars hold no META-INF member.
    if (!name.starts_with("tv.twitch")) entry["extract"] = {{"exclude", {"META-INF/"}}};
    if (!rules.empty()) entry["rules"] = rules;
    return entry;
  }

  GameServer& game_;
  std::filesystem::path scratch_;
};

}  // namespace dori::testsupport
