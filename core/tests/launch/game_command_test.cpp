/*
 * Pins down the arguments, log lines and file edits that build_command produces for a prepared
 * launch. The fixture supplies the environment, profile, session, settings, options and prepared
 * files, and replaces the machine's memory size and processor count with fixed values. A test
 * changes some of these inputs, picks a game version with use_version, and calls build() for the
 * whole result or args() for the arguments alone. Two golden tests compare the complete argument
 * list, while the others look at one group of arguments. Inputs persist between the cases of a
 * loop, so a case has to set again whatever an earlier one changed.
 */
#include "dori/core/launch/game_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/memory.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_core::launch;
using dori_core::Json;
using dori_core::instance::Instance;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempHome;
using dori::testsupport::write_fake_java;
using dori::testsupport::write_file;
using Args = std::vector<std::string>;

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
constexpr const char* kKnot = "net.fabricmc.loader.impl.launch.knot.KnotClient";
constexpr const char* kUuid = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
constexpr const char* kLaunchId = "5b0e7c1a-3f2d-4e8b-9a61-7d2c4f8e1b09";

// The memory source is a bare function without arguments, so the value it reports lives out here.
// Tests may change it before build(), and SetUp puts 16 GiB back.
std::uint64_t g_installed_bytes = 16 * kGiB;
std::uint64_t fake_installed() { return g_installed_bytes; }
// A fixed count keeps the core count of the test machine out of the expected arguments.
long fake_processors() { return 8; }

// The rules give both outcomes: on Linux the linux option passes while the osx, windows and x86
// ones drop out, and the demo and quick play arguments depend on features of the launch. Values
// occur both as a single string and as an array, because the format allows either.
const Json kModernVersion = Json::parse(R"({
  "id": "1.21.4",
  "type": "release",
  "assetIndex": {"id": "19"},
  "mainClass": "net.minecraft.client.main.Main",
  "arguments": {
    "game": [
      "--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
      "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
      "--accessToken", "${auth_access_token}", "--clientId", "${clientid}", "--xuid", "${auth_xuid}",
      "--userType", "${user_type}", "--versionType", "${version_type}",
      {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"},
      {"rules": [{"action": "allow", "features": {"is_quick_play_multiplayer": true}}],
       "value": ["--quickPlayMultiplayer", "${quickPlayMultiplayer}"]}
    ],
    "jvm": [
      {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
      {"rules": [{"action": "allow", "os": {"name": "windows"}}], "value": "-XX:HeapDumpPath=heapdump.hprof"},
      {"rules": [{"action": "allow", "os": {"name": "linux"}}], "value": "-Dlinux.only=true"},
      {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
      "-Djava.library.path=${natives_directory}",
      "-Dminecraft.launcher.brand=${launcher_name}",
      "-Dminecraft.launcher.version=${launcher_version}",
      "-cp", "${classpath}"
    ]
  }
})");

// The older format keeps all game arguments in one string that is split at spaces. The two spaces
// after ${auth_player_name} check that no empty argument appears between them. There is no "type"
// and no "assetIndex" here: OldVersionGolden expects "release" for the first and an empty argument
// for the second.
const Json kOldVersion = Json::parse(R"({
  "id": "1.8.9",
  "mainClass": "net.minecraft.client.main.Main",
  "minecraftArguments": "--username ${auth_player_name}  --version ${version_name} --gameDir ${game_directory} )"
                                     R"(--assetsDir ${assets_root} --assetIndex ${assets_index_name} --uuid ${auth_uuid} )"
                                     R"(--accessToken ${auth_access_token} --userProperties ${user_properties} )"
                                     R"(--userType ${user_type} --versionType ${version_type}"
})");

// The FabricMcEmu value begins and ends with a space, so the golden list proves that array
// elements are passed on whole, neither split nor trimmed.
const Json kFabricProfile = Json::parse(R"({
  "id": "fabric-loader-0.19.5-1.21.4",
  "mainClass": "net.fabricmc.loader.impl.launch.knot.KnotClient",
  "arguments": {"jvm": ["-DFabricMcEmu= net.minecraft.client.main.Main "], "game": ["--loaderFlag"]}
})");

