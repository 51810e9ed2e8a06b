// The Locker's Community gallery of 96 cloaks against a plain full repaint
// of the same 1240 x 790 shell, measured in the same run: the first frame
// of the segment (the build's own task, laid out), every picture in from
// the loopback service (nothing cached), from the disk cache only, and a
// build again with every picture kept; then the threads the loads took.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/download/download.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "ratio_reporter.hpp"
#include "start/start_fixture.hpp"

namespace {

namespace locker = dori_launcher::screens::locker::view;
namespace fs = std::filesystem;
constexpr int kWidth = 1240;
constexpr int kHeight = 790;
constexpr int kCloaks = 96;

std::size_t threads_now() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

struct Shell {
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(kWidth, kHeight);
  std::vector<locker::Community> list;
  dori_ui::node::NodeId page;
  std::size_t most_threads = 0;

  Shell() {
    dori::testsupport::write_file(world.home.data_dir() / "config" / "network.json",
                                  R"({"serverUrl": ")" + world.server.base_url() + "\"}");
    for (int c = 0; c < kCloaks; ++c) {
      const std::vector<std::uint32_t> pixels(44 * 34, 0xFF000000u | static_cast<std::uint32_t>(c * 2531));
      const auto png = dori_canvas::codec::encode_png(44, 34, pixels);
      const std::string bytes(png->begin(), png->end());
      const std::string hash = dori_core::download::sha256_hex(bytes);
      world.server.route("GET", "/v1/cape/thumb/" + hash, dori::testsupport::Reply::text(bytes));
      locker::Community cloak;
      cloak.name = "Cloak " + std::to_string(c);
      cloak.hash = hash;
      cloak.cape_id = "custom:n" + std::to_string(c);
      cloak.uploader = "Ann";
      cloak.worn = c;
      list.push_back(std::move(cloak));
    }
    world.server.route("GET", "/v1/cloaks/community", dori::testsupport::Reply::json(R"({"cloaks":[]})"));
    *locker::state() = locker::LockerState{};
    locker::state()->selected_kind = locker::kCloaks;
    locker::state()->cloak_tab = 2;
    locker::state()->community_cache = locker::CommunityList{"new|", list, std::nullopt};
    app->navigate(ui(), "locker");
    (void)world.settle();
    all_pictures();
    page = ui().children(app->shell_handles().content_host).back();
    ui().layout();
    paint();
  }
  dori_ui::ui::Ui& ui() { return world.ui; }
  void paint() {
    ui().windows()[0].full_repaint = true;
    ui().repaint_window(0, surface->canvas());
  }
  void build() {
    locker::rebuild(ui(), page);
    ui().layout();
  }
  // Frames until every card is in and every picture is kept.
  void all_pictures() {
    (void)world.pulse_until([this] {
      most_threads = std::max(most_threads, threads_now());
      return locker::picture_loads().kept == static_cast<std::size_t>(kCloaks) &&
             ui().lookup_all(page, ".locker-cell").size() == static_cast<std::size_t>(kCloaks);
    });
  }
  void forget(bool disk) {
    locker::forget_community_pictures();
    if (disk) {
      std::error_code ec;
      fs::remove_all(world.home.data_dir() / "cache", ec);
    }
  }
};

Shell* shell = nullptr;

void repaint(benchmark::State& state) {
  for (auto _ : state) shell->paint();
}

// The segment's first frame with nothing kept: the build's task laid out.
void community_96_first_frame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    shell->forget(false);
    state.ResumeTiming();
    shell->build();
    state.PauseTiming();
    shell->all_pictures();
    state.ResumeTiming();
  }
}

void every_picture(benchmark::State& state, bool disk) {
  for (auto _ : state) {
    state.PauseTiming();
    shell->forget(disk);
    state.ResumeTiming();
    shell->build();
    shell->all_pictures();
  }
}

void community_96_pictures_from_service(benchmark::State& state) { every_picture(state, true); }
void community_96_pictures_from_disk(benchmark::State& state) { every_picture(state, false); }

// A build with every picture kept: no load starts.
void community_96_warm_build(benchmark::State& state) {
  for (auto _ : state) {
    shell->build();
    state.PauseTiming();
    shell->all_pictures();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Shell made;
  shell = &made;
  const std::size_t idle = threads_now();
  made.most_threads = 0;
  dori_bench::RatioReporter reporter;
  benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_first_frame", community_96_first_frame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_pictures_from_service", community_96_pictures_from_service)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_pictures_from_disk", community_96_pictures_from_disk)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_warm_build", community_96_warm_build)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("Community of 96: the first frame", "repaint", "community_96_first_frame");
  reporter.print_ratio("Community of 96: every picture, nothing cached", "repaint",
                       "community_96_pictures_from_service");
  reporter.print_ratio("Community of 96: every picture from the disk cache", "repaint",
                       "community_96_pictures_from_disk");
  reporter.print_ratio("Community of 96: a build with every picture kept", "repaint", "community_96_warm_build");
  std::printf("threads: %zu idle, %zu at most while pictures load (at most %zu loads)\n", idle, made.most_threads,
              locker::kPictureLoads);
  shell = nullptr;
  benchmark::Shutdown();
  return 0;
}
