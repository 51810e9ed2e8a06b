// The sandboxed game launch, with a fake `java` run in the real sandbox
// where this machine allows it.

#include "dori/sandbox/launch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/sandbox/backend/bwrap.hpp"
#include "dori/sandbox/backend/landlock.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"
#include "data_folder.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::run_program;
using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using modrinth_sandbox::LaunchSettings;
namespace bwrap = modrinth_sandbox::backend::bwrap;

extern "C" char** environ;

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
    check etc-passwd 'grep -q "^root:" /etc/passwd'
    readable() { for f in "$@"; do [ -f "$f" ] && cat "$f" > /dev/null && return 0; done; return 1; }
    check etc-shadow 'readable /etc/shadow*'
    check etc-gshadow 'readable /etc/gshadow*'
    check etc-ssh 'readable /etc/ssh/* /etc/ssh/*/*'
    # The sandbox helper is process 1: tracing it, or writing the game's
    # status on its pipe (a wait status of 0), would make a failed game look
    # like a clean exit.
    check pid1-trace ': < /proc/1/mem'
    check pid1-status 'printf "\0\0\0\0" > /proc/1/fd/3'
    # What the launcher held open for the sandbox stays with bubblewrap.
    check held-fds 'find /proc/$$/fd -lname "$PWD*" | grep -q .'
    exit 42
    ;;
  held)
    { cat "$PWD/instance.json"; [ -e "$REAL_HOME/.ssh/id_rsa" ] && echo visible; } > "$PWD/seen.txt" 2> /dev/null
    echo changed > "$PWD/instance.json"
    ;;
  connect)
    if "$TOOL" --connect-abstract "$NAME"; then echo reached=yes > "$report"; else echo reached=no > "$report"; fi
    ;;
  display) check display 'xdpyinfo > /dev/null' ;;
  exit) exit "$CODE" ;;
  signal) kill "-$SIGNAL" $$ ;;
  stop)
    trap 'echo stopped > "$PWD/stopped"; exit 42' TERM
    echo ready > "$PWD/ready"
    while :; do sleep 0.05; done
    ;;
esac
)";

// Each test gets a fresh fixture, and so its own temporary home, settings and open descriptors.
// The inherited DataFolder gives the paths h, data, java and profile. Around them SetUp places
// things the game must not reach (a key and notes in the home) and things it may only read.
class SandboxedGame : public ::testing::Test, protected sandbox_test::DataFolder {
 protected:
  LaunchSettings settings;
  // Owns the descriptors that settings names by plain number. They must stay open until the launch
  // has used them, so entries are added and not taken out; growth of the vector moves the owners
  // but leaves the numbers as they are.
  std::vector<dori::UniqueFd> held;

  // Opens `path` for the sandbox to hold, as the launcher does.
  int hold(const fs::path& path, int flags) {
    held.emplace_back(::open(path.c_str(), flags | O_CLOEXEC));
    // ASSERT_TRUE cannot stand here, since it returns without a value and this function returns an
    // int.
    EXPECT_TRUE(held.back()) << path;
    return held.back().get();
  }