class GameCommandTest : public testing::Test {
 protected:
  // Both sources are replaced before anything is built, and the earlier ones are kept for
  // TearDown. The byte count needs its own reset because it is a global that some tests change.
  void SetUp() override {
    previous_memory_ = set_installed_memory_source(&fake_installed);
    previous_processors_ = dori_core::memory::set_processor_count_source(&fake_processors);
    g_installed_bytes = 16 * kGiB;
    env_.launcher_version = "3.4.0";
    env_.data_dir = home_.data_dir();
    env_.game_data_dir = home_.path() / "games";
    profile_.id = "p1";
    profile_.name = "Survival";
    use_version("1.21.4", kModernVersion, 17);
  }
  // The sources outlive the fixture, so leaving the fakes installed would change the memory and
  // processor count that later tests in the same process see.
  void TearDown() override {
    set_installed_memory_source(previous_memory_);
    dori_core::memory::set_processor_count_source(previous_processors_);
  }

  // A prepared 1.21.4-style launch on a fake Java of `major` in {home}/rt.
  void use_version(const char* mc, const Json& version_json, int major) {
    prepared_.libraries = {Library{lib("a.jar"), "", std::nullopt, -1}, Library{lib("b.jar"), "", std::nullopt, -1}};
    prepared_.client_jar = games() + "/gamedata/versions/" + mc + "/client.jar";
    prepared_.natives_dir = profile_dir() + "/natives";
    prepared_.java = {write_fake_java(home_.path() / "rt" / "bin", home_.path() / "java-args.txt", 0, major),
                      static_cast<std::uint32_t>(major), true};
    prepared_.launch_id = kLaunchId;
    prepared_.version_json = version_json;
    // This overwrites the loader profile with one that holds just a main class. A test that wants
    // another one must assign it after use_version, as ModernVersionGolden does.
    prepared_.loader_profile = Json{{"mainClass", kKnot}};
    // The launch rules come from mc and the argument templates from version_json, and the two need
    // not match: ServerJoin pairs 1.9.4 with the modern JSON. The lookup result is unwrapped
    // without a check, so mc has to be a version that SupportedVersion knows.
    prepared_.support = SupportedVersion::lookup(mc).value();
  }

  dori::Result<GameCommand> build() {
    return build_command(env_, profile_, "p1", session_, settings_, options_, prepared_);
  }
  // A failed build is recorded as a test failure and yields an empty list. Without that record, a
  // check that some argument is absent would pass on the empty list.
  Args args() {
    auto command = build();
    EXPECT_TRUE(command.ok()) << command.error().full();
    return command ? command->args : Args{};
  }

  std::string data() const { return env_.data_dir.string(); }
  std::string games() const { return env_.game_data_dir.string(); }
  std::string profile_dir() const { return data() + "/instances/p1"; }
  std::string lib(const char* name) const { return games() + "/gamedata/libraries/" + name; }
  // Libraries keep their order and the client jar comes last, joined with the colon that Java uses
  // as path separator on Linux and macOS.
  std::string classpath() const {
    return lib("a.jar") + ":" + lib("b.jar") + ":" + prepared_.client_jar.string();
  }

  // Declared first so that it is destroyed last, after the members whose paths point into it.
  TempHome home_;
  // Capturing starts at construction and so includes SetUp. Tests that compare the full list of
  // lines rely on SetUp logging nothing.
  LogCapture log_;
  dori_core::Env env_;
  Instance profile_;
  GameSession session_{kUuid, "Steve", "mc-token"};
  dori_core::settings::Settings settings_;
  LaunchOptions options_;
  Prepared prepared_;
  InstalledMemoryFn previous_memory_ = nullptr;
  dori_core::memory::ProcessorCountFn previous_processors_ = nullptr;
};

