// The player viewer's frames against a plain repaint of a window of the
// same size (200 x 300): the auto-turn step with its preparation and CPU
// raster, the same with flame gloves on both hands (the limb step's quads,
// tiles and mesh) and the quads and new tiles a frame of each effect
// makes; the outer-layer relief of a fully opaque 64 x 64 and 512 x 512
// skin with its quad count; the resident memory ten viewers add; and the
// frames ten seconds of pulses render with every viewer off screen.

#include <benchmark/benchmark.h>

#include <chrono>

#include "dori/core/env.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/skin3d/player_model.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"

namespace {

namespace scene3d = dori_ui::scene3d;
namespace skin3d = dori_ui::skin3d;
namespace limb_fx = dori_ui::skin3d::limb_fx;

// A skin of the given width whose every pixel is opaque, in stripes.
std::vector<std::uint32_t> opaque_skin(std::uint32_t width) {
  std::vector<std::uint32_t> p(std::size_t{width} * width);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8);
  return p;
}

std::vector<std::uint8_t> png(std::uint32_t width) {
  return *dori_ui::image::Image::from_argb(width, width, opaque_skin(width))->encode_png();
}

std::shared_ptr<const dori_ui::wings3d::Atlas> shipped_atlas() {
  dori_core::Env env;
  env.resources_dir = DORI_BENCH_RESOURCES_DIR;
  return dori_ui::wings3d::load_atlas(env);
}

struct Viewer {
  dori_ui::ui::Ui ui;
  std::vector<std::uint8_t> skin = png(64);
  dori_ui::node::NodeId host;
  std::shared_ptr<skin3d::ViewerHandle> handle;
  std::shared_ptr<skin3d::AutoTurn> turn;
  std::uint64_t now = 1;

  Viewer() {
    skin3d::ViewerOptions o;
    o.cape_frames = std::vector<skin3d::CapeFrame>{{{64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 0xC0)}, 100}};
    host = *skin3d::create_viewer_with(ui, skin, false, std::move(o));
    handle = ui.data_of<skin3d::ViewerHandle>(host);
    turn = ui.data_of<skin3d::AutoTurn>(host);
  }
  scene3d::CpuPixels frame() {
    now += 16'000'000;
    turn->step(ui, now);
    scene3d::ViewParams view;
    view.width = 200;
    view.height = 300;
    view.antialias = true;
    const auto state = handle->sub_scene->borrow();
    view.camera = state->camera;
    return scene3d::render_cpu(scene3d::mesh::prepare_frame(state->scene, state->root, view));
  }
};

// Ten viewers: the resident memory they add, each (measured first, before
// other benchmarks leave freed memory to reuse).
void BM_TenViewers(benchmark::State& state) {
  double per_viewer = 0;
  for (auto _ : state) {
    dori_ui::ui::Ui ui;
    const std::vector<std::uint8_t> skin = png(64);
    const long before = dori_bench::resident_kib();
    std::vector<dori_ui::node::NodeId> hosts;
    for (int i = 0; i < 10; ++i) hosts.push_back(*skin3d::create_viewer_with(ui, skin, false, {}));
    per_viewer = static_cast<double>(dori_bench::resident_kib() - before) / 10;
  }
  state.counters["kib_per_viewer"] = per_viewer;
}
BENCHMARK(BM_TenViewers)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainRepaint(benchmark::State& state) {
  Viewer v;
  const scene3d::CpuPixels pixels = v.frame();
  dori_bench::PictureWindow window(200, 300, 1, scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels));
  for (auto _ : state) benchmark::DoNotOptimize(window.repaint());
}
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMicrosecond);

void BM_ViewerFrame(benchmark::State& state) {
  Viewer v;
  for (auto _ : state) benchmark::DoNotOptimize(v.frame());
}
BENCHMARK(BM_ViewerFrame)->Unit(benchmark::kMicrosecond);

