// The launcher program with its real window on an X server (run under
// Xvfb): the start's performance marks, the window's title and class, the
// exit when the window closes, SIGTERM, and the top bar's search driven from
// the keyboard.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/first_start.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "saved_account.hpp"
#include "start/start_fixture.hpp"
#include "x_window.hpp"

extern char** environ;

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::ScopedEnv;


// Waits up to 90 s (a window starts slowly on a loaded machine).
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

using dori::testsupport::read_or_empty;

// The mark names of the perf file in order, other lines left out.
std::vector<std::string> marks(const fs::path& perf, const std::vector<std::string>& wanted) {
  std::vector<std::string> out;
  std::istringstream lines(read_or_empty(perf));
  std::string line;
  while (std::getline(lines, line)) {
    const std::string name = line.substr(line.find(' ') + 1);
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) out.push_back(name);
  }
  return out;
}

// The time of the perf file's first mark of that name (milliseconds of the
// launcher's clock); none when it is not there.
std::optional<double> mark_time(const fs::path& perf, const std::string& wanted) {
  std::istringstream lines(read_or_empty(perf));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos && line.substr(space + 1) == wanted) return std::stod(line.substr(0, space));
  }
  return std::nullopt;
}

// A launcher with a home of its own whose services are a local fixture.
class Launcher {
 public:
  Launcher() {
    dori::testsupport::write_loopback_endpoints(home_.data_dir(), server_.base_url());
    serve_default_fabric_api();
  }
  // The launcher of the test tree reports each guard failure (a host that
  // is not this machine) on its output: the test fails on it.
  ~Launcher() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    const std::string printed = output();
    EXPECT_EQ(printed.find(dori::guards::kFailureLine), std::string::npos) << printed;
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  void start(std::vector<std::string> args = {}) {
    const std::string out = (home_.path() / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    args.insert(args.begin(), DORI_LAUNCHER_EXE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, DORI_LAUNCHER_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  // The wait status once it ended; none after 90 s.
  std::optional<int> ended() {
    int status = 0;
    if (!eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return std::nullopt;
    ended_ = true;
    return status;
  }

  fs::path perf() const { return home_.path() / "perf.txt"; }
  fs::path data() const { return home_.data_dir(); }
  dori::testsupport::FixtureServer& server() { return server_; }
  std::string output() const { return read_or_empty(home_.path() / "output.txt"); }
  pid_t pid() const { return pid_; }

 private:
  dori::testsupport::TempHome home_;
  dori::testsupport::FixtureServer server_;
  ScopedEnv perf_{"DORI_PERF", (home_.path() / "perf.txt").string()};
  // Drawing on the CPU: no OpenGL driver to wait for.
  ScopedEnv software_{"DORI_SOFTWARE", "1"};
  // SDL's X11 library keeps what the process leaks at exit out of reach.
  ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"};
  pid_t pid_ = -1;
  bool ended_ = false;

  // The first start's profile gets its Fabric API: a failed download would
  // open a message at a moment of its own and take the keys a test sends.
  void serve_default_fabric_api() {
    const auto row = dori_core::launch::SupportedVersion::lookup(dori_launcher::app::kDefaultProfileVersion);
    ASSERT_TRUE(row);
    const std::string jar = "/net/fabricmc/fabric-api/fabric-api/" + row->api_version + "/fabric-api-" +
                            row->api_version + ".jar";
    const std::string bytes = dori::testsupport::zip_bytes(
        {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "fabric-api", "version": ")" + row->api_version + "\"}"}});
    server_.route("GET", jar, dori::testsupport::Reply::text(bytes));
    server_.route("GET", jar + ".sha1", dori::testsupport::Reply::text(dori_core::download::sha1_hex(bytes)));
  }
};

// The window asked to close: the launcher's wait status (none after 90 s)
// and the time from the request to the process's end, printed.
struct Closed {
  std::optional<int> status;
  std::chrono::milliseconds took{};
};
Closed close_window(Launcher& launcher, const char* what) {
  const auto asked = std::chrono::steady_clock::now();
  if (!ask_window_to_close(kTitle)) return {};
  Closed closed;
  closed.status = launcher.ended();
  closed.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  std::printf("window close to process end, %s: %lld ms\n", what, static_cast<long long>(closed.took.count()));
  return closed;
}

const std::vector<std::string> kStart = {"main",    "startup_done", "event_loop_built", "setup_called",
                                         "created", "begin",        "splash_built",     "home_built"};
const std::vector<std::string> kEnd = {"stopped", "instant_play_down", "social_down", "loop_ended", "ui_dropped"};

TEST(LiveLauncher, OpensItsWindowAndClosesCleanly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Launcher launcher;
  launcher.start();
  ASSERT_TRUE(eventually([&] { return marks(launcher.perf(), {"home_built"}).size() == 1; })) << launcher.output();
  EXPECT_EQ(marks(launcher.perf(), kStart), kStart);
  ASSERT_TRUE(eventually([&] { return window_class(kTitle).has_value(); }));
  EXPECT_EQ(window_class(kTitle), "dado-divovu-launcher");
  // Set once the first frame is shown: the 256-pixel logo.
  ASSERT_TRUE(eventually([&] { return window_icon_size(kTitle).has_value(); }));
  EXPECT_EQ(window_icon_size(kTitle), (std::pair<long, long>{256, 256}));

  const std::optional<int> status = close_window(launcher, "never signed in").status;
  ASSERT_TRUE(status) << launcher.output();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(marks(launcher.perf(), kEnd), kEnd);
  EXPECT_NE(read_or_empty(launcher.data() / "config/launcher-window.json").find("\"width\":"), std::string::npos);
}

// Signed in to the service, whose "/v1/session/end" never answers: the
// window's close still ends the process in about 3 s.
TEST(LiveLauncher, ASilentServiceHoldsTheCloseAtMostThreeSeconds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  using dori::testsupport::Reply;
  Launcher launcher;
  auto& server = launcher.server();
  dori::testsupport::write_file(launcher.data() / "config/network.json",
                                R"({"serverUrl": ")" + server.base_url() + "\"}");
  server.route("POST", "/v1/session/challenge", Reply::json(R"({"serverId":"s-1"})"));
  server.route("POST", "/session/minecraft/join", Reply::text("", 204));
  server.route("POST", "/v1/session/verify", Reply::json(R"({"sessionToken":"session-1"})"));
  server.route("POST", "/v1/heartbeat", Reply::json("{}"));
  Reply silent;
  silent.silent = true;
  server.route("POST", "/v1/session/end", silent);
  save_signed_in_player(launcher.data());
  launcher.start();
  // The heartbeat carries the session token: the session is open.
  ASSERT_TRUE(eventually([&] { return server.count("POST", "/v1/heartbeat") > 0; })) << launcher.output();
  ASSERT_TRUE(eventually([&] { return window_class(kTitle).has_value(); }));

  const auto [status, held] = close_window(launcher, "the service silent");
  ASSERT_TRUE(status) << launcher.output();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(server.count("POST", "/v1/session/end"), 1u);
  EXPECT_GE(held, std::chrono::milliseconds(2900)) << "the exit waits for the service";
  EXPECT_EQ(marks(launcher.perf(), kEnd), kEnd);
  // The wait for the service itself, between the marks around it: the
  // close's other steps take seconds more on a loaded two-core machine
  // (the whole close took 21 s there), this wait ends at 3 s; waiting out
  // the request's own 15 s limit would hold it at least that long.
  const std::optional<double> asked = mark_time(launcher.perf(), "instant_play_down");
  const std::optional<double> gave_up = mark_time(launcher.perf(), "social_down");
  ASSERT_TRUE(asked && gave_up);
  std::printf("the wait for the silent service: %.0f ms\n", *gave_up - *asked);
  EXPECT_GE(*gave_up - *asked, 2900) << "the exit waits for the service";
  EXPECT_LT(*gave_up - *asked, 15000) << "not the request's own 15 s limit";
}

TEST(LiveLauncher, PerfTourVisitsTheListedPagesAndEndsTheLauncher) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Launcher launcher;
  launcher.start({"-Ddori.perfTour=1,1", "-Ddori.perfPages=store,home"});
  const std::optional<int> status = launcher.ended();
  ASSERT_TRUE(status) << launcher.output();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const std::vector<std::string> tour = {"home_built",    "idle_home_start",   "idle_home_end",   "nav home",
                                         "nav_done home", "nav store",         "nav_done store",  "nav home",
                                         "nav_done home", "tour_end",          "idle_static_start", "idle_static_end",
                                         "exit"};
  EXPECT_EQ(marks(launcher.perf(), tour), tour);
  std::vector<std::string> samples;
  std::istringstream lines(read_or_empty(launcher.perf()));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(" mem ");
    if (at == std::string::npos) continue;
    samples.push_back(line.substr(at + 5, line.find(' ', at + 5) - at - 5));
    EXPECT_NE(line.find(" | skia res="), std::string::npos) << line;
    EXPECT_NE(line.find("anon="), std::string::npos) << line;
    std::printf("%s\n", line.c_str());
  }
  EXPECT_EQ(samples, (std::vector<std::string>{"home-idle", "home", "store", "home", "static-end"}));
}

