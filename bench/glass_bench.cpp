// The window backdrop's glass: frosting the 640 x 400 sample of a scene (the
// work a scene or picture arrival does on the UI thread; the goal is under
// 5 ms) against copying the same pixels, a full repaint of a window of
// twelve frosted cards against the same window with plain cards, and on a
// window at scale 2 a frame of the fade a switch to the plain surface and
// back makes (the look left drawn twice its size over the window as it
// fades out) against a whole paint of it, and on a window of the launcher's
// own size (the scene drawn 1.175 times its size) a repaint where the
// scene's blinking stars lie, dimmed against bright, with the largest layer
// either opened.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace backdrop = dori_ui::glass::backdrop;
using dori_ui::node::NodeId;

constexpr std::size_t kSampleWidth = 640;
constexpr std::size_t kSampleHeight = 400;

const backdrop::PreparedScene& sunset() {
  static const backdrop::PreparedScene scene = backdrop::prepare_scene("sunset");
  return scene;
}

void copy_sample(benchmark::State& state) {
  const std::vector<std::uint32_t>& sample = *sunset().sample;
  for (auto _ : state) {
    std::vector<std::uint32_t> copy(sample.begin(), sample.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(copy_sample)->Unit(benchmark::kMillisecond);

void frost_sample(benchmark::State& state) {
  const std::vector<std::uint32_t>& sample = *sunset().sample;
  const backdrop::Tint tint = backdrop::average_tint(sample);
  for (auto _ : state) {
    std::vector<std::uint32_t> frosted = backdrop::frost_pixels(sample, kSampleWidth, kSampleHeight, tint, 0.45);
    benchmark::DoNotOptimize(frosted.data());
  }
}
BENCHMARK(frost_sample)->Unit(benchmark::kMillisecond);

constexpr const char* kSheet = R"(
.root { -fx-background-color: #07020a; }
.card { -fx-background-color: rgba(20, 12, 16, 0.55); -fx-background-radius: 16; -fx-padding: 14; }
.glass-edge { -fx-border-color: rgba(255, 255, 255, 0.08); -fx-border-width: 1; }
)";

// A 1280 x 800 window (or of the size given) over the sunset scene with
// twelve cards in a flow.
struct Window {
  dori_ui::ui::Ui ui;
  std::shared_ptr<backdrop::Backdrop> scene;
  std::unique_ptr<dori_canvas::gfx::Surface> surface;

  explicit Window(bool glass, int scale = 1, int width = 1280, int height = 800)
      : surface(dori_canvas::gfx::Surface::make(width * scale, height * scale)) {
    ui.add_stylesheet("glass_bench.css", kSheet);
    const NodeId root = ui.stack_pane({});
    ui.add_class(root, "root");
    dori_ui::ui::Window w;
    w.root = root;
    w.width = width;
    w.height = height;
    w.scale = scale;
    ui.windows().push_back(std::move(w));
    scene = backdrop::Backdrop::create(ui);
    ui.insert_child(root, 0, scene->root());
    scene->note_scene("sunset");
    scene->apply_scene(ui, backdrop::prepare_scene("sunset"));
    scene->set_animated(ui, false);
    const NodeId flow = ui.flow_pane({}, 16, 16);
    ui.set_padding(flow, {24, 24, 24, 24});
    for (int i = 0; i < 12; ++i) {
      const NodeId card = ui.vbox({ui.label(dori_ui::node::kLabel, "Label", {"label"}, "A card")}, 8);
      ui.add_class(card, "card");
      ui.set_pref_size(card, 280, 160);
      ui.insert_child(flow, dori_ui::ui::Ui::kEnd, card);
    }
    ui.insert_child(root, dori_ui::ui::Ui::kEnd, flow);
    if (!glass) ui.glass().root.reset();  // panels stay plain without a published glass
    dori_ui::glass::refresh_glass(ui, root, 0);
    ui.layout();
    ui.layout();
    full_repaint();
  }

  void full_repaint() {
    ui.windows()[0].full_repaint = true;
    ui.repaint_window(0, surface->canvas());
  }
};

void plain_cards(benchmark::State& state) {
  Window w(false);
  for (auto _ : state) w.full_repaint();
}
BENCHMARK(plain_cards)->Unit(benchmark::kMillisecond);

void glass_cards(benchmark::State& state) {
  Window w(true);
  for (auto _ : state) w.full_repaint();
}
BENCHMARK(glass_cards)->Unit(benchmark::kMillisecond);

// The window painted whole, nothing kept from a paint before.
void whole_paint_at_scale_two(benchmark::State& state) {
  Window w(true, 2);
  for (auto _ : state) w.ui.paint_window(0, w.surface->canvas());
}
BENCHMARK(whole_paint_at_scale_two)->Unit(benchmark::kMillisecond);

// A frame of the fades (pulse, layout and repaint), the switches between
// them left out.
void switch_fade_frame_at_scale_two(benchmark::State& state) {
  Window w(true, 2);
  w.ui.set_fixed_clock(0);
  const NodeId fade = w.scene->layers().fade;
  bool plain = false;
  int frame = 0;
  for (auto _ : state) {
    if (frame > 2 && !w.ui.node(fade)->visible) {
      state.PauseTiming();
      plain = !plain;
      w.scene->set_plain(w.ui, plain);
      w.ui.layout();
      frame = 0;
      state.ResumeTiming();
    }
    dori_ui::anim::pulse(w.ui, true);
    w.ui.layout();
    w.ui.repaint_window(0, w.surface->canvas());
    ++frame;
  }
}
BENCHMARK(switch_fade_frame_at_scale_two)->Unit(benchmark::kMillisecond);

// A paint of the box the scene's first overlay (its stars) covers, at the
// opacity, on a window of the launcher's size.
void stars_repaint(benchmark::State& state, double opacity) {
  Window w(true, 1, 1500, 940);
  const NodeId stars = w.scene->layers().layer1;
  // Laid out again at the window's size, the scene scaled to cover it.
  w.scene->layout_layers(w.ui);
  w.ui.set_opacity(stars, opacity);
  w.ui.layout();
  w.full_repaint();
  const dori_ui::ui::Bounds local = w.ui.bounds_in_local(stars);
  const dori_canvas::gfx::Rect box =
      w.ui.local_to_window(stars).map_rect(dori_canvas::gfx::Rect{0, 0, local.width, local.height});
  const dori_canvas::gfx::Rect whole{std::floor(box.left), std::floor(box.top), std::ceil(box.right),
                                     std::ceil(box.bottom)};
  if (whole.width() < 100) state.SkipWithError("the scene shows no stars");
  std::size_t largest = 0;
  dori_canvas::gfx::Canvas& canvas = w.surface->canvas();
  for (auto _ : state) {
    // Painted there whole, nothing kept from a paint before.
    canvas.save();
    canvas.clip_rect(whole);
    w.ui.paint_window(0, canvas);
    canvas.restore();
    largest = std::max(largest, canvas.largest_layer());
  }
  state.counters["stars_px"] = whole.width() * whole.height();
  state.counters["largest_layer_bytes"] = static_cast<double>(largest);
}
void bright_stars_repaint(benchmark::State& state) { stars_repaint(state, 1); }
void dimmed_stars_repaint(benchmark::State& state) { stars_repaint(state, 0.2); }
BENCHMARK(bright_stars_repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(dimmed_stars_repaint)->Unit(benchmark::kMillisecond);

// The walk a layout with edits runs over the whole window: a page of 200
// tiles of a dozen nodes each, every tile a panel already, walked again.
void walk_made_page(benchmark::State& state) {
  Window w(true);
  const NodeId grid = w.ui.flow_pane({}, 8, 8);
  for (int i = 0; i < 200; ++i) {
    std::vector<NodeId> rows;
    for (int r = 0; r < 4; ++r) {
      rows.push_back(w.ui.hbox({w.ui.label(dori_ui::node::kLabel, "Label", {"label"}, "name"),
                                w.ui.label(dori_ui::node::kLabel, "Label", {"label"}, "price")},
                               4));
    }
    const NodeId tile = w.ui.vbox(rows, 4);
    w.ui.add_class(tile, "card");
    w.ui.insert_child(grid, dori_ui::ui::Ui::kEnd, tile);
  }
  const NodeId root = w.ui.windows()[0].root;
  w.ui.insert_child(root, dori_ui::ui::Ui::kEnd, grid);
  dori_ui::glass::refresh_glass(w.ui, root, 0);
  for (auto _ : state) dori_ui::glass::refresh_glass(w.ui, root, 0);
}
BENCHMARK(walk_made_page)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"frosting the sample", "copy_sample", "frost_sample"},
                                      {"a window of twelve glass cards", "plain_cards", "glass_cards"},
                                      {"at scale 2, a frame of the switch's fades against a whole paint",
                                       "whole_paint_at_scale_two", "switch_fade_frame_at_scale_two"},
                                      {"a repaint where the scene's stars lie, dimmed against bright",
                                       "bright_stars_repaint", "dimmed_stars_repaint"}});
}
