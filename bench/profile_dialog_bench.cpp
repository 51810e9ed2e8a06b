// The profile settings dialog and the profile file work with the started
// shell over a temporary data folder: the dialog opened up to its first
// painted frame against a full repaint of the window; the export and the
// duplicate of a 300 MB profile (300 files of 1 MiB that do not compress)
// with the slowest UI frame while they run, against reading the same
// bytes; the loader popover filled from a Fabric meta service and catalogue
// that answer after 500 ms, with its slowest frame (the aim: none over
// 16 ms).

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/profiles/archive.hpp"
#include "dori/launcher/profiles/duplicate.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 300 files of 1,048,576 bytes make 314,572,800 bytes, the load that the read, export and
// duplicate runs have in common.
constexpr int kFiles = 300;
constexpr std::size_t kFileBytes = 1u << 20;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One shell, one drawing surface and one set of files on disk serve all the benchmarks in turn, so
// a benchmark has to leave the window without a dialog and the survival profile as it found it.
struct DialogWorld {
  dori_launcher::testing::BuiltShell shell;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);
  fs::path profile_dir;
  fs::path out;

  DialogWorld() {
    shell.add_profile(dori_launcher::testing::survival_profile());
    profile_dir = shell.data_dir() / "instances" / "survival";
    out = shell.data_dir() / "out";
    fs::create_directories(out);
    // Bytes that do not compress: a xorshift stream.
    std::uint64_t x = 88172645463325252ull;
    std::string block(kFileBytes, '\0');
    // x is not reset between files, so the stream runs on and one file's bytes do not repeat the
    // last one's; the same block is overwritten in full on each pass.
    for (int i = 0; i < kFiles; ++i) {
      // The bound keeps the 8-byte copy inside the block. A block of 1 MiB divides evenly by 8, so
      // 131,072 words fill it with no zero bytes left over at the end.
      for (std::size_t at = 0; at + 8 <= block.size(); at += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(block.data() + at, &x, 8);
      }
      // Odd numbers go to mods and even ones to resourcepacks, 150 files each: f0.jar is a
      // resource pack, f1.jar a mod. An ofstream makes no folders, so both have to exist by now.
      const fs::path file = profile_dir / (i % 2 ? "mods" : "resourcepacks") / ("f" + std::to_string(i) + ".jar");
      std::ofstream(file, std::ios::binary).write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // A JSON array of 60 builds, versions 0.20.0 to 0.79.0. The comma goes before each entry but
    // the first, so none trails before the closing bracket.
    std::string builds = "[";
    for (int i = 0; i < 60; ++i) {
      builds += std::string(i ? "," : "") + R"({"loader":{"version":"0.)" + std::to_string(20 + i) +
                R"(.0","stable":true}})";
    }
    builds += "]";
    dori::testsupport::Reply loader = dori::testsupport::Reply::json(builds);
    loader.delay = std::chrono::milliseconds(500);
    shell.world.server.route("GET", "/v2/versions/loader/1.21.4", loader);
    dori::testsupport::Reply api = dori::testsupport::Reply::json(
        R"([{"id":"a","project_id":"p","version_number":"0.119.0+1.21.4","files":[]}])");
    api.delay = std::chrono::milliseconds(500);
    shell.world.server.route("GET", "/v2/project/fabric-api/version", api);
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void paint() { ui().repaint_window(0, surface->canvas()); }
  // Wall time of one frame: animations advance first, so that layout sees their new values and the
  // paint shows the result. Sleeps between frames stay with the callers and are not in the figure.
  double frame() {
    const auto start = Clock::now();
    dori_ui::anim::pulse(ui(), true);
    ui().layout();
    paint();
    return ms_since(start);
  }
  // Opens Survival's settings dialog: its records are read on a worker and
  // the card is built when they are in. False when no card came.
  bool open_settings() {
    // Read before show() starts its job, so that job + 1 names that job: with a last id of 41, the
    // loop below waits for 42. Read afterwards, it would wait for a job that was not started here.
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    dori_launcher::screens::instance_settings::show(ui(), dori_launcher::testing::survival_profile(), nullptr);
    // Posted tasks are run without drawing frames, so the first paint of the dialog is left to the
    // caller. The short sleep gives the worker room and adds about 0.2 ms at most to noticing the
    // end.
    while (dori_launcher::widgets::completions::parked(job + 1)) {
      ui().run_posted_tasks();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return backdrop().has_value();
  }
  // The last match is taken when several backdrops are open; empty means that no dialog is up.
  std::optional<dori_ui::node::NodeId> backdrop() {
    const auto found = ui().lookup_all(shell.handles.window_root, ".modal-backdrop");
    if (found.empty()) return std::nullopt;
    return found.back();
  }
  // Destroys backdrops one by one until the lookup finds none, then draws the bare window, so that
  // this redraw is not charged to whatever is timed next.
  void close_dialog() {
    while (const auto b = backdrop()) ui().destroy(*b);
    ui().layout();
    paint();
  }
  // Frames at 60 a second until the background jobs started since `job`
  // are done; the slowest frame.
  double frames_until_done(std::uint64_t job) {
    // Stays 0 when the jobs are already done at the first check, as no frame is drawn then.
    double worst = 0;
    while (dori_launcher::widgets::completions::waiting_after(job) > 0 ||
           dori_launcher::widgets::completions::parked(job + 1)) {
      // The end of a job is noticed only between frames, so the benchmark's own time is rounded up
      // by as much as one sleep and one frame; the slowest frame is not affected.
      worst = std::max(worst, frame());
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return worst;
  }
};

// Benchmark functions receive only their State, so they reach the world through this pointer. It
// is valid while main's inner block runs the benchmarks, and null before and after.
DialogWorld* world = nullptr;

void full_repaint(benchmark::State& state) {
  for (auto _ : state) {
    // Repeated before each paint, together with the full repaint mark, so that no pass can reuse
    // pixels from the one before.
    dori_bench::forget_kept_pixels(world->ui(), 0);
    world->ui().windows()[0].full_repaint = true;
    world->paint();
  }
}

// The records read on the worker, the card built, laid out and painted.
void settings_open_to_first_frame(benchmark::State& state) {
  for (auto _ : state) {
    if (!world->open_settings()) {
      state.SkipWithError("no dialog");
      return;
    }
    world->ui().layout();
    world->paint();
    // Closing is left out of the time but has to happen on each pass: otherwise dialogs would pile
    // up and later passes would paint more than one.
    state.PauseTiming();
    world->close_dialog();
    state.ResumeTiming();
  }
}

void read_300mb(benchmark::State& state) {
  // With 64 KiB at a time, a 1 MiB file takes 16 full reads; the 17th gets 0 bytes and ends the
  // loop. The gcount test also counts a shorter last piece in files of other sizes.
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(world->profile_dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) total += in.gcount();
    }
    // Keeps the sum in use, so that the compiler cannot drop the work behind it.
    benchmark::DoNotOptimize(total);
  }
}