  // The files come first and the calls to hold last, because each descriptor is opened on a file
  // or folder that must already exist.
  void SetUp() override {
    write_file(h / ".ssh/id_rsa", "secret");
    write_file(h / "notes.txt", "private");
    write_file(java / "bin/java", kFakeJava);
    // The fake Java is a bash script started by its path, so it needs execute bits; the add option
    // keeps the permissions write_file gave it.
    fs::permissions(java / "bin/java", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    write_file(profile / "instance.json", "{\"sandbox\":true}");
    write_file(profile / "fabric-loader.txt", "0.16.0");
    // The probe scenario writes into saves without creating it, so that folder must be there or
    // its profile check would report no for the wrong reason.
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
    // The script uses these two to name places outside its profile by their real paths. Its checks
    // then test access to the true home and data folder, not to whatever HOME means in the
    // sandbox.
    settings.env = {{"REAL_HOME", h.string()}, {"DATA", data.string()}};
    settings.write_protected = {data / "config", data / "gamedata"};
    settings.game_dir_fd = hold(profile, O_RDONLY | O_DIRECTORY);
    // O_PATH ties a descriptor to the file itself without opening it for reading. The name beside
    // it says where in the profile that file is to appear, even if another file has since taken
    // the name.
    settings.read_only_files = {{hold(profile / "instance.json", O_PATH), "instance.json"},
                                {hold(profile / "fabric-loader.txt", O_PATH), "fabric-loader.txt"}};
  }

  // Why the sandbox cannot run here, printed for the skip; nothing when it can.
  static std::optional<std::string> no_sandbox() {
    // Tests call this first and skip themselves with the reason, because GTEST_SKIP returns only
    // from the function it stands in.
    auto probed = bwrap::probe();
    if (probed) return std::nullopt;
    const std::string why = "no sandbox on this machine: " + probed.error().full();
    std::fprintf(stderr, "%s\n", why.c_str());
    return why;
  }

  // Launches the fake game and waits for its exit code. The variables are written into settings
  // and stay there for later runs in the same test: in ExitCodeOrSignalComesBack, CODE=255 is
  // still set during the signal cases, which do not read it. An entry in env wins over the
  // scenario argument if it also names SCENARIO.
  dori::Result<int> run(const std::string& scenario, std::map<std::string, std::string> env = {}) {
    settings.env["SCENARIO"] = scenario;
    for (auto& [k, v] : env) settings.env[k] = v;
    return modrinth_sandbox::launch(settings, profile);
  }

  std::map<std::string, std::string> report() {
    std::map<std::string, std::string> out;
    std::istringstream in(read_file(profile / "report.txt"));
    for (std::string line; std::getline(in, line);) {
      // Splits at the first equals sign, so "etc-ssh=no" gives the key etc-ssh and the value no.
      // In a line without one, eq + 1 wraps round to 0 and the whole line becomes both key and
      // value, which a comparison with the expected map then shows.
      const auto eq = line.find('=');
      out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  }
};

TEST_F(SandboxedGame, SeesAndChangesOnlyWhatItMay) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  // The net check connects to this port from the sandbox and must read the word hello, so a yes
  // means that the game reached a server on the host's loopback. The server has to live until run
  // returns.
  dori::testsupport::RawServer server([](auto& session) { session.write("hello\n"); });
  testing::internal::CaptureStderr();
  auto code = run("probe", {{"PORT", std::to_string(server.port())}});
  // The capture ends before the first ASSERT, which may leave the test at once. GoogleTest allows
  // one stderr capture at a time, so one left open would break the next test that starts one.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(code) << code.error().full();
  EXPECT_EQ(*code, 42) << "the game's own exit code, whatever it wrote meanwhile";
  // The text is compared whole, so any further output from the launch on stderr fails the test
  // too.
  EXPECT_EQ(err, "[Dori sandbox] The game runs in the sandbox: it can only change files in its profile folder\n");

  // The expected map holds every line the probe reports except tmpdir. Comparing whole maps means
  // a check that never ran, or a new one not listed here, fails as surely as a wrong answer. A new
  // check in the script needs its entry here.
  const std::map<std::string, std::string> want = {
      {"profile", "yes"},   {"ssh", "no"},        {"home", "no"},        {"instance", "no"},
      {"instance-move", "no"}, {"loader-pin", "no"}, {"config", "no"},   {"gamedata", "no"},
      {"temp", "yes"},      {"net", "yes"},       {"inside", "1"},       {"etc-passwd", "yes"},
      {"etc-shadow", "no"}, {"etc-gshadow", "no"}, {"etc-ssh", "no"},    {"pid1-trace", "no"},
      {"pid1-status", "no"}, {"held-fds", "no"}};
  auto got = report();
  const fs::path temp = got["tmpdir"];
  // The folder's name differs from run to run, so it is taken out of the map and tested on its own
  // below.
  got.erase("tmpdir");
  EXPECT_EQ(got, want);
  // The private temporary folder goes with the game.
  EXPECT_TRUE(temp.filename().string().starts_with("modrinth-sandbox-")) << temp;
  EXPECT_FALSE(fs::exists(temp));
  // From here the real files are read from outside the sandbox, which does not depend on what the
  // script reported. The first one shows that a permitted write lands in the real profile and not
  // in a copy that vanishes with the game.
  EXPECT_EQ(read_file(profile / "saves/made-by-game"), "made\n");
  EXPECT_EQ(read_file(profile / "instance.json"), "{\"sandbox\":true}");
  EXPECT_EQ(read_file(profile / "fabric-loader.txt"), "0.16.0");
  EXPECT_FALSE(fs::exists(data / "config/evil.json"));
  EXPECT_FALSE(fs::exists(data / "gamedata/assets/skins/evil.png"));
}

// The sandbox holds the files the launcher opened and checked, whatever has
// taken their names since: it refuses, or shows the opened file read-only,
// and never what a link in its place leads to.
TEST_F(SandboxedGame, HeldFilesAreShownAsOpened) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  const fs::path secret = h / ".ssh/id_rsa";
  // Each entry names what takes the place of instance.json and the action that puts it there. The
  // link target is relative to the profile, as a link is resolved from its own folder: from
  // .dado-divovu/instances/p it becomes ../../../.ssh/id_rsa.
  const std::vector<std::pair<std::string, std::function<void()>>> swaps = {
      {"a link to a file outside",
       [&] { fs::create_symlink(fs::relative(secret, profile), profile / "instance.json"); }},
      {"a file of the game's", [&] { write_file(profile / "instance.json", "{\"sandbox\":false}"); }},
  };
  for (const auto& [what, put] : swaps) {
    SCOPED_TRACE(what);
    // The end of the previous round removed this file, so each round writes it again and opens a
    // new descriptor for it. That descriptor replaces the first entry of read_only_files; the one
    // for fabric-loader.txt stays as SetUp made it.
    write_file(profile / "instance.json", "{\"sandbox\":true}");
    settings.read_only_files.front().fd = hold(profile / "instance.json", O_PATH);
    // A rename keeps the file and changes only its name, so the held descriptor now refers to
    // kept.json. Only then is the old name free for put to fill.
    ASSERT_EQ(::rename((profile / "instance.json").c_str(), (profile / "kept.json").c_str()), 0);
    put();
    testing::internal::CaptureStderr();
    auto code = run("held");
    testing::internal::GetCapturedStderr();
    // Refused: bubblewrap ends before the game starts, which then fails.
    if (!fs::exists(profile / "seen.txt")) {
      EXPECT_TRUE(!code || *code != 0);
    } else {
      // The exact match rules out three things at once: the swapped file would show false, a
      // followed link would show the secret, and a visible key would add the word visible.
      EXPECT_EQ(read_file(profile / "seen.txt"), "{\"sandbox\":true}") << "the opened file, and nothing else";
    }
    // The held scenario also tries to overwrite instance.json. The opened file now goes by the
    // name kept.json, so its old content shows that the write did not get through.
    EXPECT_EQ(read_file(profile / "kept.json"), "{\"sandbox\":true}");
    EXPECT_EQ(read_file(secret), "secret");
    // A seen.txt left from this round would make a refused launch in the next look like a started
    // game. Removing a link takes away the link and not the key it points to, and a missing file
    // is no error.
    for (const char* name : {"instance.json", "kept.json", "seen.txt"}) fs::remove(profile / name);
  }
}