bool contains(const Args& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

// The arguments after `arg`, up to `count` of them; none when it is missing.
Args after(const Args& args, const std::string& arg, std::size_t count) {
  auto at = std::find(args.begin(), args.end(), arg);
  if (at == args.end()) return {};
  // The difference is the number of arguments behind the match, so a larger count is cut down: for
  // {"--server", "h"} and a count of 3 it is 1, and the result is {"h"}. A match in last place
  // gives an empty list, just like a missing one.
  const auto n = std::min(static_cast<std::ptrdiff_t>(count), args.end() - at - 1);
  return Args(at + 1, at + 1 + n);
}

// Fills inputs from every source at once to fix their order: memory and collector options, the
// launcher's properties, then the flags of the profile, the version, the log configuration, the
// loader and the launch options. Java lets the last of several equal flags win, so moving a group
// can change which setting takes effect.
TEST_F(GameCommandTest, ModernVersionGolden) {
  use_version("1.21.4", kModernVersion, 21);
  // A JDK keeps its default class data archive at this place beside bin. An empty file is enough
  // for the shared archive options expected below, whose file name carries the Java major, 21.
  write_file(home_.path() / "rt" / "lib" / "server" / "classes.jsa", "");
  prepared_.loader_profile = kFabricProfile;
  // With dev set, -Ddori.home is expected in the list. OldVersionGolden leaves dev alone and
  // expects no such property.
  env_.dev = true;
  profile_.extra_jvm_args = "-Dprofile.flag=1";
  options_.server = "play.example.net:25570";
  options_.ai_window = 0;
  options_.ai_port = 25599;
  options_.ai_token = "secret-token";
  options_.jvm_args = {"-Dextra.jvm=1"};
  options_.game_args = {"--extraGame"};
  prepared_.log_config_option = "-Dlog4j.configurationFile=" + games() + "/gamedata/assets/log_configs/client-1.12.xml";

  auto command = build();
  ASSERT_TRUE(command.ok()) << command.error().full();
  // The account property is kUuid without its hyphens. The placeholders for clientid and xuid turn
  // into empty arguments that must stay in place, or each following option name would be read as
  // the value of the one before. The 1365 MB floor equals a third of 4096, rounded down.
  const Args expected = {
      "-Xmx4096m", "-Xms1365m", "-XX:MetaspaceSize=192m", "-XX:+UseZGC", "-XX:+ZGenerational",
      "-XX:SoftMaxHeapSize=1280m", "-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow",
      "-XX:ReservedCodeCacheSize=512m", "-XX:+UseNUMA",
      "-XX:SharedArchiveFile=" + profile_dir() + "/dori-cds-21.jsa", "-XX:+AutoCreateSharedArchive",
      "-Xlog:cds=off", "-Xlog:cds+dynamic=off",
      "-Djava.net.preferIPv4Addresses=true",
      "-Dlog4j2.formatMsgNoLookups=true",
      "-Dfabric.noGui=true",
      "-Ddori.account=0a1b2c3d4e5f60718293a4b5c6d7e8f9",
      "-Ddori.aiApi=25599", "-Ddori.aiToken=secret-token",
      "-Ddori.home=" + data(),
      "-Dprofile.flag=1",
      "-Dlinux.only=true",
      "-Djava.library.path=" + profile_dir() + "/natives",
      "-Dminecraft.launcher.brand=dado-divovu-launcher",
      "-Dminecraft.launcher.version=3.4.0",
      "-Dlog4j.configurationFile=" + games() + "/gamedata/assets/log_configs/client-1.12.xml",
      "-DFabricMcEmu= net.minecraft.client.main.Main ",
      "-Dextra.jvm=1",
      "-cp", classpath(),
      kKnot,
      "--username", "Steve", "--version", "1.21.4", "--gameDir", profile_dir(),
      "--assetsDir", games() + "/gamedata/assets", "--assetIndex", "19", "--uuid", kUuid,
      "--accessToken", "mc-token", "--clientId", "", "--xuid", "", "--userType", "msa", "--versionType", "release",
      "--quickPlayMultiplayer", "play.example.net:25570",
      "--loaderFlag",
      "--extraGame",
  };
  EXPECT_EQ(command->args, expected);
  EXPECT_EQ(command->program, prepared_.java.path);
  EXPECT_EQ(command->reserve, dori_core::memory::ReserveStatus::NotNeededWithZgc);
  EXPECT_EQ(command->game_dir, fs::path(profile_dir()));
  EXPECT_EQ(command->log_file, fs::path(profile_dir() + "/logs/launcher_" + kLaunchId + ".log"));
  EXPECT_EQ(command->launch_id, kLaunchId);
  EXPECT_TRUE(command->env.empty());
  EXPECT_FALSE(command->sandbox);
  EXPECT_TRUE(log_.has("[INFO] Heap floor 1365 MB: Not needed with ZGC"));
  EXPECT_TRUE(log_.has("[INFO] Launching Survival with 4.0 GB, ZGC (low-pause) (Room to spare on this 16 GB PC; "
                       "ZGC: smoother frames, enough free memory for it)"));
}

TEST_F(GameCommandTest, OldVersionGolden) {
  g_installed_bytes = 8 * kGiB;
  use_version("1.8.9", kOldVersion, 8);
  // Bounds set on the profile go to -Xms and -Xmx unchanged, and the log line then names the
  // manual setting as the reason instead of a recommendation.
  profile_.ram_min_mb = 1024;
  profile_.ram_max_mb = 3072;
  options_.server = "mc.example.org:25570";
  options_.ai_window = 1;
  options_.ai_port = 4711;
  options_.ai_token = "t";
  settings_.mac_present_log = true;

  auto command = build();
  ASSERT_TRUE(command.ok()) << command.error().full();
  // The main class is the loader's kKnot, not the one in the version JSON. This JSON has no quick
  // play entry, so the server is joined through --server and --port, placed after the version's
  // own arguments.
  const Args expected = {
      "-Xmx3072m", "-Xms1024m", "-XX:MetaspaceSize=192m",
      "-XX:+UseG1GC", "-XX:MaxGCPauseMillis=15", "-XX:+UnlockExperimentalVMOptions", "-XX:G1NewSizePercent=20",
      "-XX:G1MaxNewSizePercent=50", "-XX:G1ReservePercent=20", "-XX:G1HeapRegionSize=8M",
      "-XX:G1MixedGCCountTarget=4", "-XX:InitiatingHeapOccupancyPercent=15", "-XX:G1RSetUpdatingPauseTimePercent=5",
      "-XX:+ParallelRefProcEnabled", "-XX:MinHeapFreeRatio=10", "-XX:MaxHeapFreeRatio=30",
      "-XX:+ExplicitGCInvokesConcurrent", "-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow",
      "-Djava.net.preferIPv4Addresses=true",
      "-Dlog4j2.formatMsgNoLookups=true",
      "-Dfabric.noGui=true",
      "-Ddori.account=0a1b2c3d4e5f60718293a4b5c6d7e8f9",
      "-Ddori.aiApi=4711", "-Ddori.aiToken=t",
      "-Djava.library.path=" + profile_dir() + "/natives",
      "-Dminecraft.launcher.brand=dado-divovu-launcher",
      "-Dminecraft.launcher.version=3.4.0",
      "-Ddori.hiddenWindow=true",
      "-Ddori.macPresentStats=true", "-Ddori.macPresentArm=baseline",
      "-cp", classpath(),
      kKnot,
      "--username", "Steve", "--version", "1.8.9", "--gameDir", profile_dir(),
      "--assetsDir", games() + "/gamedata/assets", "--assetIndex", "", "--uuid", kUuid,
      "--accessToken", "mc-token", "--userProperties", "{}", "--userType", "msa", "--versionType", "release",
      "--server", "mc.example.org", "--port", "25570",
  };
  EXPECT_EQ(command->args, expected);
  EXPECT_EQ(command->reserve, dori_core::memory::ReserveStatus::TooLittleRam);
  EXPECT_TRUE(command->env.empty());
  // Comparing the whole list also fixes the order: the memory and launch lines are written before
  // options.txt is edited.
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{
                              "[INFO] Heap floor 1024 MB: Off on PCs with less than 12 GB of RAM",
                              "[INFO] Launching Survival with 3.0 GB, G1 (Set manually for this profile)",
                              "[INFO] New profile: unlimited FPS and VSync off as starting video settings",
                          }));
  // The launch-time options edits ran, the legacy ones included.
  EXPECT_EQ(read_file(profile_dir() + "/options.txt"),
            "maxFps:260\nenableVsync:false\nrenderClouds:fast\nentityShadows:false\nuseNativeTransport:false\n");
}