void export_300mb(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    // Taken before the export starts, so that its jobs count as later than this id.
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    dori_launcher::profiles::export_to(world->ui(), dori_launcher::testing::survival_profile(), world->out / "x.zip");
    worst = std::max(worst, world->frames_until_done(job));
  }
  // The maximum over all iterations, not a mean: passes with 9 ms and 14 ms report 14.
  state.counters["worst_frame_ms"] = worst;
}

void duplicate_300mb(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    dori_launcher::profiles::duplicate_as(world->ui(), dori_launcher::testing::survival_profile(), "Copy");
    worst = std::max(worst, world->frames_until_done(job));
    // Removes each profile but survival outside the timed part, so that the next pass again starts
    // with a single profile and copies do not add up on the disk.
    state.PauseTiming();
    for (const auto& p : dori_core::instance::list(world->shell.data_dir())) {
      if (p.id != "survival") (void)dori_core::instance::delete_profile(world->shell.data_dir(), p);
    }
    world->shell.world.settle();
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst;
}

// Typing into the settings' Java arguments field, a key a frame: the
// slowest frame (the card's shadow stays drawn).
void typing_in_settings(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    if (!world->open_settings()) {
      state.SkipWithError("no dialog");
      return;
    }
    // These frames let the card's entrance play and are left out of the slowest frame, which is
    // about typing alone.
    for (int i = 0; i < 30; ++i) world->frame();
    // Several nodes share this class, so the section is picked by its visible text; its action
    // brings up the page whose fields are looked up below.
    for (const auto b : world->ui().lookup_all(world->shell.handles.window_root, ".ps-nav")) {
      if (world->ui().text(b) == "Memory & Java") world->ui().fire_action(b);
    }
    for (int i = 0; i < 30; ++i) world->frame();
    const auto fields = world->ui().lookup_all(world->shell.handles.window_root, ".text-field");
    if (fields.empty()) {
      state.SkipWithError("no field");
      return;
    }
    std::string text;
    for (int i = 0; i < 20; ++i) {
      text += 'x';
      // The text grows from 1 to 20 letters. It is set before frame() starts its clock, so the
      // figure holds the animation, layout and paint that follow a key, not this call.
      world->ui().set_input_text(fields.back(), text);
      worst = std::max(worst, world->frame());
    }
    state.PauseTiming();
    world->close_dialog();
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst;
}

