// The player's figure in the launcher's real window (run under Xvfb, as
// `xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/dori_figure_cpu_bench`):
// the process's processor time over the 30 s after a click on Home, on the
// Locker with "Full look" and on the Store, as a share of one core and split
// by thread (the UI thread, the render worker "dori-3d", the band threads,
// the rest), with the 3-D frames drawn in that span:
// how many, at what size, and what their preparation and raster cost on the
// worker a frame and a pixel, with the minor page faults and context
// switches of the worker and its band threads a frame. The signed-in player
// wears the built-in skin, or in the rows named "layered" a skin whose
// outer layer is opaque all over (a block of the relief per pixel). Then the 5 s after the render gate closed,
// which should cost nothing. The baseline is one core over the same wall
// span. Home is measured once more with OpenGL where the display has it
// (Mesa's llvmpipe under Xvfb, allowed with DORI_3D_GL_SOFTWARE=1).
// The launcher runs as a player's does, without the performance trace, and
// counts the frames it sent to be drawn; with DORI_PERF naming a trace file
// the frames' sizes and raster times come from the trace as well, and the
// shares then hold what writing the trace costs.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/app/watchdog.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "figure_skins.hpp"
#include "live/live_shell.hpp"
#include "live_launcher.hpp"

namespace {

namespace testing = dori_launcher::testing;
namespace locker = dori_launcher::screens::locker::view;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The pages are measured one after the other in this process: a closed
// window's deadline may not end it.
[[maybe_unused]] const dori_ui::app::QuitWatchdog kReplaced = dori_ui::app::set_quit_watchdog(nullptr);

// What a thread spent: processor ticks, minor page faults and context
// switches (those it asked for by waiting and those it was put out by).
struct Spent {
  long ticks = 0, faults = 0, switches = 0;
};

// Of each live thread of this process, by thread id, with its name; and
// the processor ticks of the whole process, ended threads included.
struct Ticks {
  std::map<long, std::pair<std::string, Spent>> threads;
  long process = 0;
};

// utime + stime and the minor faults of a /proc stat line (after the name
// in parentheses).
Spent stat_spent(const std::string& line) {
  Spent spent;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return spent;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 10) spent.faults = std::stol(field);
    if (i == 14 || i == 15) spent.ticks += std::stol(field);
  }
  return spent;
}

// Both context switch counts of a /proc status file.
long switches_in(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  long switches = 0;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && line.find("ctxt_switches") != std::string::npos) {
      switches += std::stol(line.substr(colon + 1));
    }
  }
  return switches;
}

std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

Ticks read_ticks() {
  Ticks t;
  t.process = stat_spent(first_line("/proc/self/stat")).ticks;
  DIR* dir = ::opendir("/proc/self/task");
  if (!dir) return t;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string at = std::string("/proc/self/task/") + e->d_name;
    Spent spent = stat_spent(first_line(at + "/stat"));
    spent.switches = switches_in(at + "/status");
    t.threads[std::stol(e->d_name)] = {first_line(at + "/comm"), spent};
  }
  ::closedir(dir);
  return t;
}

// A span's processor time as shares of one core: the process, and by
// thread group.
struct Shares {
  double process = 0, ui = 0, worker = 0, ended = 0, other = 0;
  // The other threads by name, numbered ones together ("llvmpipe-0" ...
  // as "llvmpipe"): with OpenGL on Mesa's llvmpipe, the share its own
  // threads take is what a real graphics card would do instead.
  std::map<std::string, double> others;
  // The render worker's and its live band threads' minor page faults and
  // context switches; the UI thread's page faults.
  long worker_faults = 0, worker_switches = 0, ui_faults = 0;
};

// A thread's name without the number that tells its copies apart.
std::string family_of(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])) != 0) --end;
  while (end > 0 && (name[end - 1] == '-' || name[end - 1] == ':')) --end;
  return end == 0 ? name : name.substr(0, end);
}

Shares shares(const Ticks& before, const Ticks& after, double seconds) {
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  const auto share = [&](long ticks) { return static_cast<double>(ticks) / tick / seconds; };
  Shares s;
  s.process = share(after.process - before.process);
  long live = 0;
  const long ui_thread = ::getpid();  // the loop runs on the main thread
  for (const auto& [tid, named] : after.threads) {
    const auto was = before.threads.find(tid);
    const Spent earlier = was == before.threads.end() ? Spent{} : was->second.second;
    const long spent = named.second.ticks - earlier.ticks;
    live += spent;
    if (named.first == "dori-3d" || named.first == "dori-3d-band") {
      s.worker_faults += named.second.faults - earlier.faults;
      s.worker_switches += named.second.switches - earlier.switches;
    }
    if (tid == ui_thread) {
      s.ui += share(spent);
      s.ui_faults += named.second.faults - earlier.faults;
    } else if (named.first == "dori-3d") {
      s.worker += share(spent);
    } else if (named.first == "dori-3d-band") {
      s.ended += share(spent);  // band threads kept from frame to frame
    } else {
      s.other += share(spent);
      s.others[family_of(named.first)] += share(spent);
    }
  }
  // Threads gone since the first reading (band threads let go meanwhile)
  // took the rest: the process's count holds what ended threads spent, and
  // its first reading what they had spent by then.
  s.ended += share(std::max(0L, after.process - before.process - live));
  return s;
}

