// The crash report after a game exit with 300 mods and a 5,000-line log:
// the worker's part (the crash files, the mods, the crash diagnosis) and
// the UI thread's part (the dialog built, laid out and painted: the worst
// frame while it opens), against a plain full repaint of the same 1240 x
// 790 shell. The frames of a fix run's finish over ten cards against the
// same repaint. And the Doctor page's poll: one fingerprint of the profile
// (300 mods, packs, options.txt) every 1200 ms, against a bare listing of
// its mods folder, with the share of one core it takes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/crash/crash_report.hpp"
#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace fs = std::filesystem;
namespace crash_report = dori_launcher::screens::crash_report;
namespace doctor_panel = dori_launcher::screens::doctor_panel;
namespace diagnosis = dori_doctor::diagnosis;

constexpr int kMods = 300;
constexpr int kLogLines = 5000;

struct World {
  dori_launcher::testing::BuiltShell shell;
  dori_core::instance::Instance profile = dori_launcher::testing::survival_profile();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);
  fs::path dir;
  fs::path console;
  std::int64_t start_ms = 0;

  World() {
    shell.add_profile(profile);
    dir = dori_core::instance::dir(shell.data_dir(), "survival");
    fs::create_directories(dir / "mods");
    for (int i = 0; i < kMods; ++i) {
      const std::string id = "mod" + std::to_string(i);
      dori::testsupport::write_zip(dir / "mods" / (id + ".jar"),
                                   {{"fabric.mod.json", R"({"schemaVersion": 1, "id": ")" + id +
                                                            R"(", "version": "1.0", "name": "Mod )" +
                                                            std::to_string(i) + "\"}"},
                                    {"net/mod" + std::to_string(i) + "/Main.class", "\xCA\xFE\xBA\xBE"}});
    }
    std::string log;
    for (int i = 0; i < kLogLines; ++i) {
      log += "[10:00:00] [Render thread/INFO]: Loading resource " + std::to_string(i) + " of the game's assets\n";
    }
    console = dir / "logs/console.log";
    dori::testsupport::write_file(console, log);
    dori::testsupport::write_file(dir / "crash-reports/crash-1.txt",
                                  "---- Minecraft Crash Report ----\njava.lang.RuntimeException: Mixin apply for mod "
                                  "mod7 failed mod7.mixins.json:TitleMixin\n\tat net.mod7.Main.run(Main.java:1)\n");
    dori::testsupport::write_file(dir / "options.txt", "renderDistance:12\n");
    start_ms = 0;
    paint(true);
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void paint(bool full) {
    ui().windows()[0].full_repaint = full;
    ui().repaint_window(0, surface->canvas());
  }
  crash_report::Gathered gather() const {
    return crash_report::gather(shell.app->env(), profile, 1, start_ms, console);
  }
  void close_dialogs() {
    while (!ui().popups().empty()) ui().close_popup(ui().popups().back().handle);
    shell.world.pulses(30);
    paint(true);
  }
};

World* world = nullptr;

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), 0);
    world->paint(true);
  }
}

// The worker's part: everything read and diagnosed.
void crash_gather(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(world->gather());
}

// The UI thread's part: the dialog built from what was gathered, its first
// frame laid out and painted.
void crash_dialog_frame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    crash_report::Gathered g = world->gather();
    state.ResumeTiming();
    (void)crash_report::show_gathered(world->ui(), world->profile, 1, std::move(g), nullptr);
    world->ui().layout();
    world->paint(false);
    state.PauseTiming();
    world->close_dialogs();
    state.ResumeTiming();
  }
}

// Ten fixable cards: one run of fixes that change nothing, then every
// frame of the finish (ticks and folding cards) stepped and painted.
void fix_run_frames(benchmark::State& state) {
  std::vector<double> frames;
  for (auto _ : state) {
    state.PauseTiming();
    diagnosis::Diagnosis d;
    for (int i = 0; i < 10; ++i) {
      d.issues.push_back(diagnosis::Issue::make(
          "issue" + std::to_string(i), "Problem " + std::to_string(i), "It needs a fix.",
          {diagnosis::Fix::make("Turn the shaders off", std::nullopt, {dori_doctor::action::ShadersOff{}})}));
    }
    const auto panel = doctor_panel::headline(world->ui(), world->profile, doctor_panel::kProfilePage, d, nullptr, {});
    world->shell.app->set_content(world->ui(), world->ui().vbox({panel->root}, 0));
    world->shell.settle_motion();
    world->paint(true);
    std::vector<doctor_panel::Plan> plans;
    for (const auto& issue : d.issues) plans.push_back({issue, issue.fixes.front()});
    doctor_panel::DoctorPanel::run(panel, world->ui(), plans, world->ui().children(panel->cards), true);
    while (panel->busy) world->shell.world.pulse();
    state.ResumeTiming();
    for (int f = 0; f < 45; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      dori_ui::anim::pulse(world->ui(), true);
      world->paint(false);
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back();
  state.counters["median_frame_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
}

void poll_fingerprint(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(crash_report::profile_fingerprint(world->shell.data_dir(), world->profile));
}

void bare_listing(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(world->dir / "mods")) n += entry.path().native().size();
    benchmark::DoNotOptimize(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    World w;
    world = &w;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("crash_gather", crash_gather)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("crash_dialog_frame", crash_dialog_frame)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fix_run_frames", fix_run_frames)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bare_listing", bare_listing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("poll_fingerprint", poll_fingerprint)->Unit(benchmark::kMicrosecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("the crash dialog's first frame (the worst UI frame while it opens)", "repaint",
                         "crash_dialog_frame");
    reporter.print_ratio("game exit to the dialog's data (worker)", "repaint", "crash_gather");
    const double exit_to_frame = reporter.seconds("crash_gather") + reporter.seconds("crash_dialog_frame");
    std::printf("game exit to the crash dialog's first frame: %.1f ms\n", exit_to_frame * 1000);
    reporter.print_ratio("the Doctor page's poll step", "bare_listing", "poll_fingerprint");
    const double poll = reporter.seconds("poll_fingerprint");
    if (poll > 0) std::printf("the Doctor page's idle poll: %.3f%% of one core\n", poll / 1.2 * 100);
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
