// The Locker's SKIN section against a plain full repaint of the same
// 1240 x 790 shell, measured in the same run: the section built again and
// laid out with 50 and with 200 saved skins (the UI thread's task, and with
// every tile picture drawn on its worker and shown), a legacy 64 x 32 skin
// moved into the new layout, and the automatic copy's compare of the
// account's skin with 200 saved ones (none alike: every file read and
// decoded), as its worker runs it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "ratio_reporter.hpp"
#include "start/start_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace locker = dori_launcher::screens::locker::view;
namespace library = dori_core::data::skin_library;

// A skin of its own colours per part, 64 high or a legacy 32.
std::vector<std::uint8_t> skin_png(std::uint32_t height, std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(64 * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) pixels[y * 64 + x] = 0xff000000u | (seed * 2654435761u) ^ (x / 4) << 8 ^ y / 4;
  }
  return *dori_canvas::codec::encode_png(64, height, pixels);
}

struct Shell {
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  dori_bench::WindowPainter painter{world.ui};
  dori_ui::node::NodeId page;
  std::uint32_t saved = 0;

  Shell() { open(); }
  dori_ui::ui::Ui& ui() { return world.ui; }
  std::filesystem::path dir() const { return world.home.data_dir(); }
  // Saves skins until the library holds `count`, every fifth a legacy one.
  void fill_library(std::uint32_t count) {
    const dori::thread::AllowBlocking allow;
    for (; saved < count; ++saved) {
      const std::vector<std::uint8_t> png = skin_png(saved % 5 == 4 ? 32 : 64, saved);
      (void)library::add(dir(), "Skin " + std::to_string(saved), std::string(png.begin(), png.end()), saved % 2 == 0);
    }
  }
  void open() {
    locker::state()->selected_kind = locker::kSkin;
    app->navigate(ui(), "locker");
    settle();
    page = ui().children(app->shell_handles().content_host).back();
    painter.paint(true);
  }
  // The library read again and every tile picture in.
  void settle() {
    (void)world.settle();
    ui().layout();
  }
  void reread() {
    locker::forget_skin_pictures();
    locker::refresh_after_skin_change(ui(), page);
    settle();
  }
};

Shell* shell = nullptr;

void repaint(benchmark::State& state) { shell->painter.full_repaints(state); }

// The UI thread's part: the section built again from the library read
// before, with its known tile pictures, and laid out.
void section_build(benchmark::State& state) {
  for (auto _ : state) {
    locker::rebuild(shell->ui(), shell->page);
    shell->ui().layout();
  }
  state.counters["skins"] = shell->saved;
}

// A build whose tile pictures are all new: each read, decoded and drawn on
// its worker, then shown.
void section_with_new_pictures(benchmark::State& state) {
  for (auto _ : state) {
    locker::forget_skin_pictures();
    locker::rebuild(shell->ui(), shell->page);
    shell->settle();
  }
  state.counters["skins"] = shell->saved;
}

void legacy_upgrade(benchmark::State& state) {
  const std::vector<std::uint8_t> legacy = skin_png(32, 7);
  for (auto _ : state) benchmark::DoNotOptimize(locker::upgrade_legacy_png(legacy));
}

void copy_compare_200(benchmark::State& state) {
  const dori::thread::AllowBlocking allow;
  const std::vector<library::Skin> skins = library::skins(shell->dir());
  const std::vector<std::uint8_t> account = skin_png(64, 100000);
  const auto pixels = dori_canvas::codec::decode(account, dori_canvas::codec::kOwnPicture);
  for (auto _ : state) benchmark::DoNotOptimize(locker::matching_saved_skin(shell->dir(), skins, *pixels));
  state.counters["skins"] = static_cast<double>(skins.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Shell made;
  shell = &made;
  dori_bench::RatioReporter reporter;
  benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
  made.fill_library(50);
  made.reread();
  benchmark::RegisterBenchmark("section_build_50", section_build)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("section_new_pictures_50", section_with_new_pictures)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::ClearRegisteredBenchmarks();

  made.fill_library(200);
  made.reread();
  benchmark::RegisterBenchmark("section_build_200", section_build)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("section_new_pictures_200", section_with_new_pictures)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("legacy_upgrade", legacy_upgrade)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("copy_compare_200", copy_compare_200)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("the section of 50 skins built again", "repaint", "section_build_50");
  reporter.print_ratio("the section of 50 skins with every picture new", "repaint", "section_new_pictures_50");
  reporter.print_ratio("the section of 200 skins built again", "repaint", "section_build_200");
  reporter.print_ratio("the section of 200 skins with every picture new", "repaint", "section_new_pictures_200");
  reporter.print_ratio("a legacy skin upgraded", "repaint", "legacy_upgrade");
  reporter.print_ratio("the automatic copy's compare over 200 skins", "repaint", "copy_compare_200");
  return 0;
}
