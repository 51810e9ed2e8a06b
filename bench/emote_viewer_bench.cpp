// The emote viewer's frame (pose, glyphs, preparation and CPU raster of
// 200 x 300) with 60 live glyphs against the same frame without any; one
// processed frame of the glove and boot effects (quads, tiles, mesh
// rebuild) against a player viewer's frame; and the effect-list reads a
// second of frames starts on the worker.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "dori/core/data/wear.hpp"
#include "dori/core/env.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_random.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace scene3d = dori_ui::scene3d;
namespace skin3d = dori_ui::skin3d;
namespace emote = dori_ui::skin3d::emote;
namespace limb_fx = dori_ui::skin3d::limb_fx;
using dori_ui::node::NodeId;

std::vector<std::uint8_t> skin_png() {
  std::vector<std::uint32_t> p(64 * 64);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8);
  return *dori_ui::image::Image::from_argb(64, 64, p)->encode_png();
}

dori_core::Env bench_env(const std::filesystem::path& data) {
  dori_core::Env env;
  env.data_dir = data;
  env.resources_dir = DORI_BENCH_RESOURCES_DIR;
  return env;
}

// A Ui with one shown window whose pane holds what a bench puts there.
struct Shown {
  dori::testsupport::FakeClock clock;
  dori_ui::ui::Ui ui;
  NodeId pane = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {});
  Shown() {
    dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
    dori_ui::ui::WindowSpec shape;
    shape.width = 200;
    shape.height = 300;
    ui.open_window(shape, pane);
  }
  void settle() {
    ui.layout();
    ui.run_posted_tasks();
  }
  // The frame callback the paced loop of that name runs.
  std::function<void(dori_ui::ui::Ui&, std::uint64_t)> paced(std::string_view name) {
    for (const auto& timer : ui.frame_timers()) {
      if (timer.name && name == timer.name && timer.handler) return *timer.handler;
    }
    return nullptr;
  }
  // The pace a paced frame timer keeps on the real clock; none when it
  // keeps none.
  std::chrono::duration<double, std::milli> pace(std::string_view name) {
    for (const auto& timer : ui.frame_timers()) {
      if (timer.name && name == timer.name && timer.pace) return std::chrono::duration<double, std::milli>(*timer.pace);
    }
    return {};
  }
};

scene3d::CpuPixels render(const scene3d::view::ViewerState& handle) {
  scene3d::ViewParams view;
  view.width = 200;
  view.height = 300;
  view.antialias = true;
  const auto state = handle.sub_scene->borrow();
  view.camera = state->camera;
  return scene3d::render_cpu(scene3d::mesh::prepare_frame(state->scene, state->root, view));
}

// An emote viewer playing a looping emote; with `glyphs`, kept at that
// many live glyphs (topped up outside the timing).
void emote_frames(benchmark::State& state, std::size_t glyphs) {
  Shown s;
  dori_ui::seed_ui_random(5);
  auto e = std::make_shared<dori_core::data::emotes::Emote>();
  e->frame_count = 31;
  e->fps = 30;
  e->loop = true;
  e->frames.resize(36 * 31, 0);
  for (std::uint32_t f = 0; f < 31; ++f) e->frames[f * 36 + 2 * 6 + 5] = 0.05f * static_cast<float>(f);
  const auto slot = std::make_shared<dori_ui::emote_figure::EmoteCell>();
  dori_ui::emote_figure::fill_slot(slot, e);
  const std::vector<std::uint8_t> skin = skin_png();
  const NodeId host = *emote::create_emote_viewer(s.pane, slot, [](dori_ui::ui::Ui& u, NodeId t, NodeId v) {
    u.replace_children(t, {v});
  })(s.ui, skin, false);
  s.settle();
  const auto viewer = s.ui.data_of<emote::EmoteViewerState>(host);
  dori_core::data::emotes::FxEvent note;
  note.shape = "note";
  note.count = 1;
  std::uint64_t now = 1'000'000'000;
  viewer->frame(s.ui, now);
  for (auto _ : state) {
    now += 16'000'000;
    if (viewer->particles.size() < glyphs) {
      state.PauseTiming();
      const auto sub = viewer->handle.sub_scene->borrow();
      while (viewer->particles.size() < glyphs) {
        emote::spawn_particles(note, dori_ui::emote_figure::rest_pose(), 20, sub->scene, viewer->particle_group, now,
                               viewer->particles);
      }
      state.ResumeTiming();
    }
    viewer->frame(s.ui, now);
    benchmark::DoNotOptimize(render(viewer->handle));
  }
  state.counters["glyphs"] = static_cast<double>(viewer->particles.size());
}

