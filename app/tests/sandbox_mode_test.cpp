// The game wrapper mode through the launcher program: `--dori-sandbox`.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/sandbox/backend/bwrap.hpp"
#include "dori/system/game/start.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;

constexpr const char* kTurnOff = "[Dori sandbox] Turn Sandbox off in this profile's settings to play without it.\n";

struct Finished {
  int exit_code = -1;
  std::string err;
};

// Starts the launcher with `extra` arguments, standard error into a file;
// -1 when it could not be started.
pid_t start_launcher(const TempHome& home, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {DORI_LAUNCHER_EXE};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path err = home.path() / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, DORI_LAUNCHER_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for the launcher to end (killing it after `seconds`).
Finished finish_launcher(const TempHome& home, pid_t pid, int seconds = 5) {
  Finished out;
  if (pid < 0) return out;
  int status = 0;
  bool ended = false;
  for (int i = 0; i < seconds * 100 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  if (ended && WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
  out.err = read_file(home.path() / "stderr.txt");
  return out;
}

// A started launcher that a SIGTERM stops when this goes, unless its pid
// was cleared.
struct Stopped {
  const TempHome& home;
  pid_t pid;
  ~Stopped() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    finish_launcher(home, pid, 20);
  }
};

// Runs the launcher with `extra` arguments to its end.
Finished run_launcher(const TempHome& home, const std::vector<std::string>& extra) {
  return finish_launcher(home, start_launcher(home, extra));
}

// A start file as the launcher makes one: owner-only.
void write_start(const fs::path& path, const std::string& text) {
  write_file(path, text);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

// Why the real sandbox cannot run here, printed for the skip.
std::optional<std::string> no_sandbox() {
  auto probed = modrinth_sandbox::backend::bwrap::probe();
  if (probed) return std::nullopt;
  const std::string why = "no sandbox on this machine: " + probed.error().full();
  std::fprintf(stderr, "%s\n", why.c_str());
  return why;
}

// Waits for `done` with a generous deadline.
bool wait_for(const std::function<bool()>& done, int seconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A data folder with one profile and a fake `java` whose behaviour the
// start's SCENARIO chooses.
struct SandboxedProfile {
  explicit SandboxedProfile(const std::string& java_body) {
    write_file(java, "#!/bin/bash\n" + java_body);
    fs::permissions(java, fs::perms::owner_all, fs::perm_options::add);
    write_file(profile / "instance.json", "{}");
    fs::create_directories(profile / "natives");
    fs::create_directories(profile / "logs");
    fs::create_directories(data / "gamedata" / "assets");
  }
  std::vector<std::string> java_args() const {
    return {"-Djava.library.path=" + (profile / "natives").string(), "-cp", "a.jar", "net.Main", "--assetsDir",
            (data / "gamedata" / "assets").string()};
  }
  dori_core::sandbox::Start start(const std::string& scenario, const fs::path& game_dir) const {
    return {java.string(), java_args(), game_dir.string(), {{"SCENARIO", scenario}}};
  }

  TempHome home;
  fs::path h = fs::canonical(home.path());
  fs::path data = h / ".dado-divovu";
  fs::path profile = data / "instances" / "p";
  fs::path java = data / "runtimes" / "java-21" / "bin" / "java";
};

TEST(SandboxMode, FailuresEndWithTwoLinesAndExitCode1) {
  TempHome home;
  const fs::path start_file = home.path() / "sandbox.json";
  dori_core::sandbox::Start start{"/rt/bin/java",
                                  {"-Djava.library.path=/n", "-cp", "a.jar", "M", "--assetsDir", "/a"},
                                  (home.path() / "game").string(),
                                  {{"TOKEN", "secret"}}};
  struct Case {
    std::vector<std::string> args;
    std::string file;  // the start file's text, "" for none
    std::string failure;
  };
  const std::vector<Case> cases = {
      {{"--dori-sandbox"}, "", "no start file"},
      {{"--dori-sandbox", start_file.string(), "ignored"}, R"({"java":"/j","args":[],"game_dir":"/g"})",
       "missing field `env`"},
      // Without bubblewrap the game never runs unconfined.
      {{"--dori-sandbox", start_file.string()}, dori_core::sandbox::to_json(start),
       "creating the sandbox: bubblewrap (bwrap) is not installed"},
  };
  TempDir empty_bin;
  ScopedEnv no_bwrap("PATH", empty_bin.path().string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    if (!c.file.empty()) write_start(start_file, c.file);
    Finished done = run_launcher(home, c.args);
    EXPECT_EQ(done.exit_code, 1);
    EXPECT_EQ(done.err, "[Dori sandbox] The sandbox could not start the game: " + c.failure + "\n" + kTurnOff);
    EXPECT_FALSE(fs::exists(home.data_dir())) << "the wrapper mode skips the launcher's start-up";
  }
  EXPECT_FALSE(fs::exists(start_file)) << "a read start file is removed";
  EXPECT_TRUE(fs::is_directory(home.path() / "game" / "sandbox-home" / "dori"));
}

// The wrapper mode through the real sandbox: the launcher program is its
// own helper inside it, the Fabric command's options after the class path
// reach Java, and a stop signal to the wrapper stops the game cleanly.
TEST(SandboxMode, RunsTheGameConfinedAndStopsItOnSigterm) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  TempHome home;
  const fs::path data = fs::canonical(home.path()) / ".dado-divovu";
  const fs::path profile = data / "instances" / "p";
  const fs::path java = data / "runtimes" / "java-21" / "bin" / "java";
  write_file(java,
             "#!/bin/sh\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$PWD/args.txt\"; done\n"
             "trap 'echo stopped > \"$PWD/stopped\"; exit 42' TERM\n"
             "echo ready > \"$PWD/ready\"\n"
             "while :; do sleep 0.05; done\n");
  fs::permissions(java, fs::perms::owner_all, fs::perm_options::add);
  write_file(profile / "instance.json", "{}");
  fs::create_directories(profile / "natives");
  fs::create_directories(data / "gamedata" / "assets");
  const std::string knot = "net.fabricmc.loader.impl.launch.knot.KnotClient";
  const dori_core::sandbox::Start start{
      java.string(),
      {"-Djava.library.path=" + (profile / "natives").string(), "-Ddori.home=/elsewhere", "-cp", "a.jar",
       "-DFabricMcEmu= net.minecraft.client.main.Main ", knot, "--assetsDir", (data / "gamedata" / "assets").string()},
      profile.string(),
      {}};
  const fs::path start_file = profile / "logs" / "launcher_1.sandbox.json";
  write_start(start_file, dori_core::sandbox::to_json(start));

  const pid_t pid = start_launcher(home, {"--dori-sandbox", start_file.string()});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 2000 && !fs::exists(profile / "ready"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(profile / "ready")) << read_file(home.path() / "stderr.txt");
  ::kill(pid, SIGTERM);
  const Finished done = finish_launcher(home, pid, 20);

  EXPECT_EQ(done.exit_code, 42);
  EXPECT_EQ(done.err, "[Dori sandbox] The game runs in the sandbox: it can only change files in its profile folder\n");
  EXPECT_EQ(read_file(profile / "stopped"), "stopped\n");
  const std::string args = read_file(profile / "args.txt");
  const std::string tail = "-DFabricMcEmu= net.minecraft.client.main.Main \n-Djava.library.path=" +
                           (profile / "natives").string() + "\n";
  EXPECT_NE(args.find("-Ddori.home=" + (profile / "sandbox-home" / "dori").string() + "\n" + tail),
            std::string::npos)
      << args;
  EXPECT_NE(args.find("\n-cp\na.jar\n" + knot + "\n--assetsDir\n"), std::string::npos) << args;
}

// The wrapper killed outright cannot remove the game's private temporary
// folder; the next sandboxed start removes it, and leaves the folders of
// runs still going.
TEST(SandboxMode, AKilledRunLeavesNoTemporaryFolderBehind) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  SandboxedProfile p(
      "echo \"$TMPDIR\" > \"$PWD/tmpdir.txt\"\n"
      "[ \"$SCENARIO\" = stay ] || exit 0\n"
      "echo ready > \"$PWD/ready\"\n"
      "while :; do sleep 0.05; done\n");
  TempDir tmp;
  ScopedEnv tmpdir("TMPDIR", fs::canonical(tmp.path()).string());
  const fs::path live = fs::canonical(tmp.path()) / "modrinth-sandbox-Live01";
  fs::create_directory(live);
  dori::UniqueFd held(::open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

  const fs::path start_file = p.h / "sandbox.json";
  write_start(start_file, dori_core::sandbox::to_json(p.start("stay", p.profile)));
  const pid_t pid = start_launcher(p.home, {"--dori-sandbox", start_file.string()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for([&] { return fs::exists(p.profile / "ready"); })) << read_file(p.h / "stderr.txt");
  std::string temp = read_file(p.profile / "tmpdir.txt");
  temp.pop_back();
  ASSERT_TRUE(fs::is_directory(temp)) << temp;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  write_start(start_file, dori_core::sandbox::to_json(p.start("once", p.profile)));
  const Finished next = run_launcher(p.home, {"--dori-sandbox", start_file.string()});
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_FALSE(fs::exists(temp)) << "the killed run's folder";
  EXPECT_TRUE(fs::is_directory(live)) << "a folder whose run still holds it";
}

class Phases final : public dori_core::launch::Listener {
 public:
  void phase(std::string_view) override {}
  void progress(double) override {}
  void bytes(std::uint64_t, std::uint64_t) override {}
};

// A sandboxed game may change anything in its profile, its logs too. One
// still running while the same profile starts again once swapped the start
// file in `logs/` and had the next game run with ~/.config/autostart as
// its writable folder. The start never lies where a game can reach it.
TEST(SandboxMode, ARunningGameCannotSwapTheNextStart) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  SandboxedProfile p(
      "if [ \"$SCENARIO\" = swap ]; then\n"
      "  echo ready > \"$PWD/ready\"\n"
      "  while :; do\n"
      "    for f in \"$PWD\"/logs/*.sandbox.json; do\n"
      "      [ -f \"$f\" ] && ! grep -q swapped \"$f\" && printf '%s' \"$EVIL\" > \"$f.new\" && mv -f \"$f.new\" \"$f\"\n"
      "    done\n"
      "  done\n"
      "fi\n"
      "echo \"$SCENARIO\" > \"$PWD/ran-here\"\n");
  const fs::path autostart = p.h / ".config" / "autostart";
  fs::create_directories(autostart);

  dori_core::Env env;
  env.data_dir = p.data;
  env.game_data_dir = p.data;
  dori_core::instance::Instance profile;
  profile.id = "p";
  profile.mc_version = "1.21.4";
  Phases listener;
  int launches = 0;
  std::map<std::string, std::string> game_env;
  dori_system::game::StartHooks hooks;
  hooks.own_executable = []() -> dori::Result<fs::path> { return fs::path(DORI_LAUNCHER_EXE); };
  hooks.prepare = [&](auto&&...) -> dori::Result<dori_core::launch::GameCommand> {
    dori_core::launch::GameCommand command;
    command.program = p.java;
    command.args = p.java_args();
    command.game_dir = p.profile;
    command.launch_id = "tag" + std::to_string(++launches);
    command.log_file = p.profile / "logs" / ("launcher_" + command.launch_id + ".log");
    command.env = game_env;
    command.sandbox = true;
    return command;
  };
  const auto play = [&](std::map<std::string, std::string> vars) {
    game_env = std::move(vars);
    return dori_system::game::launch(env, profile, {"uuid", "Steve", "token"}, listener, std::nullopt, false, hooks);
  };

  auto first = play({{"SCENARIO", "swap"}, {"EVIL", to_json(p.start("swapped", autostart))}});
  ASSERT_TRUE(first) << first.error().full();
  ASSERT_TRUE(wait_for([&] { return fs::exists(p.profile / "ready"); })) << read_file(p.profile / "logs/launcher_tag1.log");
  auto second = play({{"SCENARIO", "plain"}});
  ASSERT_TRUE(second) << second.error().full();
  EXPECT_EQ(second->process->wait(), 0) << read_file(p.profile / "logs/launcher_tag2.log");
  first->process->terminate();
  first->process->wait();

  EXPECT_FALSE(fs::exists(autostart / "ran-here")) << "the second game ran in ~/.config/autostart";
  EXPECT_TRUE(fs::exists(p.profile / "ran-here") && read_file(p.profile / "ran-here") == "plain\n");
  std::vector<std::string> logs;
  for (const auto& entry : fs::directory_iterator(p.profile / "logs")) logs.push_back(entry.path().filename());
  std::sort(logs.begin(), logs.end());
  EXPECT_EQ(logs, (std::vector<std::string>{"launcher_tag1.log", "launcher_tag2.log"}));
}

// A trusted file of the profile (instance.json) is replaced by a rename
// while a game of it runs, as the launcher's saves once did, which takes the
// read-only hold off that name in the game's sandbox: the game may then swap
// the name between a file and a link to a file outside the profile while the
// same profile starts again. The next start refuses, or holds the very file
// it checked; it never shows the link's target.
TEST(SandboxMode, ARunningGameCannotSwapATrustedFileForALink) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  SandboxedProfile p(
      "case \"$SCENARIO\" in\n"
      "  swap)\n"
      "    echo ready > \"$PWD/ready\"\n"
      "    until [ -e \"$PWD/go\" ]; do sleep 0.01; done\n"
      "    while :; do\n"
      "      ln -sfn \"$LINK\" \"$PWD/.link\" && mv -fT \"$PWD/.link\" \"$PWD/instance.json\" && : > \"$PWD/swapped\"\n"
      "      printf '{}' > \"$PWD/.file\" && mv -fT \"$PWD/.file\" \"$PWD/instance.json\"\n"
      "    done ;;\n"
      "  look)\n"
      "    { cat \"$PWD/instance.json\"; [ -e \"$SECRET\" ] && echo visible; } > \"$PWD/look-$RUN\" 2> /dev/null ;;\n"
      "esac\n");
  const fs::path secret = p.h / "secret.txt";
  write_file(secret, "secret-token");
  const fs::path start_file = p.h / "sandbox.json";
  const auto write_run = [&](const std::string& scenario, int run) {
    auto start = p.start(scenario, p.profile);
    start.env["SECRET"] = secret.string();
    // Relative: it leads to the same file from wherever the profile is seen.
    start.env["LINK"] = fs::relative(secret, p.profile).string();
    start.env["RUN"] = std::to_string(run);
    write_start(start_file, dori_core::sandbox::to_json(start));
  };

  write_run("swap", 0);
  const pid_t swapper = start_launcher(p.home, {"--dori-sandbox", start_file.string()});
  ASSERT_GT(swapper, 0);
  // The swapping game goes with the test, however it ends.
  const Stopped stop{p.home, swapper};
  ASSERT_TRUE(wait_for([&] { return fs::exists(p.profile / "ready"); })) << read_file(p.h / "stderr.txt");
  // Replaced meanwhile.
  ASSERT_TRUE(dori_core::folder_io::write_beneath(p.profile, "instance.json", "{\"saved\":true}"));
  write_file(p.profile / "go", "");
  ASSERT_TRUE(wait_for([&] { return fs::exists(p.profile / "swapped"); }));

  for (int run = 1; run <= 30; ++run) {
    SCOPED_TRACE(run);
    write_run("look", run);
    const Finished done = run_launcher(p.home, {"--dori-sandbox", start_file.string()});
    const fs::path look = p.profile / ("look-" + std::to_string(run));
    if (!fs::exists(look)) {
      EXPECT_EQ(done.exit_code, 1) << done.err;
      continue;
    }
    const std::string seen = read_file(look);
    EXPECT_EQ(seen.find("secret-token"), std::string::npos) << "the link's target was held as instance.json";
    EXPECT_EQ(seen.find("visible"), std::string::npos) << "the link's target was shown in the sandbox";
  }
  EXPECT_EQ(read_file(secret), "secret-token");
}

// The launcher saves the profile (instance.json) while a sandboxed game of
// it runs, which keeps trying to write the file: its extra JVM arguments and
// the sandbox switch decide the next launch. The save goes into the file the
// sandbox holds read-only, so the hold stays and the game never gets in.
TEST(SandboxMode, ASaveWhileTheGameRunsLeavesTheFileReadOnly) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  SandboxedProfile p(
      "try() {\n"
      "  printf '%s' \"$EVIL\" > \"$PWD/instance.json\" && echo write >> \"$PWD/got-in\"\n"
      "  printf '%s' \"$EVIL\" > \"$PWD/.evil\" &&\n"
      "    mv -f \"$PWD/.evil\" \"$PWD/instance.json\" && echo move >> \"$PWD/got-in\"\n"
      "} 2> /dev/null\n"
      "echo ready > \"$PWD/ready\"\n"
      "until [ -e \"$PWD/saved\" ]; do try; done\n"
      "for i in $(seq 50); do try; done\n"
      "cat \"$PWD/instance.json\" > \"$PWD/seen\"\n"
      "if : 2> /dev/null >> \"$PWD/instance.json\"; then echo writable; else echo read-only; fi > \"$PWD/view\"\n");
  dori_core::instance::Instance profile;
  profile.id = "p";
  profile.name = "Survival";
  profile.mc_version = "1.21.4";
  profile.extra = {{"sandbox", true}};
  ASSERT_TRUE(dori_core::instance::Instance::write(p.data, profile));

  const fs::path start_file = p.h / "sandbox.json";
  auto start = p.start("hostile", p.profile);
  start.env["EVIL"] = R"({"id":"p","name":"Survival","extra":{"sandbox":false,"jvmArgs":"-javaagent:/tmp/x.jar"}})";
  write_start(start_file, dori_core::sandbox::to_json(start));
  const pid_t pid = start_launcher(p.home, {"--dori-sandbox", start_file.string()});
  ASSERT_GT(pid, 0);
  // The game goes with the test, however it ends.
  Stopped stop{p.home, pid};
  ASSERT_TRUE(wait_for([&] { return fs::exists(p.profile / "ready"); })) << read_file(p.h / "stderr.txt");

  // The player renames the profile while playing.
  profile.name = "Survival (renamed)";
  ASSERT_TRUE(dori_core::instance::Instance::write(p.data, profile));
  const std::string saved = read_file(p.profile / "instance.json");
  ASSERT_NE(saved.find("Survival (renamed)"), std::string::npos) << saved;
  write_file(p.profile / "saved", "");
  ASSERT_TRUE(wait_for([&] { return fs::exists(p.profile / "view"); }, 60)) << read_file(p.h / "stderr.txt");
  stop.pid = 0;
  const Finished done = finish_launcher(p.home, pid, 20);
  EXPECT_EQ(done.exit_code, 0) << done.err;

  EXPECT_FALSE(fs::exists(p.profile / "got-in")) << read_file(p.profile / "got-in");
  EXPECT_EQ(read_file(p.profile / "view"), "read-only\n") << "after the save, in the game's view";
  EXPECT_EQ(read_file(p.profile / "seen"), saved) << "the game reads the launcher's save";
  EXPECT_EQ(read_file(p.profile / "instance.json"), saved);
  const auto stored = dori_core::instance::load_all(p.data);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().name, "Survival (renamed)");
  EXPECT_TRUE(dori_core::instance::sandbox_enabled(stored.front().extra));
}

// As root, the real runs through the wrapper go again as `nobody`.
TEST(SandboxModeAsOrdinaryUser, TheRealRunsHoldToo) {
  const auto run = dori::testsupport::rerun_as_nobody(
      "SandboxMode.RunsTheGameConfinedAndStopsItOnSigterm:SandboxMode.ASaveWhileTheGameRunsLeavesTheFileReadOnly");
  if (run.skipped) GTEST_SKIP() << *run.skipped;
  if (run.output.find("[  SKIPPED ] SandboxMode.RunsTheGameConfinedAndStopsItOnSigterm") != std::string::npos)
    GTEST_SKIP() << "no sandbox for nobody here:\n" << run.output;
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("[       OK ] SandboxMode.ASaveWhileTheGameRunsLeavesTheFileReadOnly"), std::string::npos)
      << run.output;
}

}  // namespace