// User plus system CPU time of the process in seconds, from /proc.
double cpu_seconds(pid_t pid) {
  std::istringstream in(read_or_empty("/proc/" + std::to_string(pid) + "/stat"));
  std::string text = in.str();
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stoull(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// How many frames the loop painted so far (its "frame" trace lines).
std::size_t frames(const fs::path& perf) {
  std::size_t n = 0;
  std::istringstream lines(read_or_empty(perf));
  for (std::string line; std::getline(lines, line);) n += line.find(" frame ") != std::string::npos;
  return n;
}

TEST(LiveLauncher, AnIdleWindowTakesAlmostNoCpu) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // The warm-up ends 3 s into the start instead of 25 s and the gate closes
  // after 3 s without input instead of 30 s: on a loaded machine the
  // warm-up's 25 s of animation clock took over a minute of wall time.
  const ScopedEnv warm_up{"DORI_WARM_UP_MS", "3000"};
  const ScopedEnv idle{"DORI_RENDER_GATE_IDLE_MS", "3000"};
  Launcher launcher;
  launcher.start();
  ASSERT_TRUE(eventually([&] { return marks(launcher.perf(), {"home_built"}).size() == 1; })) << launcher.output();
  ASSERT_TRUE(eventually([&] { return window_class(kTitle).has_value(); }));
  // Idle: the start's work is over once its warm-up has ended (the glow
  // holder goes, "warm_up_done") and the frame that
  // asks for is painted, and the window has gone without input long enough
  // for its render gate to close and pause the endless animations (the
  // home's player among them). A quiet alone is no sign of it: on a loaded
  // machine one frame of the running animations takes longer than any quiet
  // waited for.
  const auto frame_after = [&](const std::string& mark) {
    std::istringstream lines(read_or_empty(launcher.perf()));
    bool marked = false;
    for (std::string line; std::getline(lines, line);) {
      marked = marked || line.ends_with(" " + mark);
      if (marked && line.find(" frame ") != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(eventually([&] { return frame_after("warm_up_done"); })) << "the start's warm-up never ended";
  ASSERT_TRUE(eventually([&] { return !marks(launcher.perf(), {"render_gate active=false"}).empty(); }))
      << "the render gate never closed";
  // The frame the gate's closing may still paint.
  std::size_t painted = frames(launcher.perf());
  auto since = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] {
    const std::size_t now = frames(launcher.perf());
    if (now != painted) {
      painted = now;
      since = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - since > std::chrono::seconds(2);
  })) << "the window never stopped painting";
  ASSERT_EQ(marks(launcher.perf(), {"render_gate active=true", "render_gate active=false"}).back(),
            "render_gate active=false")
      << "the gate opened again";

  const double cpu_before = cpu_seconds(launcher.pid());
  const auto start = std::chrono::steady_clock::now();
  // The measurement's own span, not a wait for something to happen.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double percent = (cpu_seconds(launcher.pid()) - cpu_before) / seconds * 100;
  const std::size_t repainted = frames(launcher.perf()) - painted;
  std::printf("idle launcher window over %.1f s: %.2f%% of one core, %zu frames painted\n", seconds, percent,
              repainted);
  EXPECT_LT(percent, 2.0);
  EXPECT_EQ(repainted, 0u);
  // The clip libraries (FFmpeg and the codecs it brings, most of the idle
  // window's mapped libraries) come with the first clip, not with Home.
  const std::string maps = read_or_empty("/proc/" + std::to_string(launcher.pid()) + "/maps");
  ASSERT_FALSE(maps.empty());
  for (const char* library : {"libavcodec", "libavformat", "libswscale"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
  }

  ASSERT_TRUE(ask_window_to_close(kTitle));
  ASSERT_TRUE(launcher.ended());
}

TEST(LiveLauncher, SigtermEndsItAsTheSignalSays) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Launcher launcher;
  launcher.start();
  ASSERT_TRUE(eventually([&] { return marks(launcher.perf(), {"home_built"}).size() == 1; })) << launcher.output();
  ASSERT_EQ(::kill(launcher.pid(), SIGTERM), 0);
  const std::optional<int> status = launcher.ended();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
  EXPECT_EQ(WTERMSIG(*status), SIGTERM) << "128 + 15 = 143 to a shell";
}

// Another process writes the equipped wings: the locker watch reports it
// within about a second of its next round. The first round only records,
// so the writer writes new wings each second until the mark shows.
TEST(LiveLauncher, WingsWrittenByAnotherProcessReachTheLockerWatch) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Launcher launcher;
  launcher.start();
  ASSERT_TRUE(eventually([&] { return marks(launcher.perf(), {"home_built"}).size() == 1; })) << launcher.output();
  const std::string wings = (launcher.data() / "config" / "cosmetics-wings.json").string();
  const std::string mark = "locker_watch library_changed=false equip_changed=true";
  int written = 0;
  auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_TRUE(eventually([&] {
    if (!marks(launcher.perf(), {mark}).empty()) return true;
    if (std::chrono::steady_clock::now() - last >= std::chrono::seconds(1)) {
      last = std::chrono::steady_clock::now();
      const std::string content = "{\"wingsId\":\"w" + std::to_string(++written) + "\"}";
      const auto out = dori::spawn::run({"/bin/sh", "-c", "printf '%s' \"$2\" > \"$1\"", "sh", wings, content},
                                        dori::spawn::Stderr::Merge);
      EXPECT_TRUE(out && out->code == 0);
    }
    return false;
  })) << launcher.output();
  EXPECT_TRUE(marks(launcher.perf(), {"locker_watch library_changed=true equip_changed=true",
                                       "locker_watch library_changed=true equip_changed=false"})
                  .empty());
}

// X input as a user's: the pointer over the window (without a window
// manager the keys go where the pointer is), then keys and typed letters.
bool x_input(const std::vector<std::string>& args) {
  dori::spawn::Command command{"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  const auto out = dori::spawn::run(command, dori::spawn::Stderr::Merge);
  return out && out->code == 0;
}

TEST(LiveLauncher, CtrlKTypingServersAndEnterOpenTheServersPage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Launcher launcher;
  // A returning player's home: no welcome or look dialog comes up, at a
  // moment of its own, over the search.
  dori_launcher::testing::write_returning_home(launcher.data());
  launcher.start();
  ASSERT_TRUE(eventually([&] { return marks(launcher.perf(), {"home_built"}).size() == 1; })) << launcher.output();
  ASSERT_TRUE(eventually([&] {
    return x_input({"search", "--onlyvisible", "--name", std::string("^") + kTitle + "$", "mousemove", "--window",
                    "%1", "600", "400"});
  }));
  // Keys sent in the launcher's first seconds often find nothing to open
  // (lost before the window takes them, or the search not ready yet): the
  // search is opened again, emptied and typed in again.
  const auto opened = [&] { return marks(launcher.perf(), {"page servers"}).size() == 1; };
  bool servers = false;
  for (int attempt = 0; attempt < 4 && !servers; ++attempt) {
    if (attempt > 0) {
      ASSERT_TRUE(x_input({"key", "Escape"}));
    }
    ASSERT_TRUE(x_input({"key", "ctrl+k"}));
    if (attempt > 0) {
      ASSERT_TRUE(x_input({"key", "ctrl+a", "BackSpace"}));
    }
    ASSERT_TRUE(x_input({"type", "--delay", "30", "servers"}));
    ASSERT_TRUE(x_input({"key", "Return"}));
    servers = dori::testsupport::eventually(opened, std::chrono::seconds(20));
  }
  EXPECT_TRUE(servers) << launcher.output();
  ASSERT_TRUE(ask_window_to_close(kTitle));
  EXPECT_TRUE(launcher.ended());
}

// The resident memory of the process in kB, from /proc.
long rss_kb(pid_t pid) {
  std::istringstream lines(read_or_empty("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// Minimising starts a 4-second deadline, also when the window lost its
// focus to another program first: the page goes once it has passed and
// comes back when the window is restored.
TEST(LiveLauncher, AMinimisedLauncherReleasesItsPageAndRestoringBuildsItAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  WindowManager manager;
  if (!manager.running()) GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
  Launcher launcher;
  launcher.start();
  ASSERT_TRUE(eventually([&] { return marks(launcher.perf(), {"home_built"}).size() == 1; })) << launcher.output();
  const std::string title = std::string("^") + kTitle + "$";
  ASSERT_TRUE(eventually([&] { return x_input({"search", "--onlyvisible", "--name", title, "windowactivate", "--sync"}); }));
  const auto releases = [&] {
    const std::string out = launcher.output();
    std::size_t n = 0;
    for (std::size_t at = out.find("Launcher idle - page released"); at != std::string::npos;
         at = out.find("Launcher idle - page released", at + 1)) {
      ++n;
    }
    return n;
  };
  ClientWindow other("Other program", ::getpid());
  ASSERT_TRUE(other.open());
  for (const bool focus_lost_first : {false, true}) {
    SCOPED_TRACE(focus_lost_first ? "the focus went to another program first" : "minimised while focused");
    const std::size_t shown = marks(launcher.perf(), {"page home"}).size();
    const std::size_t released = releases();
    if (focus_lost_first) {
      other.activate();
      ASSERT_TRUE(eventually([&] { return active_window_title() == "Other program"; }));
    }
    const long rss_before = rss_kb(launcher.pid());
    const auto minimised = std::chrono::steady_clock::now();
    ASSERT_TRUE(x_input({"search", "--name", title, "windowminimize", "--sync"}));
    ASSERT_TRUE(eventually([&] { return releases() == released + 1; })) << launcher.output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - minimised).count();
    std::printf("minimised to the idle release: %.1f s; resident memory %ld kB before, %ld kB after\n", seconds,
                rss_before, rss_kb(launcher.pid()));
    // The deadline armed is the short one; how late its timer fires after it
    // depends on the machine's load, so the time is only kept short of the
    // unfocused window's 45 s.
    const std::vector<std::string> armed = marks(launcher.perf(), {"idle_deadline 4000", "idle_deadline 45000"});
    ASSERT_FALSE(armed.empty());
    EXPECT_EQ(armed.back(), "idle_deadline 4000") << "the 4-second deadline, not the 45 s of an unfocused window";
    EXPECT_GT(seconds, 3.5);
    EXPECT_LT(seconds, 40);
    EXPECT_EQ(marks(launcher.perf(), {"page home"}).size(), shown) << "released, not rebuilt";

    ASSERT_TRUE(x_input({"search", "--name", title, "windowactivate", "--sync"}));
    EXPECT_TRUE(eventually([&] { return marks(launcher.perf(), {"page home"}).size() == shown + 1; }))
        << launcher.output();
  }
  ASSERT_TRUE(ask_window_to_close(kTitle));
  EXPECT_TRUE(launcher.ended());
}

}  // namespace
}  // namespace dori_launcher::testing