TEST_F(GameCommandTest, ServerJoin) {
  struct Case {
    const char* mc;
    const Json* version;
    const char* server;
    Args join;  // what follows "--server"
    bool quick_play;
  };
  // The address is split at its colon when there is exactly one with text before it. "a:b:25570"
  // and ":25570" stay whole as the host and get Minecraft's default port, 25565. Spaces are not
  // trimmed, so " host:1 " gives " host" and "1 ", yet an address of nothing but blanks means no
  // join at all.
  const std::vector<Case> cases = {
      {"1.8.9", &kOldVersion, "mc.example.org:25570", {"mc.example.org", "--port", "25570"}, false},
      {"1.8.9", &kOldVersion, "mc.example.org", {"mc.example.org", "--port", "25565"}, false},
      {"1.8.9", &kOldVersion, "a:b:25570", {"a:b:25570", "--port", "25565"}, false},
      {"1.8.9", &kOldVersion, ":25570", {":25570", "--port", "25565"}, false},
      {"1.8.9", &kOldVersion, "   ", {}, false},
      // A legacy version with the modern form joins both ways.
      {"1.9.4", &kModernVersion, " host:1 ", {" host", "--port", "1 "}, true},
      {"1.21.4", &kModernVersion, "host:1", {}, true},
      {"1.21.4", &kModernVersion, " \t ", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mc) + " [" + c.server + "]");
    use_version(c.mc, *c.version, 17);
    options_.server = c.server;
    const Args got = args();
    // Three arguments cover the host, "--port" and the port. An empty expectation means that
    // "--server" itself is absent.
    EXPECT_EQ(after(got, "--server", 3), c.join);
    EXPECT_EQ(contains(got, "--quickPlayMultiplayer"), c.quick_play);
    if (c.quick_play) {
      // Quick play receives the address as one unsplit argument, outer spaces included.
      EXPECT_EQ(after(got, "--quickPlayMultiplayer", 1), Args{c.server});
    }
  }
}