// An abstract Unix socket the test listens on, as a session bus may.
class AbstractListener {
 public:
  // The process number keeps names apart between test programs running at once, and the counter
  // keeps them apart within one.
  AbstractListener() : name_("dori-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_)) {
    fd_ = dori::UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The zeroed address leaves sun_path[0] as a null byte, which marks the name as abstract; the
    // name itself is copied in behind it.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name_.data(), name_.size());
    // An abstract name has no terminator: every byte within the given length belongs to it. For
    // dori-test-1234-1 that is 2 for the family, 1 for the leading null and 16 for the name, 19 in
    // all. The size of the whole structure would add trailing zeros and so make another name.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
    // A failed bind or listen drops the descriptor, which is what listening() reports. Nothing
    // calls accept: a client's connect completes as long as the queue has room.
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&addr), size) != 0 || ::listen(fd_.get(), 4) != 0)
      fd_.reset();
  }
  bool listening() const { return fd_.valid(); }
  const std::string& name() const { return name_; }

 private:
  static inline int count_ = 0;
  std::string name_;
  dori::UniqueFd fd_;
};

// The link is resolved here because self means whichever process reads it; in a child, the
// unresolved path would name that child's program.
fs::path this_program() { return fs::canonical("/proc/self/exe"); }

// The session bus of an older desktop listens on an abstract address, which
// the shared network reaches; the kernel's Landlock scopes keep the game
// from sockets made outside its sandbox.
TEST_F(SandboxedGame, AbstractSocketsOutsideAreOutOfReach) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  const int abi = modrinth_sandbox::backend::landlock::abi_version();
  if (abi < 6)
    GTEST_SKIP() << "Landlock ABI " << abi << " here: scoping abstract Unix sockets needs ABI 6 (Linux 6.12)";
  AbstractListener bus;
  ASSERT_TRUE(bus.listening());
  // The same client must first succeed outside the sandbox. Otherwise a no from inside could just
  // as well come from a dead listener or a wrong name.
  ASSERT_EQ(run_program({this_program().string(), "--connect-abstract", bus.name()}), 0) << "reachable from outside";
  testing::internal::CaptureStderr();
  auto code = run("connect", {{"TOOL", this_program().string()}, {"NAME", bus.name()}, {"DISPLAY", ""}});
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(code) << code.error().full();
  EXPECT_EQ(report()["reached"], "no");
}

