// The Store page in the 1240 x 790 shell of the start tests, a signed-in
// player with the wallet, catalogue and Discord status on the loopback
// server: a visit's build, layout and first paint against a full repaint of
// the page in the same run; 200 tab switches in a row with the threads of
// the process, live nodes, animations and resident memory before and after;
// and the CPU time of one idle second on the Store (its Featured tab, where
// only the Daily picks' 30 s countdown stays armed). The Featured tab's rows:
// the frame that adds them after the tab's first frame, the worst frame
// while 18 catalogue tiles are filled in (each frame in wall time and in the
// UI thread's own CPU time), and a "Try on" hint's fade frame
// against a repaint of the same frame with nothing moving. A grid of 200
// kill effects as the Kill FX tab builds it (in a shell that does not reduce
// motion, so that it fills over frames): its first frame and the worst
// frame while its tiles fill in, and the same for 200 auras and 200 emotes
// with their pictures; a bundle opened to its page's first frame; and a
// bundle's "Buy bundle" click to the page showing "Owned", the loopback
// service answering at once.
// The Featured tab's hero card: a frame while the player's figure turns on
// its stage against the same card with the picture stage; a second of the
// Featured tab with the render gate closed; and 50 rebuilds of the tab with
// its nodes, animations and resident memory before and after.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/view/featured_rows.hpp"
#include "dori/launcher/screens/store/view/hero.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "cpu_second.hpp"
#include "paced_viewer.hpp"
#include "page_counters.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"
#include "start/shell_fixture.hpp"
#include "start/wing_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace view = dori_launcher::screens::store::view;
using dori::testsupport::Reply;

constexpr int kSwitches = 200;

std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A store of 24 wings in four collections, 24 auras, 12 emotes, 12 cloaks
// and four priced bundles.
constexpr const char* kAuras[] = {"frost", "void", "storm", "matrix", "inferno", "bloom", "heartbeat", "aurora",
                                  "hologram", "festive", "seraph", "sakura", "galaxy", "crystal", "soul", "butterfly",
                                  "bass", "firework", "dragon", "ribbon", "raincloud", "koi", "blades", "lantern"};

dori_core::Json cosmetics() {
  dori_core::Json items = dori_core::Json::array();
  dori_core::Json collections = dori_core::Json::array();
  for (int i = 0; i < 24; ++i) {
    const std::string n = std::to_string(i);
    items.push_back({{"id", "wings_w" + n}, {"type", "wings"}, {"name", "Wings " + n},
                     {"collection", "c" + std::to_string(i % 4)}, {"price", 1200}, {"inStore", true}});
    items.push_back({{"id", std::string("aura_") + kAuras[i]}, {"type", "aura"}, {"price", 900}, {"inStore", true}});
    if (i < 12) {
      items.push_back({{"id", "emote_e" + n}, {"type", "emote"}, {"name", "Emote " + n}, {"price", 300}, {"inStore", true}});
      items.push_back({{"id", "cape_" + n}, {"type", "cape"}, {"name", "Cloak " + n}, {"price", 700}, {"inStore", true}});
    }
  }
  for (int c = 0; c < 4; ++c) collections.push_back({{"id", "c" + std::to_string(c)}, {"name", "Set " + std::to_string(c)}});
  return {{"items", items}, {"collections", collections}};
}

constexpr const char* kServiceCatalog = R"({"bundles":[
  {"id":"b0","name":"Fire","description":"All of it","items":["wings_w0","aura_frost","emote_e0","cape_0"],"price":2000},
  {"id":"b1","name":"Ice","description":"","items":["wings_w1","aura_void"],"price":1500},
  {"id":"b2","name":"Air","description":"Light","items":["wings_w2","aura_storm","emote_e2"],"price":1800},
  {"id":"b3","name":"Earth","description":"Heavy","items":["wings_w3"],"price":900}],
  "coinPacks":[{"coins":1000,"bonus":0,"price":4.99},{"coins":2500,"bonus":250,"price":9.99},
               {"coins":6000,"bonus":1000,"price":19.99}]})";