// The sandbox reads JVM options up to "-cp", the classpath after it and the
// main class right after that.
TEST_F(GameCommandTest, ClasspathStandsRightBeforeTheMainClass) {
  struct Case {
    const char* name;
    Json jvm;
    const char* own_classpath;  // the launcher's when null
  };
  const std::vector<Case> cases = {
      {"-classpath amid the options", Json{"-Da=1", "-classpath", "${classpath}", "-Db=2"}, nullptr},
      {"no classpath in the version", Json{"-Da=1", "-Db=2"}, nullptr},
      {"a classpath of the version's own", Json{"-cp", "own.jar", "-Da=1", "-Db=2"}, "own.jar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json version = kModernVersion;
    version["arguments"]["jvm"] = c.jvm;
    use_version("1.21.4", version, 17);
    options_.jvm_args = {"-Dextra=1"};
    const std::string classpath_value = c.own_classpath ? c.own_classpath : classpath();
    const Args got = args();
    // Starting behind -Da=1 skips the launcher's own options, and five places reach exactly to the
    // main class. With -classpath between -Da=1 and -Db=2 in the version, the pair must have moved
    // behind -Dextra=1 and been written as -cp.
    EXPECT_EQ(after(got, "-Da=1", 5), (Args{"-Db=2", "-Dextra=1", "-cp", classpath_value, kKnot}));
    // Both spellings are counted together, since a -classpath left at its old place would be a
    // second classpath.
    EXPECT_EQ(std::count(got.begin(), got.end(), "-cp") + std::count(got.begin(), got.end(), "-classpath"), 1);
  }
}

TEST_F(GameCommandTest, ObsoleteProfileJvmArgsAreLeftOut) {
  // Runs of spaces, a tab and an ideographic space between the pieces.
  profile_.extra_jvm_args = "  -Xmx4G   -XX:+UseConcMarkSweepGC\t-XX:MaxPermSize=256m\xE3\x80\x80-d64 -XX:PermSizeX ";
  const Args got = args();
  // The account property is the launcher's last one in this setup, so the profile's arguments
  // start right behind it. -XX:PermSizeX survives although it begins with the name of the removed
  // PermSize flag, so a shared beginning alone does not get an argument dropped.
  EXPECT_EQ(after(got, "-Ddori.account=0a1b2c3d4e5f60718293a4b5c6d7e8f9", 2), (Args{"-Xmx4G", "-XX:PermSizeX"}));
  EXPECT_EQ(log_.count("[INFO] Left out JVM argument"), 3u);
  for (const char* flag : {"-XX:+UseConcMarkSweepGC", "-XX:MaxPermSize=256m", "-d64"}) {
    EXPECT_FALSE(contains(got, flag));
    EXPECT_TRUE(log_.has(std::string("[INFO] Left out JVM argument ") + flag + " - this Java no longer has it"));
  }
}

TEST_F(GameCommandTest, AiAndWaitingGameProperties) {
  struct Case {
    std::uint8_t ai_window;
    bool parked;
    bool ai_api;
    bool hidden;
  };
  // Values 0 and 1 of ai_window both open the API, and 1 also hides the window, while 2 does
  // neither. Being parked overrides this: 1 with parked set loses the API and the hidden window.
  const std::vector<Case> cases = {
      {0, false, true, false}, {1, false, true, true}, {2, false, false, false},
      {1, true, false, false}, {2, true, false, false},
  };
  const std::string park = "-Ddori.parkSignal=" + profile_dir() + "/logs/park_" + kLaunchId + ".signal";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ai_window) + (c.parked ? " parked" : ""));
    options_.ai_window = c.ai_window;
    options_.parked = c.parked;
    // Port and token are set in every case, so missing API properties can only come from ai_window
    // or parked.
    options_.ai_port = 25599;
    options_.ai_token = "tok";
    const Args got = args();
    EXPECT_EQ(contains(got, "-Ddori.aiApi=25599"), c.ai_api);
    EXPECT_EQ(contains(got, "-Ddori.aiToken=tok"), c.ai_api);
    EXPECT_EQ(contains(got, "-Ddori.hiddenWindow=true"), c.hidden);
    // The signal path contains the launch id, and the parked property has to follow it directly.
    // When the game is not parked, after() finds no signal property and returns an empty list.
    EXPECT_EQ(after(got, park, 1), c.parked ? Args{"-Ddori.parked=true"} : Args{});
  }
}