// A private X server for one test; no display where Xvfb is missing.
class XServer {
 public:
  // Starts Xvfb and lets it choose a free display number, which it writes to descriptor 3. Each
  // failure on the way returns early or falls through with display_ unset, so the caller tests
  // display() and skips.
  XServer() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    int ends[2];
    // Both ends close on exec, so the server does not inherit them under their own numbers. The
    // dup2 action below makes descriptor 3, whose copy stays open across the exec.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    dori::UniqueFd read_end(ends[0]);
    dori::UniqueFd write_end(ends[1]);
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "64x64x24"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the server holds the write end. If it exits early, read returns 0 and
    // the loop ends at once instead of waiting out the 30 seconds.
    write_end.reset();
    if (rc != 0) {
      // After a failed spawn the value of pid_ is unspecified; -1 tells the destructor that there
      // is nothing to stop.
      pid_ = -1;
      return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The number may arrive in pieces, so the text grows until its newline is there. Each poll
    // waits at most 100 ms, which lets the deadline be checked even when the server stays silent.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{read_end.get(), POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char block[16];
      const ssize_t n = ::read(read_end.get(), block, sizeof block);
      if (n <= 0) break;
      number.append(block, static_cast<std::size_t>(n));
    }
    // Without the newline the number may be cut short and is not used. The text "99" followed by a
    // newline becomes the display ":99".
    if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
  }
  ~XServer() {
    // This guard matters: kill with 0 signals the caller's whole process group, and with -1 every
    // process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would hold the same pid, and both destructors would then signal and reap it.
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::optional<std::string>& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> display_;
};