// The 3-D frames of the trace between two instants (ms since 1970): the
// UI thread's "prepare3d {us} {w}x{h}" lines and the worker's
// "raster3d {us}" lines.
struct Frames {
  int prepared = 0, rastered = 0;
  double raster_us = 0;
  std::map<std::string, int> sizes;
  double pixels = 0;
};

Frames frames_between(const std::string& trace, double from_ms, double to_ms) {
  Frames f;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double at = 0;
    std::string what;
    if (!(words >> at >> what) || at < from_ms || at > to_ms) continue;
    if (what == "prepare3d") {
      std::string us, size;
      words >> us >> size;
      ++f.prepared;
      ++f.sizes[size];
      const std::size_t x = size.find('x');
      if (x != std::string::npos) f.pixels += std::stod(size.substr(0, x)) * std::stod(size.substr(x + 1));
    } else if (what == "raster3d") {
      double us = 0;
      words >> us;
      ++f.rastered;
      f.raster_us += us;
    }
  }
  return f;
}

double now_ms() { return static_cast<double>(dori::clock::now_nanos()) / 1e6; }

// Whether a 3-D figure shows on the page: its viewer lives in the window.
bool figure_shown(Ui& u, const std::string& page) {
  if (page == "home") return dori_launcher::screens::home_player::is_showing(u).has_value();
  const NodeId content = testing::content_host();
  for (const NodeId n : u.lookup_all(content, "StackPane")) {
    if (dori_ui::scene3d::view::viewer_handle_of(u, n) && u.window_of(n)) return true;
  }
  return false;
}

void report(benchmark::State& state, const char* span, const Shares& s) {
  const std::string at = std::string(span) + "_";
  state.counters[at + "process_cores"] = s.process;
  state.counters[at + "ui_cores"] = s.ui;
  state.counters[at + "dori3d_cores"] = s.worker;
  state.counters[at + "band_threads_cores"] = s.ended;
  state.counters[at + "other_cores"] = s.other;
}

constexpr double kSpan = 30;  // s after the click
constexpr double kIdle = 5;   // s after the gate closed