struct StoreWorld {
  // A scripted shell reduces motion: grids are then filled in one go.
  explicit StoreWorld(bool scripted) : shell(scripted) { set_up(); }
  dori_launcher::testing::BuiltShell shell;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  void set_up() {
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":120,"owned":["wings_angel"]})"));
    shell.world.server.route("GET", "/v1/store/catalog", Reply::json(kServiceCatalog));
    shell.world.server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
    shell.sign_in();
    dori_core::data::catalog::install(shell.app->env(), cosmetics());
    // The catalogue in memory, as after the first visit.
    dori_launcher::screens::locker::view::load_catalogue(ui(), {}, [](dori_ui::ui::Ui&, dori_ui::node::NodeId) {});
    shell.world.pulse_until([&] { return dori_launcher::screens::locker::view::catalogue_ready(shell.app->env()); });
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  // The page's content box.
  dori_ui::node::NodeId content() {
    const dori_ui::node::NodeId scroll = ui().children(shell.shown_page()).at(1);
    return *ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content;
  }
  // One frame: the pulse, the layout and an incremental paint.
  std::optional<dori_canvas::gfx::Rect> frame() {
    shell.world.pulse();
    ui().layout();
    return paint(false);
  }
  void open(const char* name) {
    shell.app->navigate(ui(), name);
    shell.settle_motion();
  }
  std::optional<dori_canvas::gfx::Rect> paint(bool full) {
    ui().windows()[shell.handles.window].full_repaint = full;
    return ui().repaint_window(shell.handles.window, surface->canvas());
  }
  // The device boxes the last paint painted, and their pixels.
  const std::vector<dori_canvas::gfx::Rect>& repainted() { return ui().windows()[shell.handles.window].repainted; }
  double repainted_pixels() {
    double pixels = 0;
    for (const dori_canvas::gfx::Rect& box : repainted()) pixels += box.width() * box.height();
    return pixels;
  }
};

StoreWorld* world = nullptr;

void page_repaint(benchmark::State& state) {
  world->open("store");
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), world->shell.handles.window);
    world->paint(true);
  }
}

// `show` to the first frame: the build, the content swap, its layout and paint.
void show_to_first_frame(benchmark::State& state) {
  world->open("store");
  for (auto _ : state) {
    view::show(world->shell.app, world->ui());
    world->ui().layout();
    world->paint(false);
  }
  world->shell.settle_motion();
}

// A bundle opened from the Bundles tab to its page's first frame: the
// build, the content swap, its layout and paint.
void open_bundle_to_first_frame(benchmark::State& state) {
  world->open("store");
  for (auto _ : state) {
    state.PauseTiming();
    view::select_tab(world->ui(), view::kBundlesTab);
    world->shell.settle_motion();
    state.ResumeTiming();
    view::open_bundle(world->ui(), "b0");
    world->ui().layout();
    world->paint(false);
  }
  world->shell.settle_motion();
}