TEST_F(GameCommandTest, VulkanPropertiesOnlyWhenTheClientJarSupportsTheChoice) {
  env_.resources_dir = home_.path() / "resources";
  use_version("1.21.11", kModernVersion, 21);
  ASSERT_TRUE(set_renderer(env_.data_dir, "p1", "vulkan"));
  // The stored choice alone is not enough: the resources hold no marker file for 1.21.11 yet.
  EXPECT_FALSE(contains(args(), "-Ddori.vulkan=true"));

  write_file(env_.resources_dir / "gamejars" / "1.21.11.vulkan", "");
  EXPECT_EQ(after(args(), "-Ddori.vulkan=true", 1), Args{"-Dorg.lwjgl.system.stackSize=512"});
  // The marker file is still there, so the property now disappears because of the stored choice
  // alone.
  ASSERT_TRUE(set_renderer(env_.data_dir, "p1", "opengl"));
  EXPECT_FALSE(contains(args(), "-Ddori.vulkan=true"));
}

TEST_F(GameCommandTest, PresentationPropertiesNeverSetEnvironment) {
  struct Case {
    const char* mc;
    bool log;
    bool boost;
    const char* options;  // options.txt, when not null
    const char* arm;      // nothing when null
  };
  // The plain async-submit arm needs the log, the boost and a vulkan line in options.txt on 26.2.
  // On 1.21.4 the same line still counts as OpenGL, as does a missing file on 1.21.11. Without the
  // boost the arm is baseline, and without the log no property is set even when the boost is on.
  const std::vector<Case> cases = {
      {"1.21.4", true, true, nullptr, "async-submit-ignored-opengl"},
      {"1.21.4", true, true, "preferredGraphicsBackend:\"vulkan\"", "async-submit-ignored-opengl"},
      {"1.21.4", true, false, nullptr, "baseline"},
      {"26.2", true, true, "preferredGraphicsBackend:\"vulkan\"", "async-submit"},
      {"26.2", true, true, "preferredGraphicsBackend:\"opengl\"", "async-submit-ignored-opengl"},
      {"1.21.11", true, true, nullptr, "async-submit-ignored-opengl"},
      {"26.2", false, true, "preferredGraphicsBackend:\"vulkan\"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mc) + (c.log ? " log" : "") + (c.boost ? " boost" : ""));
    use_version(c.mc, kModernVersion, 17);
    settings_.mac_present_log = c.log;
    settings_.mac_present_boost = c.boost;
    // build() may itself create options.txt through the first-run settings, and an earlier case
    // may have written one. Either would leak into a case that expects no file.
    fs::remove(profile_dir() + "/options.txt");
    if (c.options) write_file(profile_dir() + "/options.txt", c.options);
    auto command = build();
    ASSERT_TRUE(command.ok()) << command.error().full();
    EXPECT_TRUE(command->env.empty());
    const Args& got = command->args;
    if (c.arm) {
      // Expecting "-cp" next shows that no further property follows the arm.
      const Args expected = {std::string("-Ddori.macPresentArm=") + c.arm, "-cp"};
      EXPECT_EQ(after(got, "-Ddori.macPresentStats=true", 2), expected);
    } else {
      EXPECT_FALSE(contains(got, "-Ddori.macPresentStats=true"));
    }
  }
}

TEST_F(GameCommandTest, SandboxFollowsTheStoredProfile) {
  struct Case {
    const char* stored;  // extra key of the stored copy; no stored copy when null
    Json given;
    bool sandbox;
  };
  // When a stored copy exists, it decides even against the given profile: a stored false beats a
  // given true, and the string "true" does not count as true. The given profile matters only in
  // the cases without a stored copy.
  const std::vector<Case> cases = {
      {R"("sandbox": true)", Json::object(), true},
      {R"("sandbox": false)", Json{{"sandbox", true}}, false},
      {R"("sandbox": "true")", Json{{"sandbox", true}}, false},
      {nullptr, Json{{"sandbox", true}}, true},
      {nullptr, Json::object(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no stored copy");
    // Clearing the whole tree keeps the instance.json of an earlier case from deciding the cases
    // that have none.
    fs::remove_all(env_.data_dir / "instances");
    if (c.stored) {
      write_file(profile_dir() + "/instance.json",
                 std::string(R"({"id": "p1", "name": "Survival", "mcVersion": "1.21.4", )") + c.stored + "}");
    }
    profile_.extra = c.given;
    auto command = build();
    ASSERT_TRUE(command.ok()) << command.error().full();
    EXPECT_EQ(command->sandbox, c.sandbox);
  }
}

TEST_F(GameCommandTest, LoaderProfileWithoutMainClassDoesNothing) {
  for (const Json& loader : {Json::array(), Json{{"id", "x"}}, Json{{"mainClass", 5}}}) {
    SCOPED_TRACE(loader.dump());
    prepared_.loader_profile = loader;
    auto command = build();
    ASSERT_FALSE(command.ok());
    EXPECT_EQ(command.error().full(), "loader profile without mainClass");
  }
  // The main class is checked before the memory lines are logged and before any folder is made, so
  // a refused launch leaves nothing behind.
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_FALSE(fs::exists(env_.data_dir));
}

TEST_F(GameCommandTest, ProfileFolderThatCannotBeMadeFails) {
  // A regular file under the folder's name makes creating the profile folder fail.
  write_file(profile_dir(), "not a folder");
  EXPECT_FALSE(build().ok());
  // The memory lines were written before the failure.
  EXPECT_EQ(log_.count("[INFO] Heap floor "), 1u);
}

TEST_F(GameCommandTest, WindowlessJavaBesideJavaExe) {
  const fs::path bin = home_.path() / "jdk" / "bin";
  // The mixed case shows that the name java.exe is recognised regardless of case. On Windows,
  // javaw.exe is the same Java without a console window, and it is used only once it exists in the
  // same folder.
  write_file(bin / "Java.EXE", "");
  prepared_.java.path = bin / "Java.EXE";
  auto without = build();
  ASSERT_TRUE(without.ok());
  EXPECT_EQ(without->program, bin / "Java.EXE");
  write_file(bin / "javaw.exe", "");
  auto with = build();
  ASSERT_TRUE(with.ok());
  EXPECT_EQ(with->program, bin / "javaw.exe");
}

TEST_F(GameCommandTest, UnreadableInstalledMemoryCountsAsEightGigabytes) {
  // One byte short of a mebibyte leaves zero whole megabytes, which is treated as an unknown size.
  // The assumed 8 GB lie below the 12 GB limit for a heap floor, hence TooLittleRam.
  g_installed_bytes = 1024 * 1024 - 1;
  auto command = build();
  ASSERT_TRUE(command.ok());
  EXPECT_EQ(command->reserve, dori_core::memory::ReserveStatus::TooLittleRam);
  EXPECT_TRUE(log_.has("[INFO] Launching Survival with 2.5 GB, G1 (Standard setup)"));
}

}  // namespace