void BM_EmoteFrame(benchmark::State& state) { emote_frames(state, 0); }
BENCHMARK(BM_EmoteFrame)->Unit(benchmark::kMicrosecond);
void BM_EmoteFrameSixtyGlyphs(benchmark::State& state) { emote_frames(state, emote::kMaxParticles); }
BENCHMARK(BM_EmoteFrameSixtyGlyphs)->Unit(benchmark::kMicrosecond);

// A still player viewer in the pane with its handle.
struct StillViewer : Shown {
  std::shared_ptr<skin3d::ViewerHandle> handle;
  StillViewer() {
    skin3d::ViewerOptions still;
    still.auto_rotate = false;
    const NodeId host = *skin3d::create_viewer_with(ui, skin_png(), false, std::move(still));
    ui.insert_child(pane, dori_ui::ui::Ui::kEnd, host);
    settle();
    handle = ui.data_of<skin3d::ViewerHandle>(host);
  }
};

// The baseline: one CPU frame of the player viewer.
void BM_PlayerFrame(benchmark::State& state) {
  StillViewer v;
  for (auto _ : state) benchmark::DoNotOptimize(render(*v.handle));
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

// One processed frame of flame gloves and gale boots: the paced step alone.
void BM_LimbProcessedFrame(benchmark::State& state) {
  StillViewer v;
  dori_core::Env env = bench_env({});
  limb_fx::start_limb_step(v.ui, *v.handle, dori_ui::wings3d::load_atlas(env),
                           [] { return std::vector<limb_fx::WornEffect>{{"flamegloves", -1}, {"galeboots", 0x4080FF}}; },
                           false);
  const auto step = v.paced("dori_ui::skin3d::limb_fx::start_limb_step");
  // The step keeps its pace on the real clock: one sooner does nothing.
  const auto pace = v.pace("dori_ui::skin3d::limb_fx::start_limb_step");
  std::uint64_t now = 1'000'000'000;
  std::size_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(pace);
    state.ResumeTiming();
    now += 25'000'000;
    step(v.ui, now);
    state.PauseTiming();
    points = v.handle->sub_scene->borrow()->scene.meshes.back().points.size();
    state.ResumeTiming();
  }
  state.counters["quads"] = static_cast<double>(points / 12);
}
BENCHMARK(BM_LimbProcessedFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Ten seconds of 16 ms pulses of the locker's skin viewer: the effect-list
// reads the limb step starts (each landing before the clock moves on).
void BM_ListReadsPerSecond(benchmark::State& state) {
  double reads = 0;
  for (auto _ : state) {
    dori::testsupport::TempDir data;
    dori_core::data::wear::WearSettings worn;
    worn.slots = {{"wrist", "fx_voltgloves"}, {"ankle", "fx_galeboots"}};
    worn.colors = {{"fx_voltgloves", 200}};
    (void)dori_core::data::wear::save_settings(data.path(), worn);
    Shown s;
    const NodeId viewer =
        *limb_fx::attach(s.ui, s.pane, skin_png(), false, bench_env(data.path()), limb_fx::SkinPage{});
    const auto attached = s.ui.data_of<limb_fx::Attached>(viewer);
    while (!attached->decided) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      s.settle();
    }
    const std::uint64_t before = limb_fx::effect_list_reads();
    for (int p = 0; p < 625; ++p) {
      s.clock.advance(std::chrono::milliseconds(16));
      const std::uint64_t asked = limb_fx::effect_list_reads();
      dori_ui::anim::pulse(s.ui, true);
      // A read started by this pulse lands before the next one.
      for (int wait = 0; wait < 200 && limb_fx::effect_list_reads() == asked; ++wait) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      s.settle();
    }
    reads = static_cast<double>(limb_fx::effect_list_reads() - before) / 10.0;
  }
  state.counters["reads_per_s"] = reads;
}
BENCHMARK(BM_ListReadsPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(
      argc, argv,
      {{"an emote frame vs one with 60 glyphs", "BM_EmoteFrame", "BM_EmoteFrameSixtyGlyphs"},
       {"a player frame vs a limb effect's processed frame", "BM_PlayerFrame", "BM_LimbProcessedFrame"}});
}
