/*
 * Runs the game start from profile checks to a live child process, with small shell scripts
 * standing in for Java and for the launcher's own program. The fixture's prepare hook records the
 * options it receives and returns a fixed command, so each test changes that command, the profile
 * or the environment and then looks at the process, the log or the files left behind. Further
 * tests cover the pieces a start relies on: step timing, the stored access token, port choice and
 * the cleaning of Java option variables. The registry of AI launches and the list of running games
 * are shared by the whole process, so entries that a start does not use up are removed by the
 * test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/ai_api.hpp"
#include "dori/system/game/env.hpp"
#include "dori/system/game/start.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"
#include "process_probe.hpp"
#include "scoped_env.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace game = dori_system::game;
namespace launch = dori_core::launch;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_script;
using dori_system::testing::gone;
using dori_system::testing::ScopedEnv;
using dori_system::testing::slurp;
using dori_system::testing::wait_until;

class StartPhases : public launch::Listener {
 public:
  void phase(std::string_view text) override { phases.emplace_back(text); }
  void progress(double) override {}
  void bytes(std::uint64_t, std::uint64_t) override {}
  std::vector<std::string> phases;
};

// A start whose preparation is replaced by a fixed command: the fake `java`
// scripts see the test folder as $DORI_TEST_DIR.
class GameStart : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.data_dir = dir_ / "data";
    profile_.id = "p1";
    profile_.name = "Survival";
    profile_.mc_version = "1.21.4";
    command_.program = dir_ / "java";
    command_.args = {"-Xss1M", "-cp", "a.jar", "Main", "--username", "Steve"};
    command_.game_dir = profile_dir();
    command_.log_file = profile_dir() / "logs" / "launcher_tag1.log";
    command_.launch_id = "tag1";
    command_.env = {{"DORI_TEST_DIR", dir_.path().string()}};
    // Options are stored and the phase is reported before the prepared error is returned, so a
    // failed preparation still leaves both to look at. When options_ is empty, the start ended
    // before it got here.
    hooks_.prepare = [this](const dori_core::Env&, const dori_core::instance::Instance&, const launch::GameSession&,
                            const dori_core::settings::Settings&, const launch::LaunchOptions& options,
                            launch::Listener& listener) -> dori::Result<launch::GameCommand> {
      options_ = options;
      listener.phase("Starting Minecraft...");
      if (prepare_error_) return *prepare_error_;
      return command_;
    };
    fs::create_directories(profile_dir());
  }

  // Runs before dir_ is destroyed, so no script is left writing into the folder while it is
  // deleted. It also covers tests that an ASSERT ended early, as start() records each process at
  // once.
  void TearDown() override {
    for (auto& process : started_) {
      process->kill();
      process->wait();
    }
  }

  fs::path profile_dir() const { return dir_ / "data" / "instances" / "p1"; }
  void java(const std::string& body) { write_script(dir_.path(), "java", body); }

  dori::Result<game::Launched> start(bool waiting_game = false) {
    auto launched = game::launch(env_, profile_, session_, listener_, std::nullopt, waiting_game, hooks_);
    if (launched) started_.push_back(launched->process);
    return launched;
  }

  TempDir dir_;
  dori_core::Env env_;
  dori_core::instance::Instance profile_;
  launch::GameSession session_{"uuid", "Steve", "token"};
  launch::GameCommand command_;
  game::StartHooks hooks_;
  std::optional<launch::LaunchOptions> options_;
  std::optional<dori::Error> prepare_error_;
  StartPhases listener_;
  std::vector<std::shared_ptr<game::GameProcess>> started_;
};

TEST_F(GameStart, ExitCodesAndEveryChildIsReaped) {
  // The launcher's signal watcher blocks SIGTERM in its threads; the game
  // must not inherit that.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigset_t before;
  // A blocked signal mask passes through both fork and exec. If the start did not reset it, the
  // script's own SIGTERM would stay pending and the shell would end with 0 instead of 128 + 15 =
  // 143. The old mask is kept in before and put back at the end, as later tests run on the same
  // thread.
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &before), 0);
  struct Case {
    const char* body;
    int code;
  };
  for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"kill -KILL $$", 128 + SIGKILL},
                        Case{"kill -TERM $$", 128 + SIGTERM}}) {
    SCOPED_TRACE(c.body);
    java(c.body);
    auto launched = start();
    ASSERT_TRUE(launched) << launched.error().full();
    const pid_t pid = launched->process->pid();
    EXPECT_EQ(launched->process->wait(), c.code);
    EXPECT_FALSE(launched->process->is_running());
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);  // already reaped by the watcher
    EXPECT_EQ(errno, ECHILD);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST_F(GameStart, TheGameRunsInItsFolderWithArgumentsAndBothStreamsInTheLog) {
  java("echo \"out $*\"; echo err >&2; pwd");
  write_file(command_.log_file, "an older log that must go\n");
  auto launched = start();
  ASSERT_TRUE(launched) << launched.error().full();
  EXPECT_EQ(launched->log_path, command_.log_file);
  EXPECT_EQ(launched->launch_tag, "tag1");
  EXPECT_EQ(launched->process->wait(), 0);
  // Both streams go to one file in the order written. The older text is gone, so the log starts
  // afresh instead of being appended to, and the pwd line shows the working folder.
  EXPECT_EQ(read_file(command_.log_file),
            "out -Xss1M -cp a.jar Main --username Steve\nerr\n" + profile_dir().string() + "\n");
  EXPECT_EQ(listener_.phases, std::vector<std::string>{"Starting Minecraft..."});
  ASSERT_TRUE(options_);
  EXPECT_FALSE(options_->game_running);
  EXPECT_FALSE(options_->parked);
  // A start without an AI registry entry gives 2. With an entry the value is 1 for a hidden window
  // and 0 for a visible one.
  EXPECT_EQ(options_->ai_window, 2);
}

TEST_F(GameStart, InputStaysOpenWhileTheGameRunsAndNoOtherDescriptorLeaks) {
  // A descriptor without close-on-exec, as another part of the launcher
  // might leave one.
  dori::UniqueFd stray(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(stray);
  // dup2 leaves close-on-exec off on the new descriptor, so 50 would reach the game unless the
  // start closes it on the way.
  dori::UniqueFd high(::dup2(stray.get(), 50));
  ASSERT_EQ(high.get(), 50);
  // The background cat holds the game's input and writes the eof file only when that input ends.
  // It runs beside the shell, so it can still report after the shell itself is killed.
  java("D=\"$DORI_TEST_DIR\"; if [ -e /proc/$$/fd/50 ]; then echo leaked > \"$D/fds\"; else echo closed > \"$D/fds\"; fi\n"
       // A background list reads /dev/null unless given another descriptor.
       "exec 3<&0; (cat > /dev/null; echo eof > \"$D/eof\") <&3 &\n"
       ": > \"$D/ready\"; while :; do sleep 0.05; done");
  auto launched = start();
  ASSERT_TRUE(launched) << launched.error().full();
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "ready"); }));
  EXPECT_EQ(slurp(dir_ / "fds"), "closed\n");
  // The game's input is a pipe whose writing end the launcher keeps: its
  // reader cannot come to an end while the game runs.
  EXPECT_EQ(dori_system::testing::own_ends_of_pipe(launched->process->pid(), 0).writers.size(), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "eof"));

  launched->process->kill();
  launched->process->wait();
  // The input ends only once the last writing end is closed. So eof appearing now shows that the
  // launcher lets go of its end after the game has exited.
  EXPECT_TRUE(wait_until([&] { return fs::exists(dir_ / "eof"); }));
}

TEST_F(GameStart, FailuresEndTheStartBeforeAnyProcess) {
  struct Case {
    std::optional<std::string> id;
    std::optional<std::string> version;
    std::string message;
  };
  java("exit 0");
  for (const Case& c : {Case{std::nullopt, std::nullopt, "profile without id"},
                        Case{"p1", std::nullopt, "profile without version"},
                        Case{"p1", "1.2.3", "Unsupported Minecraft version: 1.2.3"}}) {
    profile_.id = c.id;
    profile_.mc_version = c.version;
    auto launched = start();
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().full(), c.message);
  }
  // All three profile errors come before the preparation: missing id first, then missing version,
  // then a version that is not supported.
  EXPECT_FALSE(options_.has_value());

  profile_.id = "p1";
  profile_.mc_version = "1.21.4";
  prepare_error_ = dori::Error("Minecraft version \"1.21.4\" not found in Mojang's version manifest.");
  auto unprepared = start();
  ASSERT_FALSE(unprepared);
  EXPECT_EQ(unprepared.error().full(), prepare_error_->message);
  // The log is opened only after a successful preparation, so this failure leaves no empty log
  // behind.
  EXPECT_FALSE(fs::exists(command_.log_file));

  prepare_error_.reset();
  // The program is missing only when it comes to exec, which happens in the child. The failure
  // must still come back as an error from launch() and not as a game that ended at once.
  command_.program = dir_ / "no-java";
  auto unstarted = start();
  ASSERT_FALSE(unstarted);
  EXPECT_EQ(unstarted.error().full(), "starting " + command_.program.string() + ": No such file or directory");

  // A plain file in place of the log's folder makes the path fail with "not a directory", and that
  // code has to survive in the returned error.
  write_file(dir_ / "blocked", "");
  command_.log_file = dir_ / "blocked" / "launcher_tag1.log";
  auto unlogged = start();
  ASSERT_FALSE(unlogged);
  EXPECT_EQ(unlogged.error().code, std::errc::not_a_directory);
}

TEST_F(GameStart, TheOutputLogIsNeverWrittenThroughALinkTheGameLeft) {
  java("echo out");
  const fs::path outside = dir_ / "outside";
  write_file(outside / "launcher_tag1.log", "someone else's\n");
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"logs is a link", [&] { fs::create_directory_symlink(outside, profile_dir() / "logs"); }},
      {"the log is a link", [&] {
         fs::create_directories(profile_dir() / "logs");
         fs::create_symlink(outside / "launcher_tag1.log", command_.log_file);
       }},
  };
  for (const auto& [name, plant] : cases) {
    SCOPED_TRACE(name);
    // remove_all deletes a link itself and does not follow it, so clearing the first case's logs
    // link leaves the outside file in place for the second.
    fs::remove_all(profile_dir() / "logs");
    plant();
    auto launched = start();
    EXPECT_FALSE(launched) << "no output log, no start";
    EXPECT_EQ(read_file(outside / "launcher_tag1.log"), "someone else's\n");
  }
}

TEST_F(GameStart, SameProfileRunningServerAndWaitingGameReachThePreparation) {
  java("exit 0");
  // The listed game has already ended by its record, but being listed under the same profile id is
  // enough for game_running to be true.
  auto other = std::make_shared<game::GameProcess>(999999);
  other->record_exit(0);
  auto listed = std::make_shared<game::RunningGame>(profile_dir(), other);
  listed->id = "entry-1";
  listed->profile = profile_;
  game::add_running_game(listed);
  auto launched = game::launch(env_, profile_, session_, listener_, std::string("mc.example.net"), true, hooks_);
  // Removed before the first ASSERT, because a failed one returns at once and would leave the
  // entry in the list for later tests.
  game::remove_running_game("entry-1");
  ASSERT_TRUE(launched) << launched.error().full();
  started_.push_back(launched->process);
  ASSERT_TRUE(options_);
  EXPECT_TRUE(options_->game_running);
  EXPECT_TRUE(options_->parked);
  EXPECT_EQ(options_->server, "mc.example.net");
}

TEST_F(GameStart, ExtraArgumentsComeFromThePropertiesSplitAtBars) {
  struct Case {
    std::optional<std::string> value;
    std::vector<std::string> args;
  };
  // A value of blanks alone gives no arguments, but otherwise nothing is trimmed or dropped: "a||b
  // " gives "a", an empty argument and "b " with its space. A bar at the end adds one empty
  // argument.
  for (const Case& c : {Case{"-Da=1|-Db=2", {"-Da=1", "-Db=2"}}, Case{"   ", {}}, Case{"-Da=1|", {"-Da=1", ""}},
                        Case{"a||b ", {"a", "", "b "}}, Case{std::nullopt, {}}, Case{"", {}}}) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    ScopedEnv jvm("DORI_GAME_JVM_ARGS", c.value);
    ScopedEnv args("DORI_GAME_ARGS", c.value);
    // The property name maps to the variable name: dori.gameJvmArgs is read from
    // DORI_GAME_JVM_ARGS.
    EXPECT_EQ(game::property_args("dori.gameJvmArgs"), c.args);
    java("exit 0");
    auto launched = start();
    ASSERT_TRUE(launched) << launched.error().full();
    EXPECT_EQ(options_->jvm_args, c.args);
    EXPECT_EQ(options_->game_args, c.args);
  }
}

TEST_F(GameStart, StepTimerLogsEachStepWithItsDuration) {
  dori::testsupport::FakeClock clock;
  StartPhases inner;
  dori::testsupport::capture_stdout();
  {
    // Time before the first phase is logged under the name "start". Each later phase() call logs
    // the step it ends, so the 20 ms belong to "Resolving version info..." and not to the phase
    // just named.
    game::StepTimer timer(inner);
    clock.advance(1500ms);
    timer.phase("Resolving version info...");
    timer.progress(0.5);
    clock.advance(20ms);
    timer.phase("Starting Minecraft...");
    // The last step has no successor to end it: these 5 s appear nowhere in the expected log, not
    // even when the timer is destroyed.
    clock.advance(5s);
  }
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[INFO] [launch] start took 1500 ms\n[INFO] [launch] Resolving version info... took 20 ms\n");
  EXPECT_EQ(inner.phases, (std::vector<std::string>{"Resolving version info...", "Starting Minecraft..."}));
}

TEST_F(GameStart, AiStartPicksAPortMakesATokenAndWritesAiLaunchJson) {
  java("exit 0");
  dori::testsupport::FakeClock clock;
  // A fixed wall clock makes startedAt exact: the same 1700000000123 milliseconds must appear in
  // the file.
  clock.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'123)));
  struct Case {
    std::optional<std::string> name;
    bool hidden;
    std::string prefix;
  };
  // A profile without a name leaves the "profile" key out, rather than writing null or an empty
  // text.
  for (const Case& c : {Case{"Survival", true, R"({"profile":"Survival","profileId":"p1",)"},
                        Case{std::nullopt, false, R"({"profileId":"p1",)"}}) {
    profile_.name = c.name;
    game::ai_launches().put("p1", {0, c.hidden});
    auto launched = start();
    ASSERT_TRUE(launched) << launched.error().full();
    const auto port = options_->ai_port;
    EXPECT_GE(port, dori_system::ai_api::kDefaultPort);
    EXPECT_EQ(options_->ai_window, c.hidden ? 1 : 0);
    EXPECT_EQ(options_->ai_token.size(), 48u);
    EXPECT_EQ(options_->ai_token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The token given to the game is also the one saved in the settings. The second round
    // therefore finds 48 stored characters, enough for reuse.
    EXPECT_EQ(dori_core::settings::Settings::load(env_.data_dir).ai_token, options_->ai_token);
    EXPECT_EQ(read_file(env_.data_dir / "ai-launch.json"),
              c.prefix + R"("url":"http://127.0.0.1:)" + std::to_string(port) + R"(","port":)" + std::to_string(port) +
                  R"(,"hidden":)" + (c.hidden ? "true" : "false") + R"(,"startedAt":1700000000123})");
    EXPECT_FALSE(fs::exists(env_.data_dir / "ai-launch.json.tmp"));
    // A successful start uses the registry entry up, so the next start of this profile is a plain
    // one unless put() is called again.
    EXPECT_FALSE(game::ai_launches().find("p1"));
  }
}

TEST_F(GameStart, AnAiLaunchFileThatCannotBeReplacedLeavesNoTemporaryFile) {
  java("exit 0");
  // A folder with something in it cannot be replaced by renaming a file over it. The write fails
  // at that last step, when the temporary file already exists and has to be removed. The start
  // itself goes on, and the failure only reaches the log.
  fs::create_directories(env_.data_dir / "ai-launch.json" / "inside");
  game::ai_launches().put("p1", {0, false});
  ::testing::internal::CaptureStderr();
  auto launched = start();
  dori_core::flush_log();  // the console copies are written
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(launched) << launched.error().full();
  EXPECT_NE(err.find("Couldn't write ai-launch.json"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(env_.data_dir / "ai-launch.json.tmp"));
}

TEST_F(GameStart, WaitingGameIgnoresTheAiRegistryAndAFailedPreparationKeepsTheEntry) {
  java("exit 0");
  game::ai_launches().put("p1", {0, true});
  // A waiting game is started as if there were no entry: no token, no ai-launch.json, and the
  // entry stays for the real start.
  auto waiting = start(true);
  ASSERT_TRUE(waiting) << waiting.error().full();
  EXPECT_EQ(options_->ai_window, 2);
  EXPECT_TRUE(options_->ai_token.empty());
  EXPECT_FALSE(fs::exists(env_.data_dir / "ai-launch.json"));
  EXPECT_TRUE(game::ai_launches().find("p1"));

  prepare_error_ = dori::Error("no manifest");
  // The entry is taken and the file written only after the preparation succeeds, so a start that
  // fails there can be tried again as an AI start.
  EXPECT_FALSE(start());
  EXPECT_TRUE(game::ai_launches().find("p1"));
  EXPECT_FALSE(fs::exists(env_.data_dir / "ai-launch.json"));
  // The start left the entry in place, and later tests with profile p1 would otherwise turn into
  // AI starts.
  game::ai_launches().take("p1");
}

TEST(AiApi, TheStoredTokenIsReusedOnlyFromThirtyTwoBytes) {
  TempDir dir;
  dori_core::Env env;
  env.data_dir = dir / "data";
  // The lengths sit around the limit: 31 is replaced by a new token of 48 characters, while 32 and
  // 64 are kept as they are. Either way the settings end up holding the token that was returned.
  for (const std::string& stored : {std::string(31, 'a'), std::string(32, 'b'), std::string(64, 'c')}) {
    dori_core::settings::Settings settings;
    settings.ai_token = stored;
    ASSERT_TRUE(dori_core::settings::Settings::save(env.data_dir, settings));
    auto token = dori_system::ai_api::access_token(env);
    ASSERT_TRUE(token) << token.error().full();
    if (stored.size() < 32) {
      EXPECT_EQ(token->size(), 48u);
      EXPECT_NE(*token, stored);
    } else {
      EXPECT_EQ(*token, stored);
    }
    EXPECT_EQ(dori_core::settings::Settings::load(env.data_dir).ai_token, *token);
  }
}

// Listening sockets on loopback ports, released at scope end.
struct Occupied {
  std::vector<dori::UniqueFd> sockets;
  // SO_REUSEADDR lets the bind succeed over old connections in TIME_WAIT. listen() matters too: on
  // Linux two sockets with that option can share a port while neither listens, so a merely bound
  // port might still look free to pick_port. A socket that fails on the way is closed on return.
  bool take(std::uint32_t port) {
    dori::UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    if (!s || ::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!s || ::bind(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(s.get(), 1) != 0)
      return false;
    sockets.push_back(std::move(s));
    return true;
  }
  // Stops at the first port it cannot get. Those already taken stay held until the object is
  // destroyed.
  bool take_range(std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t p = first; p < first + count; ++p)
      if (!take(p)) return false;
    return true;
  }
};

TEST(AiApi, PickPortTakesTheFirstBindablePortAndFallsBackToTheFirst) {
  // A base with the next 40 ports free here, above the usual ephemeral range
  // (32768-60999), where the other tests' closed connections wait out
  // TIME_WAIT.
  std::uint32_t base = 61000;
  for (; base < 65400; base += 100) {
    Occupied probe;
    // Takes 41 ports, base to base + 40, one more than pick_port tries. The probe is destroyed on
    // leaving the loop body, so the ports are free again for the checks below.
    if (probe.take_range(base, 41)) break;
  }
  ASSERT_LT(base, 65400u);
  {
    Occupied taken;
    ASSERT_TRUE(taken.take(base));
    EXPECT_EQ(dori_system::ai_api::pick_port(static_cast<std::uint16_t>(base)), base + 1);
  }
  {
    Occupied taken;
    // All 40 candidates are taken while base + 40 is free. Getting base back shows that the search
    // stops after 40 ports and then returns the first, even though it is in use.
    ASSERT_TRUE(taken.take_range(base, 40));
    EXPECT_EQ(dori_system::ai_api::pick_port(static_cast<std::uint16_t>(base)), base);
  }
  Occupied top;
  // Takes 65520 to 65534, which leaves 65535 as the one port of the range that could still be
  // bound.
  if (!top.take_range(65520, 15)) GTEST_SKIP() << "ports 65520 to 65534 are in use";
  // 65535 is never tried, even when free.
  EXPECT_EQ(dori_system::ai_api::pick_port(65520), 65520);
}

// The start holds the session's tokens and decides what the sandbox
// exposes: it reaches the wrapper as an owner-only anonymous file on
// descriptor 3, never as a file in the profile, which the game may change.
TEST_F(GameStart, SandboxedStartHandsTheStartOverAnOwnerOnlyDescriptor) {
  command_.sandbox = true;
  // Stands in for the launcher's program and records its arguments, the type and mode of
  // descriptor 3, its content and the logs folder. cat reads from the descriptor's current
  // position, so the full text arrives only if that position is at the beginning.
  write_script(dir_.path(), "launcher",
               "D=\"$DORI_TEST_DIR\"; printf '%s\\n' \"$@\" > \"$D/args\"\n"
               "stat -L -c '%a %u %F' /proc/self/fd/3 > \"$D/mode\"; cat <&3 > \"$D/start\"\n"
               "ls -A \"$D/data/instances/p1/logs\" > \"$D/logs\"");
  hooks_.own_executable = [this]() -> dori::Result<fs::path> { return dir_ / "launcher"; };
  auto launched = start();
  ASSERT_TRUE(launched) << launched.error().full();
  EXPECT_EQ(launched->process->wait(), 0);

  EXPECT_EQ(slurp(dir_ / "args"), "--dori-sandbox\n--start-fd=3\n");
  EXPECT_EQ(slurp(dir_ / "mode"), "600 " + std::to_string(::geteuid()) + " regular file\n");
  dori_core::sandbox::Start expected{command_.program.string(), command_.args, profile_dir().string(), command_.env};
  EXPECT_EQ(read_file(dir_ / "start"), dori_core::sandbox::to_json(expected));
  // Listed while the wrapper runs, so a start file placed there even for a moment would show up
  // beside the log.
  EXPECT_EQ(slurp(dir_ / "logs"), "launcher_tag1.log\n");
}

TEST_F(GameStart, SandboxStartLeavesWhatIsInTheLogsFolderAlone) {
  command_.sandbox = true;
  hooks_.own_executable = [this]() -> dori::Result<fs::path> { return dir_ / "launcher"; };
  write_script(dir_.path(), "launcher", "exit 0");
  // A link where the start file once lay, planted by a game.
  const fs::path old_start_file = profile_dir() / "logs" / "launcher_tag1.sandbox.json";
  fs::create_directories(old_start_file.parent_path());
  write_file(dir_ / "elsewhere", "untouched");
  fs::create_symlink(dir_ / "elsewhere", old_start_file);
  auto launched = start();
  ASSERT_TRUE(launched) << launched.error().full();
  EXPECT_EQ(launched->process->wait(), 0);
  // Writing the start through the old path would change the link's target, and clearing the path
  // would remove the link. Neither may happen.
  EXPECT_EQ(read_file(dir_ / "elsewhere"), "untouched");
  EXPECT_TRUE(fs::is_symlink(old_start_file));

  hooks_.own_executable = []() -> dori::Result<fs::path> { return dori::Error("no /proc"); };
  auto unfound = start();
  ASSERT_FALSE(unfound);
  EXPECT_EQ(unfound.error().full(), "finding the launcher program: no /proc");
}

TEST(GameEnvironment, JavaOptionsAreSplitAtWhiteSpaceOutsideQuotes) {
  struct Case {
    std::string value;
    std::vector<std::string> options;
  };
  // Quotes stay part of the option, and inside one kind the other is plain text. A quote that is
  // never closed runs to the end of the value. White space beyond ASCII, such as U+00A0 and
  // U+3000, separates options too.
  for (const Case& c : {Case{"-Xmx2G -Dfoo=1", {"-Xmx2G", "-Dfoo=1"}},
                        Case{" \t-Da\n\x0b\x0c\r -Db  ", {"-Da", "-Db"}},
                        Case{"-Da\u00a0-Db\u3000-Dc", {"-Da", "-Db", "-Dc"}},
                        Case{"\"-Dname=a b\" '-Dx=\"y z\"' -Dq", {"\"-Dname=a b\"", "'-Dx=\"y z\"'", "-Dq"}},
                        Case{"-Dopen=\"a b", {"-Dopen=\"a b"}}, Case{"", {}}}) {
    EXPECT_EQ(game::split_java_options(c.value), c.options) << c.value;
  }
}

TEST(GameEnvironment, PreparedVariablesFillGapsAndMemoryOptionsAreTakenOut) {
  struct Case {
    std::string own;  // one own variable
    std::optional<std::string> expected;
    bool logged;
  };
  const std::string note = " sets the Java memory size; the game starts without that part (the profile's memory counts)";
  // A variable left with no options is dropped altogether. What remains after a removal is joined
  // by single spaces, but a value without memory options is passed on untouched, triple spaces
  // included. Quotes do not hide an option, as "-Xms1G" shows, and OTHER_OPTIONS is not cleaned
  // since Java option variables alone are looked at.
  for (const Case& c : {Case{"_JAVA_OPTIONS=-Xmx2G -Dfoo=1", "_JAVA_OPTIONS=-Dfoo=1", true},
                        Case{"_JAVA_OPTIONS=-Xmx2G", std::nullopt, true},
                        Case{"JDK_JAVA_OPTIONS=-Dfoo=1 \"-Xms1G\"", "JDK_JAVA_OPTIONS=-Dfoo=1", true},
                        Case{"JAVA_TOOL_OPTIONS=-XX:MaxRAMPercentage=50  -Da", "JAVA_TOOL_OPTIONS=-Da", true},
                        Case{"_JAVA_OPTIONS=-Dfoo=1   -Dbar", "_JAVA_OPTIONS=-Dfoo=1   -Dbar", false},
                        Case{"OTHER_OPTIONS=-Xmx2G", "OTHER_OPTIONS=-Xmx2G", false}}) {
    SCOPED_TRACE(c.own);
    dori::testsupport::capture_stderr();
    // The launcher's own variables keep their order and win over prepared ones: KEEP stays "mine".
    // Names that are not there yet, like NEW, are added at the end.
    auto env = game::game_environment({"HOME=/home/me", c.own, "KEEP=mine"}, {{"KEEP", "prepared"}, {"NEW", "1"}});
    dori_core::flush_log();  // the console copies are written
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> expected = {"HOME=/home/me"};
    if (c.expected) expected.push_back(*c.expected);
    expected.insert(expected.end(), {"KEEP=mine", "NEW=1"});
    EXPECT_EQ(env, expected);
    const std::string name = c.own.substr(0, c.own.find('='));
    EXPECT_EQ(log, c.logged ? "[INFO] " + name + note + "\n" : "");
  }
}

TEST_F(GameStart, TheGameSeesTheCleanedEnvironment) {
  ScopedEnv options("_JAVA_OPTIONS", "-Xmx2G -Dfoo=1");
  ScopedEnv own("DORI_TEST_OWN", "launcher");
  // Set on both sides with different values, so the script's output tells which one won; the
  // launcher's own does.
  command_.env["DORI_TEST_OWN"] = "prepared";
  java("D=\"$DORI_TEST_DIR\"; printf '%s|%s\\n' \"$_JAVA_OPTIONS\" \"$DORI_TEST_OWN\" > \"$D/env\"");
  ::testing::internal::CaptureStderr();
  auto launched = start();
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(launched) << launched.error().full();
  EXPECT_EQ(launched->process->wait(), 0);
  EXPECT_EQ(slurp(dir_ / "env"), "-Dfoo=1|launcher\n");
}

}  // namespace