// The frame after the Featured tab's first one, which adds its rows.
void featured_rows_frame(benchmark::State& state) {
  world->open("store");
  for (auto _ : state) {
    state.PauseTiming();
    view::select_tab(world->ui(), view::kFeatured);
    world->ui().layout();
    world->paint(false);
    const std::size_t before = world->ui().children(world->content()).size();
    state.ResumeTiming();
    while (world->ui().children(world->content()).size() == before) world->frame();
  }
  world->shell.settle_motion();
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A grid made and shown, then frames until it holds `count` tiles: the
// first frame and the worst frame of each run, in ms, and the tiles the
// first frame holds.
template <class Make>
void fill_frames(benchmark::State& state, Make make, std::size_t count) {
  world->open("store");
  double first = 0, worst = 0, first_cpu = 0, worst_cpu = 0;
  double worst_layout = 0, worst_paint = 0, worst_tiles = 0, worst_at = 0, worst_painted = 0, worst_box = 0;
  double worst_boxes = 0;
  std::size_t on_first = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double start_cpu = dori_bench::thread_cpu_ms();
    const dori_ui::node::NodeId grid = make();
    world->ui().insert_child(world->content(), 0, grid);
    world->ui().layout();
    world->paint(false);
    first = ms_since(start);
    first_cpu = dori_bench::thread_cpu_ms() - start_cpu;
    worst = std::max(worst, first);
    worst_cpu = std::max(worst_cpu, first_cpu);
    on_first = world->ui().children(grid).size();
    while (world->ui().children(grid).size() < count) {
      const auto at = std::chrono::steady_clock::now();
      const double at_cpu = dori_bench::thread_cpu_ms();
      const auto layout_before = world->ui().layout_time(), paint_before = world->ui().paint_time();
      const std::size_t tiles_before = world->ui().children(grid).size();
      const std::optional<dori_canvas::gfx::Rect> band = world->frame();
      worst = std::max(worst, ms_since(at));
      const double cpu = dori_bench::thread_cpu_ms() - at_cpu;
      if (cpu > worst_cpu) {
        worst_cpu = cpu;
        const auto ms = [](std::chrono::nanoseconds n) { return std::chrono::duration<double, std::milli>(n).count(); };
        worst_layout = ms(world->ui().layout_time() - layout_before);
        worst_paint = ms(world->ui().paint_time() - paint_before);
        worst_tiles = static_cast<double>(world->ui().children(grid).size() - tiles_before);
        worst_at = static_cast<double>(tiles_before);
        worst_painted = world->repainted_pixels();
        worst_box = band ? band->width() * band->height() : 0;
        worst_boxes = static_cast<double>(world->repainted().size());
      }
    }
    state.PauseTiming();
    world->ui().destroy(grid);
    world->shell.settle_motion();
    state.ResumeTiming();
  }
  state.counters["first_frame_ms"] = first;
  state.counters["worst_frame_ms"] = worst;
  // The UI thread's own time in them.
  state.counters["first_frame_cpu_ms"] = first_cpu;
  state.counters["worst_frame_cpu_ms"] = worst_cpu;
  state.counters["tiles_first_frame"] = static_cast<double>(on_first);
  // Where the worst later frame went: its layout and repaint, the tiles it
  // added and those already there.
  state.counters["worst_layout_ms"] = worst_layout;
  state.counters["worst_paint_ms"] = worst_paint;
  state.counters["worst_added"] = worst_tiles;
  state.counters["worst_after"] = worst_at;
  // The device pixels that frame repainted, the boxes they were in and the
  // box around them.
  state.counters["worst_painted_px"] = worst_painted;
  state.counters["worst_boxes"] = worst_boxes;
  state.counters["worst_around_px"] = worst_box;
}

// 18 aura tiles filled in over frames.
void fill_18_tiles_worst_frame(benchmark::State& state) {
  const auto auras = dori_core::data::auras::in_store(world->shell.app->env());
  fill_frames(state, [&] { return view::aura_grid(world->ui(), {auras.begin(), auras.begin() + 18}, 180); }, 18);
}

// A frame of a tile's hint fading, and the same frame with nothing moving.
void tile_frames(benchmark::State& state, bool fading) {
  world->open("store");
  const dori_ui::node::NodeId tile = *view::tile_for_id(world->ui(), "aura_frost");
  world->ui().insert_child(world->content(), 0, tile);
  world->shell.settle_motion();
  const auto point = [&](dori_ui::node::NodeId node) {
    const auto b = world->ui().bounds_in_scene(node);
    dori_ui::event::handle_pointer_moved(world->ui(), world->shell.handles.window,
                                         std::pair{b.x + b.width / 2, b.y + b.height / 2});
  };
  bool in = false;
  int frames = 0;
  for (auto _ : state) {
    if (fading && frames++ % 8 == 0) {
      in = !in;
      point(in ? tile : world->ui().children(world->shell.shown_page()).at(0));
    }
    world->frame();
  }
  world->ui().destroy(tile);
  world->shell.settle_motion();
}
void hint_fade_frame(benchmark::State& state) { tile_frames(state, true); }
void still_frame(benchmark::State& state) { tile_frames(state, false); }

