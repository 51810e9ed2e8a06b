// The launcher program's start in its real window (run under Xvfb, as
// `xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/dori_start_window_bench`),
// from the exec to Home, and what the process then holds resident at Home,
// signed out and signed in with a skin. The program is started as a player
// starts it, in a home of its own that has seen a start before, with its
// services on a loopback fixture, drawing as it chooses (under Xvfb, which
// offers OpenGL no graphics card, it presents in software and loads no
// OpenGL). Its performance trace (DORI_PERF) tells when each step ran and
// when each frame was presented. The times are from the moment before the
// exec, on the wall clock the trace uses:
//   splash      the first frame presented (the splash's first frame);
//   home built  the start's last step built Home behind the splash (the
//               splash's entrance plays 374 ms from its first pulse before
//               that: a fixed length);
//   home frame  the first frame presented after Home was built: the first
//               one whose page is Home, under the splash's exit;
//   home shown  the first frame presented 180 ms after that or later, when
//               the exit shows the shell (a fixed delay).
// Each start is made five times against the same program's trace; the
// medians are printed (DORI_BENCH_TRACE=1 prints the last start's trace;
// DORI_BENCH_LAUNCHER names another build of the program to start, to
// compare in one run). Then the last start is read every second for 10 s
// at Home: its resident set and anonymous part, and at the first second
// and the last what each mapped file and the anonymous memory hold, largest
// first; signed in, the same again after a click on the rail's Home.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/saved_account.hpp"
#include "live_launcher.hpp"
#include "start/start_fixture.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dori::testsupport::ScopedEnv;

constexpr int kStarts = 5;
constexpr int kWatchSeconds = 10;
constexpr double kShellShowsAfterMs = 180;

std::string read_all(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The trace's lines as (milliseconds of the wall clock, text).
std::vector<std::pair<double, std::string>> trace(const fs::path& perf) {
  std::vector<std::pair<double, std::string>> out;
  std::istringstream lines(read_all(perf));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    out.emplace_back(std::stod(line.substr(0, space)), line.substr(space + 1));
  }
  return out;
}

// One start's steps, in milliseconds from the exec.
struct Start {
  std::map<std::string, double> at;
  double splash = 0, home_built = 0, home_frame = 0, home_shown = 0;
};

bool is_frame(const std::string& text) { return text.rfind("frame ", 0) == 0; }

// The start's steps once Home's shell has shown, or none.
std::optional<Start> steps(const fs::path& perf, double exec_ms) {
  Start s;
  for (const auto& [ms, text] : trace(perf)) {
    const double t = ms - exec_ms;
    if (!is_frame(text)) {
      s.at.emplace(text, t);
      if (text == "home_built") s.home_built = t;
      continue;
    }
    if (s.splash == 0) s.splash = t;
    if (s.home_built > 0 && s.home_frame == 0) s.home_frame = t;
    if (s.home_built > 0 && s.home_shown == 0 && t >= s.home_frame + kShellShowsAfterMs) {
      s.home_shown = t;
      return s;
    }
  }
  return std::nullopt;
}

// The launcher program of this tree, or the one DORI_BENCH_LAUNCHER names
// (another build, to compare against in the same run).
const char* program() {
  const char* other = std::getenv("DORI_BENCH_LAUNCHER");
  return other && *other ? other : DORI_LAUNCHER_EXE;
}

