// The project page's first Gallery open: twelve 1600 x 900 pictures from a
// loopback server into the tab's tiles in a 1240 x 790 window, frame by frame
// (the posted tasks, the layout and the repaint of what changed) until every
// tile shows its picture; the slowest of those frames against a full repaint
// of the same window with the pictures shown, measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/project_detail/pictures.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"
#include "window_painter.hpp"

namespace {

namespace project_detail = dori_launcher::screens::instance::project_detail;
using dori_ui::node::NodeId;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 12;
constexpr double kWidth = 1240;
constexpr double kHeight = 790;

struct GalleryWindow {
  dori::testsupport::FixtureServer server;
  dori_ui::ui::Ui ui;
  NodeId root;
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      dori_canvas::gfx::Surface::make(static_cast<int>(kWidth), static_cast<int>(kHeight));
  dori::testsupport::Reply picture;  // the PNG every address serves
  int round = 0;

  GalleryWindow() {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    dori_launcher::res::register_fonts();
    root = ui.stack_pane({});
    ui.add_class(root, "root");
    dori_ui::ui::Window w;
    w.root = root;
    w.width = kWidth;
    w.height = kHeight;
    ui.windows().push_back(std::move(w));
    // A photograph-like picture: a smooth gradient, so that its PNG is as
    // large as a real screenshot's would be.
    std::vector<std::uint32_t> pixels(1600 * 900);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const auto x = static_cast<std::uint32_t>(i % 1600);
      const auto y = static_cast<std::uint32_t>(i / 1600);
      pixels[i] = 0xff000000U | ((x * 255 / 1600) << 16) | ((y * 255 / 900) << 8) | ((x + y) & 0xffU);
    }
    const auto png = dori_ui::image::Image::from_argb(1600, 900, pixels)->encode_png();
    picture = dori::testsupport::Reply::text(std::string(png->begin(), png->end()));
    picture.content_type = "image/png";
  }

  // A new gallery of the pictures, under addresses not fetched before.
  project_detail::Gallery fresh_gallery() {
    auto list = std::make_shared<std::vector<dori_core::modrinth::GalleryImage>>();
    ++round;
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = "/g/" + std::to_string(round) + "-" + std::to_string(i) + ".png";
      server.route("GET", path, picture);
      list->emplace_back();
      list->back().url = server.url(path);
    }
    return list;
  }

  std::size_t shown() {
    std::size_t n = 0;
    for (const NodeId view : ui.lookup_all(root, "ImageView")) {
      if (ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image) ++n;
    }
    return n;
  }

  // One frame, in milliseconds.
  double frame() {
    const auto start = Clock::now();
    ui.run_posted_tasks();
    ui.layout();
    ui.repaint_window(0, surface->canvas());
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
};

GalleryWindow* window = nullptr;

// The Gallery tab built and its pictures arriving, frame by frame; its
// time is the slowest frame.
void first_gallery_open(benchmark::State& state) {
  double worst_of_all = 0;
  for (auto _ : state) {
    const project_detail::Gallery gallery = window->fresh_gallery();
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    auto start = Clock::now();
    const NodeId column = project_detail::gallery_column(window->ui, gallery, window->root);
    window->ui.insert_child(window->root, dori_ui::ui::Ui::kEnd, column);
    const double build_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double worst = build_ms + window->frame();
    while (window->shown() < static_cast<std::size_t>(kPictures) && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      worst = std::max(worst, window->frame());
    }
    worst = std::max(worst, window->frame());
    state.SetIterationTime(worst / 1000.0);
    worst_of_all = std::max(worst_of_all, worst);
    state.PauseTiming();
    window->ui.destroy(column);
    window->frame();
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst_of_all;
}
BENCHMARK(first_gallery_open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void repaint(benchmark::State& state) {
  const NodeId column = project_detail::gallery_column(window->ui, window->fresh_gallery(), window->root);
  window->ui.insert_child(window->root, dori_ui::ui::Ui::kEnd, column);
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  while (window->shown() < static_cast<std::size_t>(kPictures) && Clock::now() < give_up) window->frame();
  window->frame();
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(window->ui, 0);
    window->ui.windows()[0].full_repaint = true;
    window->ui.repaint_window(0, window->surface->canvas());
  }
  window->ui.destroy(column);
}
BENCHMARK(repaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GalleryWindow w;
  window = &w;
  std::printf("gallery: %d pictures of 1600x900 at %.0fx%.0f\n", kPictures, kWidth, kHeight);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("the slowest frame of the first Gallery open against a full repaint", "repaint",
                       "first_gallery_open");
  window = nullptr;
  benchmark::Shutdown();
  return 0;
}