// The X library tries a local display's abstract socket first and gives up
// when it is refused: the scopes must leave the game its window.
TEST_F(SandboxedGame, TheX11DisplayStillOpens) {
  if (auto why = no_sandbox()) GTEST_SKIP() << *why;
  if (::access("/usr/bin/xdpyinfo", X_OK) != 0) GTEST_SKIP() << "no xdpyinfo here (Debian x11-utils)";
  XServer x;
  if (!x.display()) GTEST_SKIP() << "no Xvfb here (Debian xvfb)";
  testing::internal::CaptureStderr();
  auto code = run("display", {{"DISPLAY", *x.display()}});
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(code) << code.error().full();
  EXPECT_EQ(report()["display"], "yes");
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
    // The map is sorted by key, so the trace takes the first and last values in that order: CODE
    // comes before SCENARIO and gives "3 exit", while SCENARIO comes before SIGNAL and gives
    // "signal KILL".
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
  // Empty means that launch never returned, which differs from a returned error. The game thread
  // writes it, so it is read only after join.
  std::optional<dori::Result<int>> code;
  testing::internal::CaptureStderr();
  // The launch blocks until the game ends, so it gets its own thread, and that thread can then be
  // sent the signal directly.
  std::thread game([&] { code = run("stop"); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The script sets its trap before it creates ready. Once the file is there, a SIGTERM runs the
  // trap; sent earlier, it could end the shell before the trap was in place.
  while (!fs::exists(profile / "ready") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(profile / "ready"));
  // The stop signal reaches the launching thread, which passes it on.
  ::pthread_kill(game.native_handle(), SIGTERM);
  game.join();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(code && *code) << (code ? code->error().full() : "no result");
  // The trap exits with 42, while a game killed by the signal would give 1. The code and the
  // stopped file together show that the game got to run its own cleanup.
  EXPECT_EQ(**code, 42);
  EXPECT_EQ(read_file(profile / "stopped"), "stopped\n");
}

// When bubblewrap is missing, fails or is too old, the launch must return an error and never run
// the game unconfined. PATH is narrowed to one empty folder, into which the second half puts a
// fake bwrap.
TEST_F(SandboxedGame, FailsClosedWithoutBubblewrap) {
  TempDir bin;
  {
    ScopedEnv path("PATH", bin.path().string());
    auto code = run("exit");
    ASSERT_FALSE(code);
    EXPECT_EQ(code.error().full(), "creating the sandbox: bubblewrap (bwrap) is not installed");
  }
  ScopedEnv path("PATH", bin.path().string());
  const std::vector<std::pair<std::string, std::string>> cases = {
      // It cannot make its namespaces here.
      {"echo 'bwrap: No permissions to create new namespace' >&2\nexit 1",
       "this system does not allow unprivileged user namespaces"},
      // Older than 0.8, it has no descriptor binds.
      {"for a; do\n"
       "  [ \"$a\" = --ro-bind-fd ] && { echo 'bwrap: Unknown option --ro-bind-fd' >&2; exit 1; }\n"
       "done\nexit 0",
       "bubblewrap (bwrap) is older than 0.8: the sandbox needs its --bind-fd"},
  };
  for (const auto& [script, want] : cases) {
    SCOPED_TRACE(want);
    // The fakes get by with the narrowed PATH because the interpreter is given in full and they
    // use only shell builtins. The second one complains only if it meets --ro-bind-fd among its
    // arguments, so its error also shows that the launch passes that option.
    write_file(bin / "bwrap", "#!/bin/sh\n" + script + "\n");
    fs::permissions(bin / "bwrap", fs::perms::owner_all);
    auto code = run("exit");
    ASSERT_FALSE(code);
    EXPECT_EQ(code.error().full(), "creating the sandbox: " + want);
  }
}

TEST_F(SandboxedGame, FailuresBeforeTheGameStarts) {
  // A backend whose bwrap is never reached: these fail before any start.
  bwrap::BwrapEnv backend({"/nonexistent/bwrap", "/nonexistent/helper"});
  // One defect per case: change spoils a copy of the working settings or the profile path, and
  // want is the full error, whose first words name the stage that failed.
  struct Case {
    std::function<void(LaunchSettings&, fs::path&)> change;
    std::string want;
  };
  // The colon separates classpath entries, so /a:b.jar would be read as two. The strings with a
  // null byte need their length of 3, or they would end at the a. The byte is at position 1 in the
  // argument, but at 5 in the variable, which is counted as BAD=a and then the null.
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
    // Fresh copies each round keep one case's defect out of the next. The copied settings still
    // name the descriptors that held keeps open.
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

// Root keeps more power in the sandbox than an ordinary user (capabilities,
// the files root owns): as root, the real runs above go again as `nobody`.
TEST(SandboxAsOrdinaryUser, TheRealRunsHoldToo) {
  const std::vector<std::string> tests = {"SeesAndChangesOnlyWhatItMay", "HeldFilesAreShownAsOpened",
                                          "AbstractSocketsOutsideAreOutOfReach", "TheX11DisplayStillOpens",
                                          "ExitCodeOrSignalComesBack"};
  std::string filter;
  // Gives a GoogleTest filter such as SandboxedGame.A:SandboxedGame.B: in which the empty pattern
  // after the last colon matches no test. The names are plain text, so a renamed test must be
  // renamed here too.
  for (const auto& t : tests) filter += "SandboxedGame." + t + ":";
  const auto run = dori::testsupport::rerun_as_nobody(filter);
  if (run.skipped) GTEST_SKIP() << *run.skipped;
  // Skipped tests still give exit code 0, so the output is searched for the skip before the code
  // is judged.
  if (run.output.find("[  SKIPPED ] SandboxedGame.SeesAndChangesOnlyWhatItMay") != std::string::npos)
    GTEST_SKIP() << "no sandbox for nobody here:\n" << run.output;
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // A filter that matches nothing also ends with 0. This line asks for proof that at least the
  // main test ran and passed.
  EXPECT_NE(run.output.find("[       OK ] SandboxedGame.SeesAndChangesOnlyWhatItMay"), std::string::npos) << run.output;
}

}  // namespace
