// A click on a pet cell of the Locker's PETS section up to its painted frame
// (the choice, the page body built again, its layout and the paint) against
// a plain full repaint of the same 1240 x 790 shell, measured in the same
// run; then the background jobs a click starts, and 100 pet thumbnails of
// 100 picture files: what the UI thread spends on them, how many pictures
// were decoded for two rounds of them, and on which thread.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "dori/core/json.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "ratio_reporter.hpp"
#include "start/start_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace locker = dori_launcher::screens::locker::view;
constexpr int kThumbs = 100;

struct Shell {
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  dori_bench::WindowPainter painter{world.ui};
  dori_ui::node::NodeId page;

  Shell() {
    const auto cosmetics = world.home.data_dir() / "cache" / "cosmetics";
    dori::testsupport::write_file(cosmetics / "launcher-catalog.json",
                                  R"({"items":[{"id":"pet_ember","type":"pet"},{"id":"pet_frost","type":"pet"}]})");
    // Small pictures the decoder reads (a PNG under each pet's file name).
    const auto picture = dori_launcher::res::image("logo.png", 64, 64);
    const auto png = picture->encode_png();
    for (int i = 0; i < kThumbs; ++i) {
      dori::testsupport::write_file(cosmetics / "pets" / ("pet" + std::to_string(i) + ".jpg"),
                                    std::string(png->begin(), png->end()));
    }
    (void)dori_net::social::store::apply_wallet(
        *app->net()->store, dori_core::Json::parse(R"({"balance":1,"owned":["pet_ember","pet_frost"]})"));
    locker::state()->selected_kind = locker::kPets;
    app->navigate(ui(), "locker");
    page = ui().children(app->shell_handles().content_host).back();
    ui().layout();
    painter.paint(true);
  }
  dori_ui::ui::Ui& ui() { return world.ui; }
};

Shell* shell = nullptr;

void repaint(benchmark::State& state) { shell->painter.full_repaints(state); }

void pet_click_to_frame(benchmark::State& state) {
  const locker::Action frost = locker::pet_choice(shell->page, "frost");
  const locker::Action ember = locker::pet_choice(shell->page, "ember");
  bool flip = false;
  for (auto _ : state) {
    (*(flip ? ember : frost))(shell->ui());
    flip = !flip;
    shell->ui().layout();
    shell->painter.paint(false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Shell made;
  shell = &made;
  benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pet_click_to_frame", pet_click_to_frame)->Unit(benchmark::kMillisecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("a pet click's rebuild", "repaint", "pet_click_to_frame");

  // The jobs one click starts: the choice and its rebuild run no task.
  dori_ui::ui::Ui& ui = made.ui();
  const std::uint64_t jobs = dori_launcher::widgets::completions::last_id();
  (*locker::pet_choice(made.page, "frost"))(ui);
  std::printf("background or picture jobs started by a click: %llu\n",
              static_cast<unsigned long long>(dori_launcher::widgets::completions::last_id() - jobs));
  const std::uint64_t resting = dori_launcher::widgets::completions::last_id();
  made.world.pulses(100);
  std::printf("jobs started by the page in 100 pulses at rest: %llu\n",
              static_cast<unsigned long long>(dori_launcher::widgets::completions::last_id() - resting));

  // 100 thumbnails twice: the first round queues the decodes, the second
  // finds every picture in the cache.
  dori_launcher::res::clear_cache();
  for (int round = 0; round < 2; ++round) {
    const std::uint64_t queued = dori_launcher::widgets::completions::last_id();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kThumbs; ++i) (void)locker::pet_thumb(ui, "pet" + std::to_string(i), 38);
    const double ui_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto waited = std::chrono::steady_clock::now();
    while (dori_launcher::res::cache_use().entries < kThumbs) {
      ui.run_posted_tasks();
      made.world.pulse();
      std::this_thread::yield();
      if (std::chrono::steady_clock::now() - waited > std::chrono::seconds(60)) break;
    }
    const double all_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("round %d: %d thumbnails, %llu decodes queued for the picture thread, %.3f ms on the UI thread, "
                "%.3f ms until all shown; cache holds %zu\n",
                round + 1, kThumbs,
                static_cast<unsigned long long>(dori_launcher::widgets::completions::last_id() - queued), ui_ms,
                all_ms, dori_launcher::res::cache_use().entries);
  }
  shell = nullptr;
  benchmark::Shutdown();
  return 0;
}