// The launcher program in a home of its own that has seen a start before.
class Launcher {
 public:
  explicit Launcher(bool signed_in) {
    dori::testsupport::write_loopback_endpoints(home_.data_dir(), server_.base_url());
    dori_launcher::testing::write_returning_home(home_.data_dir());
    if (signed_in) {
      dori_launcher::testing::save_signed_in_player(home_.data_dir());
      dori_bench::route_signed_in_player(server_);
    }
    const std::string out = (home_.path() / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char* argv[] = {const_cast<char*>(program()), nullptr};
    exec_ms_ = static_cast<double>(dori::clock::now_nanos()) / 1e6;
    if (posix_spawn(&pid_, program(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Launcher() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(pid_, nullptr, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // The start's steps, once Home's shell shows (waited for at most 90 s).
  std::optional<Start> started() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (auto s = steps(perf(), exec_ms_)) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  pid_t pid() const { return pid_; }
  // The trace up to when the shell showed, in milliseconds from the exec.
  void print_trace(double until) const {
    for (const auto& [ms, text] : trace(perf())) {
      if (ms - exec_ms_ > until) break;
      std::printf("  %8.1f  %s\n", ms - exec_ms_, text.c_str());
    }
  }
  std::string output() const { return read_all(home_.path() / "output.txt"); }

 private:
  fs::path perf() const { return home_.path() / "perf.txt"; }

  dori::testsupport::TempHome home_;
  dori::testsupport::FixtureServer server_;
  ScopedEnv perf_{"DORI_PERF", (home_.path() / "perf.txt").string()};
  // The launcher's own choice of drawing, whatever the bench was given.
  ScopedEnv software_{"DORI_SOFTWARE", std::nullopt};
  pid_t pid_ = -1;
  double exec_ms_ = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// A field of /proc/<pid>/smaps_rollup in KiB.
long rollup_kib(pid_t pid, const std::string& key) {
  std::istringstream lines(read_all("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// What each mapped file (or kind of anonymous mapping) holds resident, KiB.
std::vector<std::pair<long, std::string>> resident_by_mapping(pid_t pid) {
  std::map<std::string, long> by;
  std::istringstream lines(read_all("/proc/" + std::to_string(pid) + "/smaps"));
  std::string name;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const bool header = std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ');
    if (header) {
      std::istringstream fields(line);
      std::string range, perms, offset, dev, inode;
      fields >> range >> perms >> offset >> dev >> inode;
      // A mapping of no file has no name: getline leaves the last one's.
      name.clear();
      std::getline(fields >> std::ws, name);
      if (name.empty()) name = "[anonymous]";
      continue;
    }
    if (line.rfind("Rss:", 0) == 0) by[name] += std::stol(line.substr(4));
  }
  std::vector<std::pair<long, std::string>> out;
  for (const auto& [n, kib] : by) out.emplace_back(kib, n);
  std::sort(out.rbegin(), out.rend());
  return out;
}

int thread_count(pid_t pid) {
  std::istringstream lines(read_all("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// Home's resident set every second for the span, then its mappings.
std::string largest_mappings(pid_t pid) {
  std::string out;
  int shown = 0;
  for (const auto& [kib, name] : resident_by_mapping(pid)) {
    if (kib < 512 || ++shown > 16) break;
    char line[512];
    std::snprintf(line, sizeof line, "\n    %6.1f  %s", mib(kib), name.c_str());
    out += line;
  }
  return out;
}

// Home's resident set every second for the span, and its mappings at the
// first second and the last.
void watch_home(const Launcher& launcher, const std::string& look) {
  std::printf("%s, resident / anonymous MiB every second at Home:", look.c_str());
  double most = 0;
  std::string first;
  for (int s = 0; s < kWatchSeconds; ++s) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double rss = mib(rollup_kib(launcher.pid(), "Rss:"));
    most = std::max(most, rss);
    std::printf(" %.1f/%.1f", rss, mib(rollup_kib(launcher.pid(), "Anonymous:")));
    if (s == 0) first = largest_mappings(launcher.pid());
  }
  std::printf("; most %.1f; %d threads\n", most, thread_count(launcher.pid()));
  std::printf("  resident by mapping at the first second (MiB):%s\n", first.c_str());
  std::printf("  and at the last:%s\n", largest_mappings(launcher.pid()).c_str());
  std::fflush(stdout);
}

// A click on the rail's Home (Home already shown), as a player's hand comes
// to the window: Home's figure plays from then on (an untouched window plays
// nothing). False when xdotool found no window.
bool click_on_window(pid_t pid) {
  const std::string command = "xdotool search --onlyvisible --pid " + std::to_string(pid) +
                              " | head -n 1 | xargs -r -I{} xdotool mousemove --window {} 36 120 click 1";
  return std::system(command.c_str()) == 0;
}

void start_window(benchmark::State& state, bool signed_in) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  const std::string look = signed_in ? "signed in" : "signed out";
  for (auto _ : state) {
    std::vector<double> splash, built, frame, shown, begin, main;
    for (int i = 0; i < kStarts; ++i) {
      Launcher launcher(signed_in);
      const std::optional<Start> s = launcher.started();
      if (!s) {
        state.SkipWithError(("Home's shell never showed: " + launcher.output()).c_str());
        return;
      }
      const auto mark = [&](const char* name) { return s->at.count(name) ? s->at.at(name) : -1.0; };
      std::printf("%s start %d: main %.0f, begin %.0f, splash_built %.0f, splash frame %.0f, home built %.0f, "
                  "home frame %.0f, home shown %.0f ms\n",
                  look.c_str(), i + 1, mark("main"), mark("begin"), mark("splash_built"), s->splash, s->home_built,
                  s->home_frame, s->home_shown);
      main.push_back(mark("main"));
      begin.push_back(mark("begin"));
      splash.push_back(s->splash);
      built.push_back(s->home_built);
      frame.push_back(s->home_frame);
      shown.push_back(s->home_shown);
      if (i + 1 < kStarts) continue;
      // DORI_BENCH_TRACE=1: the last start's whole trace.
      if (std::getenv("DORI_BENCH_TRACE")) launcher.print_trace(s->home_shown);
      watch_home(launcher, look);
      if (signed_in && click_on_window(launcher.pid())) watch_home(launcher, look + ", after a click on Home");
    }
    std::printf("%s medians: main %.0f, begin %.0f, splash frame %.0f, home built %.0f, home frame %.0f, "
                "home shown %.0f ms\n\n",
                look.c_str(), median(main), median(begin), median(splash), median(built), median(frame), median(shown));
    std::fflush(stdout);
    state.counters["splash_ms"] = median(splash);
    state.counters["home_frame_ms"] = median(frame);
    state.counters["home_shown_ms"] = median(shown);
  }
}

BENCHMARK_CAPTURE(start_window, signed_out, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(start_window, signed_in, true)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