// The limb step's work (quads, tiles, mesh) and the frame with its quads.
void BM_ViewerFrameWithGloves(benchmark::State& state) {
  Viewer v;
  limb_fx::SpriteAtlas atlas(shipped_atlas());
  scene3d::MeshId mesh = 0;
  {
    const auto s = v.handle->sub_scene->borrow();
    mesh = s->scene.add_mesh({});
    scene3d::PhongMaterial m;
    const auto [coverage, colour] = atlas.textures();
    m.diffuse_map = coverage;
    m.self_illumination_map = colour;
    const auto node = s->scene.add_node(scene3d::MeshView{2, mesh, s->scene.add_material(m)});
    s->scene.attach(v.handle->model_root, node);
  }
  float t = 0;
  for (auto _ : state) {
    t += 0.025f;
    std::vector<limb_fx::EffectQuad> quads = limb_fx::figure_quads({{"flamegloves", -1}}, t, false);
    if (atlas.used() + quads.size() > limb_fx::SpriteAtlas::kTiles) atlas = limb_fx::SpriteAtlas(shipped_atlas());
    scene3d::Mesh m = limb_fx::quads_mesh(quads, atlas);
    v.handle->sub_scene->borrow()->scene.mesh_mut(mesh) = std::move(m);
    benchmark::DoNotOptimize(v.frame());
  }
}
BENCHMARK(BM_ViewerFrameWithGloves)->Unit(benchmark::kMicrosecond);

void BM_Relief(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const skin3d::model::SkinPixels skin{opaque_skin(width), width};
  const auto parts = skin3d::model::standard_parts(false);
  std::size_t quads = 0;
  for (auto _ : state) {
    scene3d::Scene3D scene;
    const auto node = skin3d::model::build_player(scene, skin, parts);
    quads = scene.mesh(std::get<scene3d::MeshView>(scene.node(*node).kind).mesh).faces.size() / 12;
  }
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_Relief)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// Quads and new tiles per frame of each effect, 40 frames a second for 4 s.
void BM_EffectFrames(benchmark::State& state) {
  static const char* const kNames[] = {"flamegloves", "frostgloves", "voltgloves", "flameboots", "voidboots", "galeboots"};
  const char* name = kNames[state.range(0)];
  state.SetLabel(name);
  double quads = 0, tiles = 0, frames = 0;
  for (auto _ : state) {
    limb_fx::SpriteAtlas atlas(shipped_atlas());
    for (int f = 0; f < 160; ++f) {
      const auto q = limb_fx::figure_quads({{name, -1}}, static_cast<float>(f) * 0.025f, false);
      if (atlas.used() + q.size() > limb_fx::SpriteAtlas::kTiles) atlas = limb_fx::SpriteAtlas(shipped_atlas());
      const std::size_t before = atlas.used();
      benchmark::DoNotOptimize(limb_fx::quads_mesh(q, atlas));
      quads += static_cast<double>(q.size());
      tiles += static_cast<double>(atlas.used() - std::min(before, atlas.used()));
      frames += 1;
    }
  }
  state.counters["quads_per_frame"] = quads / frames;
  state.counters["new_tiles_per_frame"] = tiles / frames;
}
BENCHMARK(BM_EffectFrames)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten seconds of 16 ms pulses over viewers hidden in a shown window.
void BM_OffScreenTenSeconds(benchmark::State& state) {
  double frames = 0;
  for (auto _ : state) {
    dori::testsupport::FakeClock clock;
    dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
    dori_ui::ui::Ui ui;
    const auto pane = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {});
    dori_ui::ui::WindowSpec shape;
    shape.width = 400;
    shape.height = 300;
    ui.open_window(shape, pane);
    const std::vector<std::uint8_t> skin = png(64);
    std::vector<std::shared_ptr<skin3d::ViewerHandle>> handles;
    for (int i = 0; i < 4; ++i) {
      const auto host = *skin3d::create_viewer_with(ui, skin, false, {});
      ui.insert_child(pane, dori_ui::ui::Ui::kEnd, host);
      ui.node(host)->visible = false;
      handles.push_back(ui.data_of<skin3d::ViewerHandle>(host));
    }
    ui.layout();
    ui.run_posted_tasks();
    std::vector<std::optional<dori::clock::SteadyTime>> seen;
    for (const auto& h : handles) seen.push_back(h->sub_scene->borrow()->last_render_start);
    for (int p = 0; p < 625; ++p) {
      clock.advance(std::chrono::milliseconds(16));
      dori_ui::anim::pulse(ui, true);
      ui.run_posted_tasks();
      for (std::size_t k = 0; k < handles.size(); ++k) {
        const auto now = handles[k]->sub_scene->borrow()->last_render_start;
        if (now != seen[k]) ++frames;
        seen[k] = now;
      }
    }
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_OffScreenTenSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"repaint vs a viewer frame", "BM_PlainRepaint", "BM_ViewerFrame"},
                                      {"repaint vs a frame with gloves", "BM_PlainRepaint", "BM_ViewerFrameWithGloves"}});
}
