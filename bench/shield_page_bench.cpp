// The shield item page in the 1240 x 790 shell of the start tests, a
// signed-in player, the shields' files in the cosmetics cache and 3-D frames
// rastered on the CPU: one frame of the page with its model turning (the
// pulse that turns it, the frame rastered on the render worker and put in
// place, the window repainted; and the worker's raster alone) and one with
// its sprite sheet stepping, each against a full repaint of the same page in
// the same run. Then a second of the event loop at rest with every stage off
// screen: the page opened and left for the Store, against the Store before
// any shield page; and a stage scrolled out of view or taken out of the
// window, against the same scrolling page without a stage. Each second
// counts the UI thread's CPU (the benchmark's), the process's (with the
// loopback service's threads), the loop's frames and the stage's steps
// (none is the goal).

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/shield_viewer.hpp"
#include "dori/launcher/screens/store/view/tasks.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/shield3d/shield.hpp"
#include "cpu_second.hpp"
#include "item_page_shell.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"

namespace {

namespace item_pages = dori_launcher::screens::store::item_pages;
namespace art = dori_launcher::screens::store::art;
namespace shields = dori_core::data::shields;
using dori_ui::node::NodeId;
using dori_ui::scene3d::view::SubScene;
using dori_ui::shield3d::ShieldSpin;

// A picture of the size in bands of colour.
std::string png_of(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    argb[i] = 0xFF000000u | static_cast<std::uint32_t>((i / width / 4 * 0x2010) ^ (i % width / 4 * 0x0C0703));
  }
  const auto bytes = dori_ui::image::Image::from_argb(width, height, argb)->encode_png();
  return {bytes->begin(), bytes->end()};
}

// The six faces of a box, their texture rectangles one after another on a
// row of the 64 x 64 texture.
dori_core::Json faces_from(int u, int v, int w, int h) {
  dori_core::Json faces = dori_core::Json::object();
  int at = u;
  for (const char* side : {"south", "north", "east", "west", "up", "down"}) {
    faces[side] = {at, v, at + w, v + h};
    at += w;
  }
  return faces;
}

// A count over the benchmark's iterations, an iteration (a second for the
// seconds at rest).
double per_iteration(const benchmark::State& state, std::uint64_t count) {
  return static_cast<double>(count) / static_cast<double>(state.iterations());
}

std::size_t timers_in_use(const dori_ui::ui::Ui& ui) {
  std::size_t n = 0;
  for (const auto& t : ui.frame_timers()) n += t.slot != dori_ui::anim::kTimerFree ? 1 : 0;
  return n;
}

// The Ui's wake-ups: another thread posted to the UI thread.
class Wakeups {
 public:
  void notify() {
    {
      const std::lock_guard lock(mutex_);
      woken_ = true;
    }
    changed_.notify_all();
  }
  // Asleep until the next wake-up since the last wait.
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return woken_; });
    woken_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
};

// "oak": a plate with its handle on a 64 x 64 texture, a glow of four
// 64 x 64 frames; "fern": no model, a preview and a sheet of 8 x 6 frames.
struct PageWorld : dori_bench::ItemPageShell {
  // The model's frames on the render worker, as in the window's loop (not
  // on this thread, as the headless tests raster them).
  const dori_bench::WindowLoopRendering loop_rendering;
  shields::Shield oak;
  shields::Shield fern;
  std::int64_t sheet_ms = 0;
  std::shared_ptr<Wakeups> wakeups = std::make_shared<Wakeups>();

  PageWorld() {
    shell.settle_motion();
    const auto file = [&](const std::string& bytes) {
      const std::string id = dori_core::download::sha256_hex(bytes);
      dori::testsupport::write_file(shell.data_dir() / "cache" / "cosmetics" / "files" / id, bytes);
      return id;
    };
    const std::string texture = file(png_of(64, 64)), glow = file(png_of(64, 256));
    const std::string preview = file(png_of(96, 96)), sheet = file(png_of(8 * 64, 6 * 64));
    const dori_core::Json model{{"tex", {64, 64}},
                                {"frames", 4},
                                {"frameMs", 80},
                                {"boxes",
                                 {{{"from", {0, 0, 0}}, {"to", {12, 22, 1}}, {"faces", faces_from(0, 0, 8, 22)}},
                                  {{"from", {5, 8, 1}}, {"to", {7, 14, 7}}, {"faces", faces_from(0, 24, 6, 6)}}}}};
    const auto item = [](const char* id, const char* name, dori_core::Json files) {
      return dori_core::Json{{"id", id},       {"type", "shield"}, {"name", name},           {"accent", "#c08040"},
                             {"price", 1200}, {"inStore", true},  {"files", std::move(files)}};
    };
    dori_core::Json oak_item =
        item("shield_oak", "Oak Guard", {{"texture", texture}, {"glow", glow}, {"preview", preview}});
    oak_item["model"] = model;
    dori_core::data::catalog::install(
        shell.app->env(),
        dori_core::Json{{"items", {oak_item, item("shield_fern", "Fern Guard", {{"preview", preview}, {"sheet", sheet}})}}});
    oak = *shields::find(shell.app->env(), "oak");
    fern = *shields::find(shell.app->env(), "fern");
    ui().set_wake_callback([wakeups = wakeups] { wakeups->notify(); });
  }
  ~PageWorld() { ui().set_wake_callback(nullptr); }