void popover_from_slow_services(benchmark::State& state) {
  double worst = 0;
  std::size_t over = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    if (!world->open_settings()) {
      state.SkipWithError("no dialog");
      return;
    }
    for (int i = 0; i < 30; ++i) world->frame();  // the entrance
    const auto chips = world->ui().lookup_all(world->shell.handles.window_root, ".header-chip");
    if (chips.empty()) {
      state.SkipWithError("no chip");
      return;
    }
    // Taken after the entrance frames and right before the click, so that the wait below covers
    // the jobs the click starts and not earlier ones.
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    dori_ui::event::InputEvent click;
    click.type = dori_ui::event::EventType::Clicked;
    click.button = dori_ui::event::MouseButton::Primary;
    click.target = chips[0];
    // The click's frame is timed by hand to include the input handling. It can raise the slowest
    // frame but is not in the two frame counts: a click of 20 ms shows in worst_frame_ms and
    // leaves frames_over_16ms as it was.
    const auto start = Clock::now();
    dori_ui::textinput::handle_input(world->ui(), chips[0], std::move(click));
    world->ui().layout();
    world->paint();
    worst = std::max(worst, ms_since(start));
    while (dori_launcher::widgets::completions::waiting_after(job) > 0) {
      const double f = world->frame();
      worst = std::max(worst, f);
      // A frame of exactly 16 ms is within the aim; 16.1 ms counts as over.
      over += f > 16 ? 1 : 0;
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // Drawn back to back without a sleep, unlike the frames of the wait above, and included in all
    // three figures.
    for (int i = 0; i < 30; ++i) {  // the rows' entrance
      const double f = world->frame();
      worst = std::max(worst, f);
      over += f > 16 ? 1 : 0;
      ++frames;
    }
    state.PauseTiming();
    dori_launcher::shell::popover::close(world->ui());
    world->close_dialog();
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames_over_16ms"] = static_cast<double>(over);
  // Reported so that the count of slow frames can be read as a share; both add up over all
  // iterations.
  state.counters["frames"] = static_cast<double>(frames);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    // The inner block ends the world, with its shell and temporary data, before the benchmark
    // library is shut down.
    DialogWorld w;
    world = &w;
    benchmark::RegisterBenchmark("full_repaint", full_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("settings_open_to_first_frame", settings_open_to_first_frame)
        ->Unit(benchmark::kMillisecond);
    // A fixed count replaces the library's own choice of repeats, which bounds the bytes moved:
    // three reads come to about 900 MB.
    benchmark::RegisterBenchmark("read_300mb", read_300mb)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("export_300mb", export_300mb)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("duplicate_300mb", duplicate_300mb)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("typing_in_settings", typing_in_settings)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("popover_from_slow_services", popover_from_slow_services)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ratios look up results by name, so these strings have to match the registered ones; the
    // yardstick is named first, the measured benchmark second.
    reporter.print_ratio("settings dialog to its first frame against a full repaint", "full_repaint",
                         "settings_open_to_first_frame");
    reporter.print_ratio("export of 300 MB against reading it", "read_300mb", "export_300mb");
    reporter.print_ratio("duplicate of 300 MB against reading it", "read_300mb", "duplicate_300mb");
    // Cleared while w still exists, so that the pointer never refers to a destroyed world.
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
