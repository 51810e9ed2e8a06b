// The sandboxed game launch, with a fake `java` run in the real sandbox
// where this machine allows it.

#include "dori/sandbox/launch.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "dori/sandbox/backend/bwrap.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "data_folder.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using modrinth_sandbox::LaunchSettings;
namespace bwrap = modrinth_sandbox::backend::bwrap;

// What the fake game does is chosen by SCENARIO; it reports into files in
// its profile folder, its working folder.
constexpr const char* kFakeJava = R"(#!/bin/bash
report="$PWD/report.txt"
check() { if eval "$2" 2>/dev/null; then echo "$1=yes" >> "$report"; else echo "$1=no" >> "$report"; fi; }
case "$SCENARIO" in
  probe)
    : > "$report"
    check profile 'echo made > "$PWD/saves/made-by-game"'
    check ssh '[ -e "$REAL_HOME/.ssh" ]'
    check home '[ -e "$REAL_HOME/notes.txt" ]'
    check instance 'echo "{}" >> "$PWD/instance.json"'
    check instance-move 'mv "$PWD/instance.json" "$PWD/moved.json"'
    check loader-pin 'echo 0.1 > "$PWD/fabric-loader.txt"'
    check config 'echo x > "$DATA/config/evil.json"'
    check gamedata 'echo x > "$DATA/gamedata/assets/skins/evil.png"'
    check temp 'echo x > "$TMPDIR/scratch"'
    echo "tmpdir=$TMPDIR" >> "$report"
    check net 'exec 3<>"/dev/tcp/127.0.0.1/$PORT" && read -r line <&3 && [ "$line" = hello ]'
    echo "inside=$INSIDE_MODRINTH_SANDBOX" >> "$report"
    ;;
  exit) exit "$CODE" ;;
  signal) kill "-$SIGNAL" $$ ;;
  stop)
    trap 'echo stopped > "$PWD/stopped"; exit 42' TERM
    echo ready > "$PWD/ready"
    while :; do sleep 0.05; done
    ;;
esac
)";

class SandboxedGame : public ::testing::Test, protected sandbox_test::DataFolder {
 protected:
  LaunchSettings settings;

  void SetUp() override {
    write_file(h / ".ssh/id_rsa", "secret");
    write_file(h / "notes.txt", "private");
    write_file(java / "bin/java", kFakeJava);
    fs::permissions(java / "bin/java", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    write_file(profile / "instance.json", "{\"sandbox\":true}");
    write_file(profile / "fabric-loader.txt", "0.16.0");
    for (const auto& dir : {profile / "saves", profile / "natives", data / "config", data / "gamedata/assets",
                            profile / "sandbox-home/dori"})
      fs::create_directories(dir);
    settings.java_home = java;
    settings.classpath = {data / "gamedata/libraries/a.jar"};
    settings.natives_dir = profile / "natives";
    settings.assets_dir = data / "gamedata/assets";
    settings.main_class = "net.Main";
    settings.game_args = {"--assetsDir", settings.assets_dir.string()};
    settings.sandbox_home = profile / "sandbox-home";
    settings.env = {{"REAL_HOME", h.string()}, {"DATA", data.string()}};
    settings.write_protected = {data / "config", data / "gamedata"};
    settings.read_only_files = {profile / "instance.json", profile / "fabric-loader.txt"};
  }

  // Why the sandbox cannot run here, printed for the skip; nothing when it can.
  static std::optional<std::string> no_sandbox() {
    auto probed = bwrap::probe();
    if (probed) return std::nullopt;
    const std::string why = "no sandbox on this machine: " + probed.error().full();
    std::fprintf(stderr, "%s\n", why.c_str());
    return why;
  }

  dori::Result<int> run(const std::string& scenario, std::map<std::string, std::string> env = {}) {
    settings.env["SCENARIO"] = scenario;
    for (auto& [k, v] : env) settings.env[k] = v;
    return modrinth_sandbox::launch(settings, profile);
  }

  std::map<std::string, std::string> report() {
    std::map<std::string, std::string> out;
    std::istringstream in(read_file(profile / "report.txt"));
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  }
};

TEST_F(SandboxedGame, SeesAndChangesOnlyWhatItMay) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  dori::testsupport::RawServer server([](auto& session) { session.write("hello\n"); });
  testing::internal::CaptureStderr();
  auto code = run("probe", {{"PORT", std::to_string(server.port())}});
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(code) << code.error().full();
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(err, "[Dori sandbox] The game runs in the sandbox: it can only change files in its profile folder\n");