  // The shield viewer under a stage of the shown page.
  NodeId viewer_in(NodeId root) {
    const auto stages = ui().lookup_all(root, ".cape-stage");
    return stages.empty() ? NodeId{} : ui().children(stages.front()).at(0);
  }
  // The turning model in the viewer, none while the placeholder shows.
  std::shared_ptr<ShieldSpin> spin_in(NodeId viewer) {
    const auto shown = ui().children(viewer);
    return shown.size() == 1 ? ui().data_of<ShieldSpin>(shown.front()) : nullptr;
  }
  // The sheet's picture in the viewer.
  const dori_ui::node::ImageViewData* sheet_in(NodeId viewer) {
    const auto shown = ui().children(viewer);
    const dori_ui::node::Node* n = shown.size() == 1 ? ui().node(shown.front()) : nullptr;
    return n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  }
  bool sheet_playing(NodeId viewer) {
    const auto* image = sheet_in(viewer);
    return image && image->viewport.has_value();
  }

  NodeId viewer() { return viewer_in(shell.shown_page()); }
  // The Store shown with its work done, the catalogue's files fetched
  // ahead too.
  void show_store() {
    shell.app->navigate(ui(), "store");
    shell.settle_motion();
    shell.world.pulse_until([] { return !dori_launcher::screens::store::view::catalog_prefetch_running(); });
    shell.settle_motion();
  }
  // The page with the model turning on its stage, or the sheet playing (in
  // the page as a change of the store's state builds it again).
  void open(const shields::Shield& shield) {
    item_pages::show_shield(shell.app, ui(), shield);
    shell.world.pulse_until([&] { return spin_in(viewer()) || sheet_playing(viewer()); });
    shell.settle_motion();
    ui().layout();
  }

  // The scene's frame rastered and put in place: the render the pulse
  // started back from the worker, waited for asleep (a frame asked for
  // meanwhile waits for the next pulse, as in the window's loop).
  void frame_landed(const std::shared_ptr<SubScene>& sub) {
    const auto done = [&] { return !sub->borrow()->in_flight; };
    for (ui().run_posted_tasks(); !done(); ui().run_posted_tasks()) wakeups->wait();
  }

  // The sheet moved on to its next frame, as its step moves it.
  void step_sheet(NodeId view, const dori_ui::image::Image& sheet) {
    sheet_ms += 63;
    ui().set_viewport(view, art::sheet_frame(sheet, sheet_ms));
  }

  // A scrolling page whose column holds `stage`, if any, below the part in
  // view; the column.
  NodeId scrolled_page(std::optional<NodeId> stage) {
    const NodeId spacer = ui().region();
    ui().set_pref_size(spacer, 400, 3000);
    const NodeId column = ui().vbox({spacer}, 0);
    if (stage) ui().insert_child(column, dori_ui::ui::Ui::kEnd, *stage);
    shell.app->set_content(ui(), ui().scroll_pane(column));
    shell.settle_motion();
    ui().layout();
    return column;
  }
};

PageWorld* world = nullptr;

void page_repaint_3d(benchmark::State& state) {
  world->open(world->oak);
  world->full_repaints(state);
}

void page_repaint_sheet(benchmark::State& state) {
  world->open(world->fern);
  world->full_repaints(state);
}

// The page opened with its model turning on the stage; none, with the
// benchmark skipped, when no model came.
std::shared_ptr<ShieldSpin> open_turning(benchmark::State& state) {
  world->open(world->oak);
  auto spin = world->spin_in(world->viewer());
  if (!spin) state.SkipWithError("no turning model on the stage");
  return spin;
}