// A grid of 200 kill effects as the Kill FX tab makes it.
void kill_fx_200_grid(benchmark::State& state) {
  const auto effects = dori_core::data::kill_fx::all(world->shell.app->env());
  std::vector<dori_core::data::kill_fx::KillEffect> many;
  for (int i = 0; i < 200; ++i) {
    auto effect = effects.at(static_cast<std::size_t>(i) % effects.size());
    effect.id += std::to_string(i);
    many.push_back(std::move(effect));
  }
  fill_frames(state, [&] { return view::tile_grid(world->ui(), many, 200); }, many.size());
}

// `count` records taken from the list in turn, as a long kind tab has them.
template <class Record>
std::vector<Record> repeated(const std::vector<Record>& list, std::size_t count) {
  std::vector<Record> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(list.at(i % list.size()));
  return out;
}

// 200 aura tiles with their effect stills, and 200 emote tiles with their
// live figures.
void auras_200_grid(benchmark::State& state) {
  const auto many = repeated(dori_core::data::auras::in_store(world->shell.app->env()), 200);
  fill_frames(state, [&] { return view::aura_grid(world->ui(), many, 200); }, many.size());
}
void emotes_200_grid(benchmark::State& state) {
  const auto many = repeated(dori_core::data::emotes::catalog(world->shell.app->env()), 200);
  fill_frames(state, [&] { return view::emote_row(world->ui(), many, 200); }, many.size());
}

// "Buy bundle" to the first frame of the page showing "Owned", and the
// worst frame on the way.
void buy_to_rebuilt_page(benchmark::State& state) {
  auto& server = world->shell.world.server;
  const char* bought = R"({"balance":100,"owned":["wings_w0","aura_frost","emote_e0","cape_0"]})";
  double worst_cpu = 0, worst_layout = 0, worst_paint = 0;
  const auto ms = [](std::chrono::nanoseconds n) { return std::chrono::duration<double, std::milli>(n).count(); };
  for (auto _ : state) {
    state.PauseTiming();
    server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":120,"owned":["wings_angel"]})"));
    world->open("store");
    view::select_tab(world->ui(), view::kBundlesTab);
    view::open_bundle(world->ui(), "b0");
    world->shell.settle_motion();
    server.route("GET", "/v1/store/wallet", Reply::json(bought));
    server.route("POST", "/v1/store/buy", Reply::json(bought));
    // The page opened is painted before the click, so that the frames timed
    // are the click's and those after it.
    world->frame();
    const dori_ui::node::NodeId button = world->ui().lookup_all(world->content(), ".buy-button").at(0);
    const auto b = world->ui().bounds_in_scene(button);
    state.ResumeTiming();
    auto& ui = world->ui();
    dori_ui::event::handle_pointer_moved(ui, world->shell.handles.window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
    dori_ui::event::handle_pointer_button(ui, world->shell.handles.window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui, world->shell.handles.window, dori_ui::event::MouseButton::Primary, false, {});
    const auto owned = [&] {
      const auto buttons = ui.lookup_all(world->content(), ".buy-button");
      return !buttons.empty() && ui.text(buttons[0]) == "Owned";
    };
    while (!owned()) {
      const double at = dori_bench::thread_cpu_ms();
      const auto layout_before = ui.layout_time(), paint_before = ui.paint_time();
      world->frame();
      const double cpu = dori_bench::thread_cpu_ms() - at;
      if (cpu > worst_cpu) {
        worst_cpu = cpu;
        worst_layout = ms(ui.layout_time() - layout_before);
        worst_paint = ms(ui.paint_time() - paint_before);
      }
    }
  }
  // The UI thread's own time in the worst frame on the way: the sale's
  // reply waited for comes in between frames. Of it, the layout and paint
  // (the rest is the pulse, where the sale lands).
  state.counters["worst_frame_cpu_ms"] = worst_cpu;
  state.counters["worst_layout_ms"] = worst_layout;
  state.counters["worst_paint_ms"] = worst_paint;
  world->shell.settle_motion();
}