// The page opened by a click on its rail item, 30 s of the figure after it
// and 5 s after the gate closed, the player wearing the built-in skin or a
// layered one.
void figure_cpu(benchmark::State& state, const std::string& page, bool gl, bool layered) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  const std::string trace = dori_ui::perf::open() ? std::getenv("DORI_PERF") : "";
  for (auto _ : state) {
    testing::ProbePort probe;
    testing::LiveShell shell(probe.address());
    // After the shell's own choice of software presenting.
    const dori::testsupport::ScopedEnv presenting("DORI_SOFTWARE", gl ? "0" : "1");
    const dori::testsupport::ScopedEnv gl_software("DORI_3D_GL_SOFTWARE", gl ? std::optional<std::string>("1")
                                                                           : std::nullopt);
    dori_bench::route_signed_in_player(shell.world().server, dori_bench::figure_skin_png(layered));
    Shares span, idle;
    Frames frames;
    std::uint64_t sent = 0;  // paced frames the UI thread sent to be drawn in the span
    bool gate_closed = false;
    shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
      std::optional<dori_core::Env> env;
      testing::on_ui(wake, [&](Ui& u) {
        // The process keeps the account's skin from an earlier row: this
        // row's is fetched.
        dori_launcher::screens::cosmetic_ui::forget_cached_skin();
        testing::sign_in_steve();
        dori_launcher::app::app()->net()->core->token->set("session-1");
        *locker::state() = locker::LockerState{};
        locker::state()->full_look = true;
        locker::state()->selected_kind = locker::kSkin;
        env = dori_launcher::app::app()->env();
        dori_launcher::app::app()->navigate(u, page == "home" ? "library" : "home");
      });
      testing::install_sky_six(*env, page == "store");
      dori_bench::click_rail(wake, window, page);
      testing::on_ui(wake, [&](Ui&) { sent = dori_ui::scene3d::view::paced_frames_sent(); });
      const Ticks before = read_ticks();
      const double from = now_ms();
      const auto start = std::chrono::steady_clock::now();
      if (!testing::until_on_ui(wake, [&](Ui& u) { return figure_shown(u, page); })) {
        state.SkipWithError("the page never showed its figure");
        return;
      }
      std::this_thread::sleep_until(start + std::chrono::duration<double>(kSpan));
      const Ticks after = read_ticks();
      span = shares(before, after, kSpan);
      testing::on_ui(wake, [&](Ui&) { sent = dori_ui::scene3d::view::paced_frames_sent() - sent; });
      if (!trace.empty()) frames = frames_between(trace, from, now_ms());
      gate_closed = testing::until_on_ui(
          wake, [](Ui&) { return !dori_ui::render_gate::gate().effective; }, std::chrono::seconds(20));
      const Ticks rest = read_ticks();
      std::this_thread::sleep_for(std::chrono::duration<double>(kIdle));
      idle = shares(rest, read_ticks(), kIdle);
    });
    report(state, "click30s", span);
    report(state, "gate_closed5s", idle);
    state.counters["gate_closed"] = gate_closed ? 1 : 0;
    state.counters["frames_sent"] = static_cast<double>(sent);
    if (sent > 0) {
      // The render worker's and its band threads' processor time a frame.
      state.counters["worker_cpu_ms_a_frame"] = (span.worker + span.ended) * kSpan * 1000 / static_cast<double>(sent);
      state.counters["worker_faults_a_frame"] = static_cast<double>(span.worker_faults) / static_cast<double>(sent);
      state.counters["worker_switches_a_frame"] =
          static_cast<double>(span.worker_switches) / static_cast<double>(sent);
      state.counters["ui_faults_a_frame"] = static_cast<double>(span.ui_faults) / static_cast<double>(sent);
    }
    if (!trace.empty()) {
      state.counters["frames_prepared"] = frames.prepared;
      state.counters["frames_rastered"] = frames.rastered;
    }
    if (frames.rastered > 0) {
      state.counters["worker_ms_a_frame"] = frames.raster_us / frames.rastered / 1000;
      const double mean_pixels = frames.pixels / std::max(1, frames.prepared);
      if (mean_pixels > 0) {
        state.counters["worker_ns_a_pixel"] = frames.raster_us * 1000 / frames.rastered / mean_pixels;
      }
    }
    std::string sizes;
    for (const auto& [size, n] : frames.sizes) sizes += " " + size + " x" + std::to_string(n);
    state.SetLabel(trace.empty() ? "no trace (DORI_PERF names one for the frames' sizes)" : "frames:" + sizes);
    std::printf("%s%s%s: %.1f %% of a core over %.0f s after the click (UI %.1f %%, dori-3d %.1f %%, band threads "
                "%.1f %%, other %.1f %%); %llu frames sent%s%s; %.2f %% with the gate closed\n",
                page.c_str(), gl ? " (OpenGL)" : "", layered ? ", layered skin" : "", span.process * 100, kSpan, span.ui * 100, span.worker * 100,
                span.ended * 100, span.other * 100, static_cast<unsigned long long>(sent),
                trace.empty() ? "" : ", drawn:", sizes.c_str(), idle.process * 100);
    if (sent > 0) {
      const auto frames_sent = static_cast<double>(sent);
      std::printf("  worker and band threads a frame: %.2f ms of processor time, %.1f page faults, %.1f context "
                  "switches; the UI thread %.2f ms, %.1f page faults\n",
                  (span.worker + span.ended) * kSpan * 1000 / frames_sent,
                  static_cast<double>(span.worker_faults) / frames_sent,
                  static_cast<double>(span.worker_switches) / frames_sent, span.ui * kSpan * 1000 / frames_sent,
                  static_cast<double>(span.ui_faults) / frames_sent);
    }
    std::string others;
    for (const auto& [name, part] : span.others) {
      if (part >= 0.0005) others += " " + name + " " + std::to_string(part * 100).substr(0, 4) + " %,";
    }
    if (!others.empty()) std::printf("  other threads:%s\n", others.substr(0, others.size() - 1).c_str());
  }
}

BENCHMARK_CAPTURE(figure_cpu, home, std::string("home"), false, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(figure_cpu, home_layered, std::string("home"), false, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(figure_cpu, locker_full_look, std::string("locker"), false, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(figure_cpu, locker_full_look_layered, std::string("locker"), false, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(figure_cpu, store, std::string("store"), false, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(figure_cpu, home_opengl, std::string("home"), true, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(figure_cpu, home_opengl_layered, std::string("home"), true, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