// A frame pulse that turns the model at the viewer's own pace, its frame
// rastered on the CPU by the render worker and put in place, and the
// window's repaint.
void stage_frame_3d(benchmark::State& state) {
  const auto spin = open_turning(state);
  if (!spin) return;
  const std::uint64_t frames = spin->frames;
  double worst_cpu = 0;
  double worst_parts[3]{};
  int index = 0, worst_at = 0;
  for (auto _ : state) {
    world->await_viewer_pace(state, *spin->sub_scene);
    const double at = dori_bench::thread_cpu_ms();
    world->shell.world.pulse();
    const double pulsed = dori_bench::thread_cpu_ms();
    world->frame_landed(spin->sub_scene);
    const double landed = dori_bench::thread_cpu_ms();
    world->paint(false);
    const double painted = dori_bench::thread_cpu_ms();
    if (painted - at > worst_cpu) {
      worst_cpu = painted - at;
      worst_parts[0] = pulsed - at;
      worst_parts[1] = landed - pulsed;
      worst_parts[2] = painted - landed;
      worst_at = index;
    }
    ++index;
  }
  // Where the worst frame went: the pulse, the frame put in place, the paint.
  state.counters["worst_pulse_ms"] = worst_parts[0];
  state.counters["worst_landing_ms"] = worst_parts[1];
  state.counters["worst_paint_ms"] = worst_parts[2];
  state.counters["worst_at"] = worst_at;
  state.counters["turns_per_frame"] = per_iteration(state, spin->frames - frames);
  // The UI thread's own time in the worst frame.
  state.counters["worst_frame_cpu_ms"] = worst_cpu;
}

// What the render worker does for one such frame: the scene prepared and
// rastered on the CPU at the viewer's size.
void stage_raster_3d(benchmark::State& state) {
  const auto spin = open_turning(state);
  if (!spin) return;
  std::uint64_t t = 1'000'000'000;
  for (auto _ : state) {
    spin->frame(world->ui(), t += 33'000'000);
    benchmark::DoNotOptimize(dori_bench::worker_raster(*spin->sub_scene, 400, 440));
  }
  world->shell.settle_motion();
}

// A frame pulse in which the sheet moves on to its next frame, and the
// window's repaint.
void stage_frame_sheet(benchmark::State& state) {
  world->open(world->fern);
  const NodeId view = world->ui().children(world->viewer()).at(0);
  const auto* image = world->sheet_in(world->viewer());
  if (!image || !image->image) {
    state.SkipWithError("no sheet playing on the stage");
    return;
  }
  const dori_ui::image::Image sheet = *image->image;
  for (auto _ : state) {
    world->shell.world.pulse();
    world->step_sheet(view, sheet);
    world->paint(false);
  }
}

// The Store before any shield page: the floor of the page left.
void idle_store(benchmark::State& state) {
  world->show_store();
  world->idle_second(state);
}

// The page opened with its stage running, then the Store shown again.
void idle_store_after(benchmark::State& state, const shields::Shield& shield) {
  world->show_store();
  const std::size_t timers = timers_in_use(world->ui());
  world->open(shield);
  const auto spin = world->spin_in(world->viewer());
  world->show_store();
  const std::uint64_t frames = spin ? spin->frames : 0;
  world->idle_second(state);
  state.counters["stage_steps"] = spin ? per_iteration(state, spin->frames - frames) : 0;
  state.counters["frame_timers_before"] = static_cast<double>(timers);
  state.counters["frame_timers_after"] = static_cast<double>(timers_in_use(world->ui()));
}
void idle_store_after_3d(benchmark::State& state) { idle_store_after(state, world->oak); }
void idle_store_after_sheet(benchmark::State& state) { idle_store_after(state, world->fern); }

// The scrolling page without a stage: the floor of the stages out of view.
void idle_scrolled(benchmark::State& state) {
  world->scrolled_page(std::nullopt);
  world->idle_second(state);
}

// The viewer below the part in view, its model turning or its sheet
// playing; its steps counted.
void idle_scrolled_out(benchmark::State& state, const shields::Shield& shield) {
  const NodeId viewer = art::shield_viewer(world->ui(), shield, 400, 440);
  world->scrolled_page(viewer);
  world->shell.world.pulse_until([&] { return world->spin_in(viewer) || world->sheet_playing(viewer); });
  world->shell.settle_motion();
  const auto spin = world->spin_in(viewer);
  const std::uint64_t frames = spin ? spin->frames : 0;
  std::uint64_t steps = 0;
  std::optional<dori_ui::node::Viewport> shown;
  if (const auto* image = world->sheet_in(viewer)) shown = image->viewport;
  world->idle_second(state, [&] {
    const auto* image = world->sheet_in(viewer);
    if (!image || image->viewport == shown) return;
    shown = image->viewport;
    ++steps;
  });
  state.counters["stage_steps"] = per_iteration(state, spin ? spin->frames - frames : steps);
  state.counters["turning"] = spin ? 1 : 0;
}
void idle_scrolled_out_3d(benchmark::State& state) { idle_scrolled_out(state, world->oak); }
void idle_scrolled_out_sheet(benchmark::State& state) { idle_scrolled_out(state, world->fern); }