void tab_switches_200(benchmark::State& state) {
  world->open("store");
  for (int i = 0; i < 20; ++i) view::select_tab(world->ui(), static_cast<std::uint8_t>(i % 11));
  world->shell.settle_motion();
  double threads_before = 0, threads_after = 0, threads_most = 0;
  dori_bench::PageHold before, after;
  for (auto _ : state) {
    threads_before = static_cast<double>(thread_count());
    before = dori_bench::PageHold::of(world->ui());
    for (int i = 0; i < kSwitches; ++i) {
      view::select_tab(world->ui(), static_cast<std::uint8_t>(i % 11));
      world->shell.world.pulse();
      threads_most = std::max(threads_most, static_cast<double>(thread_count()));
    }
    state.PauseTiming();
    world->shell.settle_motion();
    while (view::catalog_prefetch_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    threads_after = static_cast<double>(thread_count());
    after = dori_bench::PageHold::of(world->ui());
    state.ResumeTiming();
  }
  state.counters["threads_before"] = threads_before;
  state.counters["threads_most"] = threads_most;
  state.counters["threads_after"] = threads_after;
  dori_bench::count_hold(state, before, after);
}

// One second on the Store with a frame pulse every 16 ms, as the idle loop
// would run them: the process's CPU time in that second.
void idle_on(benchmark::State& state, std::uint8_t tab) {
  world->open("store");
  view::select_tab(world->ui(), tab);
  world->shell.settle_motion();
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = dori_bench::cpu_ms_in_one_second([] { world->shell.world.pulse(); });
  state.counters["cpu_ms_per_s"] = cpu_ms;
}
void idle_second(benchmark::State& state) { idle_on(state, view::kFeatured); }
// The Bundles tab: its cards hold no timer, the page's idle floor.
void idle_second_bundles_tab(benchmark::State& state) { idle_on(state, view::kBundlesTab); }

// Frames of a hero card at the top of the Featured tab, rendered as inside
// the window's event loop: with `figure`, once the player's figure (from a
// cached skin) stands turning on its stage.
void hero_frames(benchmark::State& state, bool figure) {
  namespace cosmetic_ui = dori_launcher::screens::cosmetic_ui;
  const dori_bench::WindowLoopRendering loop_rendering;
  cosmetic_ui::forget_cached_skin();
  if (figure) {
    const std::vector<std::uint32_t> pixels(64 * 64, 0xFF336699u);
    const auto png = dori_canvas::codec::encode_png(64, 64, pixels);
    dori_launcher::screens::figure::Skin skin;
    skin.png = std::make_shared<const std::vector<std::uint8_t>>(png->begin(), png->end());
    cosmetic_ui::set_cached_skin(world->shell.app->account()->uuid, skin);
    // The hero shows the player's figure only when its wings have a model
    // on this machine: their mesh and feathers in the cosmetics files.
    const auto [mesh, texture] = dori_launcher::testing::write_wing_files(world->shell.data_dir());
    dori_core::Json modelled = cosmetics();
    for (dori_core::Json& item : modelled["items"]) {
      if (item["type"] == "wings") item["files"] = {{"mesh", mesh}, {"texture", texture}};
    }
    dori_core::data::catalog::install(world->shell.app->env(), modelled);
  }
  world->open("store");
  view::select_tab(world->ui(), view::kFeatured);
  world->shell.settle_motion();
  const auto choice = view::hero_choice(world->shell.app->env());
  const dori_ui::node::NodeId card = view::featured_hero(world->ui(), choice->collection, choice->wings);
  world->ui().insert_child(world->content(), 0, card);
  const auto hero = world->ui().data_of<view::HeroState>(card);
  if (figure) {
    world->shell.world.pulse_until([&] { return hero->model.has_value(); });
  }
  world->shell.settle_motion();
  std::size_t pictures = 0;
  for (auto _ : state) {
    if (!hero->model) {
      world->frame();
      continue;
    }
    dori_ui::scene3d::view::SubScene& sub = *hero->model->first;
    dori_bench::await_viewer_pace(state, world->shell, sub);
    if (dori_bench::started_picture(sub, [] { world->frame(); })) ++pictures;
  }
  if (figure) state.counters["pictures"] = static_cast<double>(pictures);
  world->ui().destroy(card);
  cosmetic_ui::forget_cached_skin();
  if (figure) dori_core::data::catalog::install(world->shell.app->env(), cosmetics());
  world->shell.settle_motion();
}
void hero_picture_frame(benchmark::State& state) { hero_frames(state, false); }
void hero_figure_frame(benchmark::State& state) { hero_frames(state, true); }

// One second on the Featured tab with the render gate closed.
void idle_second_gate_closed(benchmark::State& state) {
  world->open("store");
  view::select_tab(world->ui(), view::kFeatured);
  world->shell.settle_motion();
  auto& gate = dori_ui::render_gate::gate();
  gate.active = false;
  gate.effective = false;
  dori_ui::render_gate::update(world->ui());
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = dori_bench::cpu_ms_in_one_second([] { world->shell.world.pulse(); });
  state.counters["cpu_ms_per_s"] = cpu_ms;
  dori_ui::render_gate::open(world->ui());
}

// 50 rebuilds of the Featured tab, each with a frame.
void featured_rebuilds_50(benchmark::State& state) {
  world->open("store");
  view::select_tab(world->ui(), view::kFeatured);
  world->shell.settle_motion();
  dori_bench::PageHold before, after;
  for (auto _ : state) {
    before = dori_bench::PageHold::of(world->ui());
    for (int i = 0; i < 50; ++i) {
      view::select_tab(world->ui(), view::kFeatured);
      world->frame();
    }
    state.PauseTiming();
    world->shell.settle_motion();
    after = dori_bench::PageHold::of(world->ui());
    state.ResumeTiming();
  }
  dori_bench::count_hold(state, before, after);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    StoreWorld w(true);
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("show_to_first_frame", show_to_first_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_bundle_to_first_frame", open_bundle_to_first_frame)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("featured_rows_frame", featured_rows_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("still_frame", still_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("hint_fade_frame", hint_fade_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("buy_to_rebuilt_page", buy_to_rebuilt_page)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tab_switches_200", tab_switches_200)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("idle_second", idle_second)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("idle_second_bundles_tab", idle_second_bundles_tab)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("hero_picture_frame", hero_picture_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("hero_figure_frame", hero_figure_frame)->Unit(benchmark::kMillisecond)->Iterations(200);
    benchmark::RegisterBenchmark("idle_second_gate_closed", idle_second_gate_closed)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("featured_rebuilds_50", featured_rebuilds_50)->Unit(benchmark::kMillisecond)->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Store, show to the first frame against a full repaint of the page", "page_repaint",
                         "show_to_first_frame");
    reporter.print_ratio("Store, a bundle opened to its page's first frame against a full repaint of the page",
                         "page_repaint", "open_bundle_to_first_frame");
    reporter.print_ratio("Featured tab, the frame adding its rows against a full repaint of the page", "page_repaint",
                         "featured_rows_frame");
    reporter.print_ratio("Buy bundle to the rebuilt page against a full repaint of the page", "page_repaint",
                         "buy_to_rebuilt_page");
    reporter.print_ratio("A hint's fade frame against the same frame with nothing moving", "still_frame",
                         "hint_fade_frame");
    reporter.print_ratio("The hero's frame with the figure turning against the same card with its picture",
                         "hero_picture_frame", "hero_figure_frame");
    world = nullptr;
  }
  benchmark::ClearRegisteredBenchmarks();
  // The grids as a player gets them: filled over frames within their budget,
  // their pictures drawn off the UI thread as inside the window's loop.
  {
    StoreWorld w(false);
    world = &w;
    const dori_bench::WindowLoopRendering loop_rendering;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fill_18_tiles_worst_frame", fill_18_tiles_worst_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("kill_fx_200_grid", kill_fx_200_grid)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("auras_200_grid", auras_200_grid)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("emotes_200_grid", emotes_200_grid)->Unit(benchmark::kMillisecond)->Iterations(5);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("200 kill effects, first frame and fill against a full repaint of the page", "page_repaint",
                         "kill_fx_200_grid");
    reporter.print_ratio("200 auras, first frame and fill against a full repaint of the page", "page_repaint",
                         "auras_200_grid");
    reporter.print_ratio("200 emotes, first frame and fill against a full repaint of the page", "page_repaint",
                         "emotes_200_grid");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
