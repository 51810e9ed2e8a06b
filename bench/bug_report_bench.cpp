// A bug report with its five files at their reading limits (8 MiB of
// launcher log, of its previous run, of game log, a gzip log inflating to
// 64 MiB and two 8 MiB crash reports): the body built on the worker, against
// reading the same files raw (whole, the gzip log inflated) in the same run.
// The worker's peak memory over what was resident before, with a 60 MB
// launcher log of which 8 MiB are read. And the UI frames while a report is
// sent to the loopback service: the worst against a plain full repaint.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/nbt.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/testsupport/nbt_writer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace fs = std::filesystem;
namespace bug_report = dori_launcher::screens::bug_report;
using dori::testsupport::Reply;

std::string log_of(std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 128);
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    out += "[10:00:00] [Render thread/INFO]: line " + std::to_string(i) + " of a long session --accessToken abc\n";
  }
  return out;
}

struct World {
  dori_launcher::testing::BuiltShell shell;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);
  fs::path profile;
  std::vector<fs::path> files;

  World() {
    dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + shell.world.server.base_url() + "\"}");
    shell.world.server.route("GET", "/v1/reports/mine", Reply::json(R"({"reports":[]})"));
    shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"id":7})"));
    shell.add_profile(dori_launcher::testing::survival_profile());
    profile = shell.data_dir() / "instances" / "survival";
    const std::string plain = log_of(bug_report::kMostPlainBytes);
    files = {shell.data_dir() / "logs/launcher.log", shell.data_dir() / "logs/launcher.log.1",
             profile / "logs/latest.log", profile / "crash-reports/crash-1.txt", profile / "crash-reports/crash-2.txt"};
    for (const fs::path& f : files) dori::testsupport::write_file(f, plain);
    files.push_back(profile / "logs/2026-12-28-1.log.gz");
    dori::testsupport::write_gzip(files.back(), log_of(bug_report::kMostInflatedBytes));
  }
  bug_report::ReportInput input() const {
    bug_report::ReportInput in;
    in.body = bug_report::form_body("It broke", "", "launcher");
    in.env = shell.app->env();
    return in;
  }
  void paint(bool full = true) {
    shell.ui().layout();
    shell.ui().windows()[shell.handles.window].full_repaint = full;
    shell.ui().repaint_window(shell.handles.window, surface->canvas());
  }
};

World* world = nullptr;

// The calling thread's processor time: a frame's own work, whatever else the
// machine runs.
double thread_cpu_ms() {
  struct timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

void build_report(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bug_report::complete_body(world->input()));
}

void read_raw(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    for (const fs::path& f : world->files) {
      auto opened = dori_core::folder_io::open_regular_in_last_step(f);
      if (!opened) continue;
      if (f.extension() == ".gz") {
        const auto source = dori_core::nbt::gzip_source(std::move(opened->fd));
        std::string chunk(1 << 20, '\0');
        for (;;) {
          const auto got = source->read(chunk.data(), chunk.size());
          if (!got || *got == 0) break;
          n += *got;
        }
      } else {
        n += dori_core::folder_io::read_range(opened->fd.get(), 0, opened->size())->size();
      }
    }
    benchmark::DoNotOptimize(n);
  }
}

void peak_with_60mb_log(benchmark::State& state) {
  dori::testsupport::TempHome home;
  dori_core::Env env;
  env.launcher_version = "2.0.0";
  env.data_dir = home.data_dir();
  dori::testsupport::write_file(env.data_dir / "logs/launcher.log", log_of(60'000'000));
  dori_bench::PeakAbove peak;
  for (auto _ : state) {
    bug_report::ReportInput in;
    in.body = bug_report::form_body("It broke", "", "launcher");
    in.env = env;
    peak.start();
    benchmark::DoNotOptimize(bug_report::complete_body(in));
    peak.stop();
  }
  state.counters["peak_mib"] = peak.kib() / 1024;
}

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->shell.ui(), world->shell.handles.window);
    world->paint();
  }
}

// Frames pulsed and painted (only what changed) from the press of "Send
// report" until the thanks show, the worker reading the five files and
// posting meanwhile; without `send`, as many frames of the open dialog.
void dialog_frames(benchmark::State& state, bool send) {
  std::vector<double> frames;
  std::vector<double> cpu;
  for (auto _ : state) {
    state.PauseTiming();
    dori_ui::ui::Ui& ui = world->shell.ui();
    bug_report::show(ui, std::string("It broke"));
    world->shell.settle_motion();
    const dori_ui::node::NodeId pane = ui.popups().back().content;
    const auto button = dori_launcher::testing::find_text(ui, pane, "Send report");
    state.ResumeTiming();
    if (send) ui.fire_action(*button);
    for (int idle = 0; send ? !dori_launcher::testing::find_text(ui, pane, "Thanks! Report #7 reached the Dori team.")
                            : idle < 30;
         ++idle) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = thread_cpu_ms();
      dori_ui::anim::pulse(ui, true);
      world->paint(false);
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      cpu.push_back(thread_cpu_ms() - c0);
    }
    state.PauseTiming();
    ui.fire_action(*dori_launcher::testing::find_text(ui, pane, "Close"));
    world->shell.settle_motion();
    state.ResumeTiming();
  }
  std::sort(frames.begin(), frames.end());
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back();
  state.counters["median_frame_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
  std::sort(cpu.begin(), cpu.end());
  state.counters["worst_frame_cpu_ms"] = cpu.empty() ? 0 : cpu.back();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    World w;
    world = &w;
    benchmark::RegisterBenchmark("read_raw", read_raw)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("build_report", build_report)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("peak_with_60mb_log", peak_with_60mb_log)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    for (const bool send : {false, true}) {
      benchmark::RegisterBenchmark(send ? "frames_while_sending" : "frames_dialog_open",
                                   [send](benchmark::State& state) { dialog_frames(state, send); })
          ->Iterations(3)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("a report's body with all five files at their limits", "read_raw", "build_report");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