// The viewer turning or playing in view, then taken out of the window (kept
// alive) while the scrolling page without a stage shows.
void idle_out_of_window(benchmark::State& state, const shields::Shield& shield) {
  const NodeId viewer = art::shield_viewer(world->ui(), shield, 400, 440);
  const NodeId column = world->scrolled_page(std::nullopt);
  world->ui().insert_child(column, 0, viewer);
  world->shell.world.pulse_until([&] { return world->spin_in(viewer) || world->sheet_playing(viewer); });
  world->shell.settle_motion();
  const auto spin = world->spin_in(viewer);
  world->ui().detach(viewer);
  world->shell.settle_motion();
  const std::uint64_t frames = spin ? spin->frames : 0;
  world->idle_second(state);
  state.counters["stage_steps"] = spin ? per_iteration(state, spin->frames - frames) : 0;
  state.counters["turning"] = spin ? 1 : 0;
  world->ui().destroy(viewer);
}
void idle_out_of_window_3d(benchmark::State& state) { idle_out_of_window(state, world->oak); }
void idle_out_of_window_sheet(benchmark::State& state) { idle_out_of_window(state, world->fern); }

// Each figure against its baseline of the same run.
constexpr dori_bench::Ratio kRatios[] = {
    {"Shield page, a frame of the turning model against a full repaint of the page", "page_repaint_3d",
     "stage_frame_3d"},
    {"Shield page, the render worker's raster of a model frame against a full repaint of the page", "page_repaint_3d",
     "stage_raster_3d"},
    {"Shield page, a frame of the stepping sheet against a full repaint of the page", "page_repaint_sheet",
     "stage_frame_sheet"},
    {"A second at rest on the Store after the turning model's page against before it", "idle_store",
     "idle_store_after_3d"},
    {"A second at rest on the Store after the sheet's page against before it", "idle_store", "idle_store_after_sheet"},
    {"A second at rest with the turning model scrolled out against no stage", "idle_scrolled", "idle_scrolled_out_3d"},
    {"A second at rest with the sheet scrolled out against no stage", "idle_scrolled", "idle_scrolled_out_sheet"},
    {"A second at rest with the turning model out of the window against no stage", "idle_scrolled",
     "idle_out_of_window_3d"},
    {"A second at rest with the sheet out of the window against no stage", "idle_scrolled",
     "idle_out_of_window_sheet"},
};

}  // namespace

int main(int argc, char** argv) {
  // Frames are rastered on the CPU, as without a GPU.
  ::setenv("DORI_3D_CPU", "1", 1);
  benchmark::Initialize(&argc, argv);
  {
    PageWorld w;
    world = &w;
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> frames[] = {{"page_repaint_3d", page_repaint_3d},
                                                  {"stage_frame_3d", stage_frame_3d},
                                                  {"stage_raster_3d", stage_raster_3d},
                                                  {"page_repaint_sheet", page_repaint_sheet},
                                                  {"stage_frame_sheet", stage_frame_sheet}};
    for (const auto& [name, run] : frames) {
      benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond);
      // A frame at the viewer's pace waits its interval untimed: a count
      // of its own, not one the library draws from the timed part alone.
      if (run == stage_frame_3d) b->Iterations(200);
    }
    const std::pair<const char*, Run> seconds[] = {{"idle_store", idle_store},
                                                   {"idle_store_after_3d", idle_store_after_3d},
                                                   {"idle_store_after_sheet", idle_store_after_sheet},
                                                   {"idle_scrolled", idle_scrolled},
                                                   {"idle_scrolled_out_3d", idle_scrolled_out_3d},
                                                   {"idle_scrolled_out_sheet", idle_scrolled_out_sheet},
                                                   {"idle_out_of_window_3d", idle_out_of_window_3d},
                                                   {"idle_out_of_window_sheet", idle_out_of_window_sheet}};
    for (const auto& [name, run] : seconds) {
      benchmark::RegisterBenchmark(name, run)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    }
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const dori_bench::Ratio& r : kRatios) reporter.print_ratio(r.label, r.fast, r.slow);
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