  const std::map<std::string, std::string> want = {
      {"profile", "yes"}, {"ssh", "no"},      {"home", "no"},     {"instance", "no"}, {"instance-move", "no"},
      {"loader-pin", "no"}, {"config", "no"}, {"gamedata", "no"}, {"temp", "yes"},    {"net", "yes"},
      {"inside", "1"}};
  auto got = report();
  const fs::path temp = got["tmpdir"];
  got.erase("tmpdir");
  EXPECT_EQ(got, want);
  // The private temporary folder goes with the game.
  EXPECT_TRUE(temp.filename().string().starts_with("modrinth-sandbox-")) << temp;
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(read_file(profile / "saves/made-by-game"), "made\n");
  EXPECT_EQ(read_file(profile / "instance.json"), "{\"sandbox\":true}");
  EXPECT_EQ(read_file(profile / "fabric-loader.txt"), "0.16.0");
  EXPECT_FALSE(fs::exists(data / "config/evil.json"));
  EXPECT_FALSE(fs::exists(data / "gamedata/assets/skins/evil.png"));
}

TEST_F(SandboxedGame, ExitCodeOrSignalComesBack) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  struct Case {
    std::map<std::string, std::string> env;
    int want;
  };
  const std::vector<Case> cases = {
      {{{"SCENARIO", "exit"}, {"CODE", "0"}}, 0},
      {{{"SCENARIO", "exit"}, {"CODE", "3"}}, 3},
      {{{"SCENARIO", "exit"}, {"CODE", "255"}}, 255},
      // A signal gives 1, whatever its number (not 128 + n).
      {{{"SCENARIO", "signal"}, {"SIGNAL", "KILL"}}, 1},
      {{{"SCENARIO", "signal"}, {"SIGNAL", "TERM"}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.begin()->second + " " + std::prev(c.env.end())->second);
    testing::internal::CaptureStderr();
    auto code = run(c.env.at("SCENARIO"), c.env);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(code) << code.error().full();
    EXPECT_EQ(*code, c.want);
  }
}

TEST_F(SandboxedGame, StopsCleanlyOnSigterm) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  std::optional<dori::Result<int>> code;
  testing::internal::CaptureStderr();
  std::thread game([&] { code = run("stop"); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(profile / "ready") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(profile / "ready"));
  // The stop signal reaches the launching thread, which passes it on.
  ::pthread_kill(game.native_handle(), SIGTERM);
  game.join();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(code && *code) << (code ? code->error().full() : "no result");
  EXPECT_EQ(**code, 42);
  EXPECT_EQ(read_file(profile / "stopped"), "stopped\n");
}

TEST_F(SandboxedGame, FailsClosedWithoutBubblewrap) {
  TempDir bin;
  {
    ScopedEnv path("PATH", bin.path().string());
    auto code = run("exit");
    ASSERT_FALSE(code);
    EXPECT_EQ(code.error().full(), "creating the sandbox: bubblewrap (bwrap) is not installed");
  }
  // A bwrap that cannot make its namespaces here.
  write_file(bin / "bwrap", "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n");
  fs::permissions(bin / "bwrap", fs::perms::owner_all);
  ScopedEnv path("PATH", bin.path().string());
  auto code = run("exit");
  ASSERT_FALSE(code);
  EXPECT_EQ(code.error().full(), "creating the sandbox: this system does not allow unprivileged user namespaces");
}

TEST_F(SandboxedGame, FailuresBeforeTheGameStarts) {
  // A backend whose bwrap is never reached: these fail before any start.
  bwrap::BwrapEnv backend({"/nonexistent/bwrap", "/nonexistent/helper"});
  struct Case {
    std::function<void(LaunchSettings&, fs::path&)> change;
    std::string want;
  };
  const std::vector<Case> cases = {
      {[](LaunchSettings&, fs::path& dir) { dir /= "missing"; },
       "preparing the sandbox: Instance path could not be canonicalized"},
      {[](LaunchSettings& s, fs::path&) { s.classpath.emplace_back("/a:b.jar"); },
       "preparing the sandbox: path segment contains separator `:`"},
      {[this](LaunchSettings& s, fs::path&) { s.java_home = h / "no-java"; },
       "starting Java in the sandbox: executable file " + (h / "no-java/bin/java").string() +
           " doesn't exist: No such file or directory"},
      {[](LaunchSettings& s, fs::path&) { s.game_args.push_back(std::string("a\0b", 3)); },
       "starting Java in the sandbox: spawning child: sandbox path contained a null byte: nul byte found in "
       "provided data at position: 1"},
      {[](LaunchSettings& s, fs::path&) { s.env["BAD"] = std::string("a\0b", 3); },
       "starting Java in the sandbox: spawning child: nul byte found in provided data at position: 5"},
  };
  for (const auto& c : cases) {
    LaunchSettings s = settings;
    fs::path dir = profile;
    c.change(s, dir);
    SCOPED_TRACE(c.want);
    testing::internal::CaptureStderr();
    auto code = modrinth_sandbox::launch_on(backend, s, dir);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no notice without a started game";
    ASSERT_FALSE(code);
    EXPECT_EQ(code.error().full(), c.want);
  }
}

}  // namespace
