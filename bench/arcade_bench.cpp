// The arcade's frame at 1280 x 720: an open arcade drawing the night
// backdrop with its vignette, and a frame of the opening transition (one
// hash and one square per cell), each against a plain repaint of the same
// window (one fill and the blit the card makes), measured in the same run;
// a frame of a snake round and of a blockfall game against the backdrop
// alone; the world game's frame on the overworld and in a dungeon and its
// lighting pass against the plain repaint, with the bytes of the world's
// picture caches after a long walk; and the step of a closed arcade, which
// the card does not even call once its frame timer is off; the simulation
// step and the world tick with a crowd of mobs and projectiles against an
// empty area, and the Void Herald's fight frame by frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "dori/world/shared/backdrop.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/atmosphere.hpp"
#include "dori/world/world_game/draw.hpp"
#include "dori/world/world_game/inventory.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace ctx = dori_canvas::context;

constexpr double kWidth = 1280;
constexpr double kHeight = 720;

void plain_repaint(benchmark::State& state) {
  ctx::Context frame(kWidth, kHeight);
  ctx::Context window(kWidth, kHeight);
  frame.state.fill = ctx::Color{0.07F, 0.06F, 0.08F, 1};
  for (auto _ : state) {
    ctx::Context::fill_rect(*frame.canvas(), frame.state, 0, 0, kWidth, kHeight);
    window.canvas()->draw_image(frame.snapshot(), 0, 0, dori_canvas::gfx::Sampling::Nearest, {});
  }
}
BENCHMARK(plain_repaint)->Unit(benchmark::kMillisecond);

// An open arcade past its opening, one 16 ms step and the card's paint.
void open_arcade_frame(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  ctx::Context window(kWidth, kHeight);
  arcade.resize(kWidth, kHeight);
  arcade.show();
  std::uint64_t now = 1;
  while (arcade.shared.progress >= 0) arcade.step(now += 16'000'000);
  for (auto _ : state) {
    arcade.step(now += 16'000'000);
    arcade.paint(*window.canvas());
  }
}
BENCHMARK(open_arcade_frame)->Unit(benchmark::kMillisecond);

void transition_frame(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  ctx::Context window(kWidth, kHeight);
  arcade.resize(kWidth, kHeight);
  arcade.show();
  arcade.shared.progress = 0.6;
  for (auto _ : state) {
    arcade.frame();
    arcade.paint(*window.canvas());
  }
}
BENCHMARK(transition_frame)->Unit(benchmark::kMillisecond);

void backdrop_alone(benchmark::State& state) {
  dori_world::shared::Shared shared(0xFF121015, 0xFFD7262D, true);
  ctx::Context frame(kWidth, kHeight);
  double t = 0;
  for (auto _ : state) {
    dori_world::shared::draw_backdrop(shared.palette, *frame.canvas(), frame.state, kWidth, kHeight, 14 * t, 0, t);
    t += 0.016;
  }
}
BENCHMARK(backdrop_alone)->Unit(benchmark::kMillisecond);

// An open arcade showing `game`, past its opening.
void open_on(dori_world::arcade::Arcade& arcade, std::uint64_t game) {
  arcade.resize(kWidth, kHeight);
  arcade.show();
  std::uint64_t now = 1;
  while (arcade.shared.progress >= 0) arcade.step(now += 16'000'000);
  arcade.game = game;
  arcade.frame();
}

// A snake of 16 segments between two cells, with its ruby, drawn frame
// after frame.
void snake_frame(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  open_on(arcade, dori_world::arcade::kSnake);
  dori_world::snake::Snake& snake = arcade.snake;
  snake.body.clear();
  for (std::int32_t i = 0; i < 16; ++i) snake.body.push_back({20 - std::max(0, i - 8), 5 + std::min(i, 8)});
  snake.prev_body = snake.body;
  snake.started = true;
  snake.step_timer = snake.interval() / 2;
  for (auto _ : state) {
    arcade.frame();
    arcade.clock += 0.016;
  }
}
BENCHMARK(snake_frame)->Unit(benchmark::kMillisecond);

// A well half full with a piece falling, drawn frame after frame.
void blockfall_frame(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  open_on(arcade, dori_world::arcade::kBlocks);
  dori_world::blockfall::Blockfall& blocks = arcade.blocks;
  for (std::int32_t row = 10; row < dori_world::blockfall::kRows; ++row) {
    for (std::int32_t column = 0; column < dori_world::blockfall::kColumns; ++column) {
      if ((row + column) % 4 != 0) blocks.at(column, row) = 1 + (row * 3 + column) % 7;
    }
  }
  blocks.started = true;
  for (auto _ : state) {
    arcade.frame();
    arcade.clock += 0.016;
  }
}
BENCHMARK(blockfall_frame)->Unit(benchmark::kMillisecond);

// The world game on the overworld at the spawn and in the Crimson Crypt's
// entrance room: the whole world frame, walking one tile in 60 frames.
// The open arcade on the world game, its first frame drawn at the spawn
// or in the Crimson Crypt's entrance room.
void world_first_frame(dori_world::arcade::Arcade& arcade, bool dungeon) {
  open_on(arcade, dori_world::arcade::kWorld);
  if (dungeon) arcade.world.enter_dungeon(0);
  arcade.world.camera_placed = false;
  arcade.frame();
}

void world_frame(benchmark::State& state, bool dungeon) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  world_first_frame(arcade, dungeon);
  dori_world::world_game::WorldGame& world = arcade.world;
  const double start = world.cam_x;
  std::int64_t n = 0;
  for (auto _ : state) {
    world.cam_x = start + static_cast<double>(n++ % 600) / 60;
    arcade.frame();
    arcade.clock += 0.016;
  }
}
void world_overworld_frame(benchmark::State& state) { world_frame(state, false); }
void world_dungeon_frame(benchmark::State& state) { world_frame(state, true); }
BENCHMARK(world_overworld_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(world_dungeon_frame)->Unit(benchmark::kMillisecond);

// The lighting pass alone over the spawn's view: the grid, its six sweeps,
// the darkness picture and the glows.
void world_lighting(benchmark::State& state) {
  dori_world::world_game::WorldGame world(12345);
  ctx::Context frame(kWidth, kHeight);
  world.view_w = kWidth;
  world.view_h = kHeight;
  world.cam_x = 1.7;
  world.cam_y = world.py - 1.6;
  const auto range = dori_world::world_game::draw::visible_range(world, 128);
  for (auto _ : state) dori_world::world_game::atmosphere::light_frame(world, *frame.canvas(), frame.state, range, 0);
}
BENCHMARK(world_lighting)->Unit(benchmark::kMillisecond);

// Ten minutes of walking at five tiles a second, one frame a tile, in
// both directions from the spawn: the bytes the world's picture caches
// hold afterwards.
void world_caches_after_a_walk(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  open_on(arcade, dori_world::arcade::kWorld);
  dori_world::world_game::WorldGame& world = arcade.world;
  for (auto _ : state) {
    dori_world::world_game::draw::clear_caches();
    for (std::int32_t x = -1500; x <= 1500; x += 1) {
      world.cam_x = x;
      world.cam_y = static_cast<double>(dori_world::world::surface_height(world.overworld, x)) + ((x / 40) % 2 == 0 ? -2 : 12);
      arcade.frame();
    }
  }
  state.counters["cache_bytes"] = static_cast<double>(dori_world::world_game::draw::cached_bytes());
}
BENCHMARK(world_caches_after_a_walk)->Unit(benchmark::kMillisecond)->Iterations(1);

// The dungeon frame with thirty creatures in view, hurt so that their
// health bars show, against the same frame without them; and the heads-up
// display alone with a full hot bar, both potions, three maps and a popup.
void world_creatures(benchmark::State& state, std::int32_t count) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  world_first_frame(arcade, true);
  dori_world::world_game::WorldGame& world = arcade.world;
  dori_world::sim::Sim& sim = world.ensure_sim(world.level);
  sim.mobs.clear();
  constexpr std::array<std::uint32_t, 10> kKinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13};
  for (std::int32_t i = 0; i < count; ++i) {
    dori_world::sim::Mob m(i + 1, kKinds[static_cast<std::size_t>(i) % kKinds.size()], world.cam_x - 15 + i, world.py);
    m.health = std::max(1, m.max_health / 2);
    m.vx = 1;
    sim.push_mob(m);
  }
  for (auto _ : state) {
    arcade.frame();
    arcade.clock += 0.016;
  }
}
void world_no_creatures(benchmark::State& state) { world_creatures(state, 0); }
void world_30_creatures(benchmark::State& state) { world_creatures(state, 30); }
BENCHMARK(world_no_creatures)->Unit(benchmark::kMillisecond);
BENCHMARK(world_30_creatures)->Unit(benchmark::kMillisecond);

void world_hud_alone(benchmark::State& state) {
  dori_world::world_game::WorldGame world(12345);
  ctx::Context frame(kWidth, kHeight);
  world.view_w = kWidth;
  world.view_h = kHeight;
  for (std::size_t i = 0; i < 9; ++i) world.inventory[i] = {static_cast<std::uint32_t>(1 + i), 5};
  world.inventory[20] = {77, 1};
  world.inventory[21] = {78, 1};
  world.inventory[22] = {79, 1};
  world.swift_time = 20;
  world.strength_time = 20;
  world.slot_label_time = 1;
  world.popups.push_back({"+5 Stone", 640, 300, 0.2, 3});
  for (auto _ : state) dori_world::world_game::draw::draw_hud(world, *frame.canvas(), frame.state);
}
BENCHMARK(world_hud_alone)->Unit(benchmark::kMillisecond);

// An area's simulation step with 40 mobs of the common kinds (walkers,
// hoppers, fliers and the archers) and 30 projectiles in flight, topped up
// each frame, against the same area without them; and the whole world
// tick with that crowd against the tick of the empty area. The player
// stands in the Crimson Crypt's entrance room among them.
struct Crowd {
  dori_world::shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  dori_world::world_game::WorldGame world{12345};
  dori_world::sim::Sim* sim = nullptr;
  bool busy = false;

  explicit Crowd(bool with_crowd) : busy(with_crowd) {
    world.enter_dungeon(0);
    world.view_w = kWidth;
    world.view_h = kHeight;
    sim = &world.ensure_sim(world.level);
    sim->mobs.clear();
    constexpr std::array<std::uint32_t, 10> kKinds = {0, 1, 2, 3, 5, 6, 8, 10, 13, 14};
    for (std::int32_t i = 0; busy && i < 40; ++i) {
      const std::uint32_t kind = kKinds[static_cast<std::size_t>(i) % kKinds.size()];
      sim->push_mob(dori_world::sim::Mob(sim->next_id++, kind, 9.5 + (i % 16), world.py - (kind == 1 || kind == 3 ? 2 : 0)));
    }
  }
  void top_up() {
    while (busy && sim->projectiles.size() < 30) {
      dori_world::sim::Projectile p;
      const auto n = static_cast<double>(sim->projectiles.size());
      p.x = 8 + n * 0.4;
      p.y = world.py - 3;
      p.vx = n < 15 ? 2 : -2;
      p.ttl = 2;
      p.kind = 3;
      p.damage = 1;
      p.hostile = true;
      sim->projectiles.push_back(p);
    }
  }
};

void sim_step(benchmark::State& state, bool busy) {
  Crowd crowd(busy);
  const std::vector<dori_world::sim::Player> players{{"local", crowd.world.px, crowd.world.py}};
  for (auto _ : state) {
    crowd.top_up();
    crowd.shared.particles.clear();
    benchmark::DoNotOptimize(dori_world::sim::step(*crowd.sim, crowd.world, crowd.shared, players, true, 1.0 / 60));
  }
}
void sim_step_empty(benchmark::State& state) { sim_step(state, false); }
void sim_step_40_mobs_30_projectiles(benchmark::State& state) { sim_step(state, true); }
BENCHMARK(sim_step_empty)->Unit(benchmark::kMicrosecond);
BENCHMARK(sim_step_40_mobs_30_projectiles)->Unit(benchmark::kMicrosecond);

void world_tick(benchmark::State& state, bool busy) {
  Crowd crowd(busy);
  for (auto _ : state) {
    crowd.top_up();
    crowd.shared.particles.clear();
    crowd.world.health = crowd.world.max_health;
    benchmark::DoNotOptimize(crowd.world.tick(crowd.shared, 1.0 / 60));
  }
}
void world_tick_without_mobs(benchmark::State& state) { world_tick(state, false); }
void world_tick_40_mobs_30_projectiles(benchmark::State& state) { world_tick(state, true); }
BENCHMARK(world_tick_without_mobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(world_tick_40_mobs_30_projectiles)->Unit(benchmark::kMicrosecond);

// The Void Herald's fight, 40 s of whole arcade frames (tick and drawing at
// 1280 x 720) with the player standing in its arena and kept alive: the
// worst frame and the median, in milliseconds.
void herald_fight_frames(benchmark::State& state) {
  std::vector<double> frames;
  for (auto _ : state) {
    dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
    world_first_frame(arcade, false);
    dori_world::world_game::WorldGame& world = arcade.world;
    world.enter_dungeon(2);
    const dori_world::dungeon::Dungeon& d = world.dungeon(2);
    world.px = 118.5;
    world.py = d.arena_y1 + 1 - 0.001;
    world.camera_placed = false;
    for (int i = 0; i < 60 * 40; ++i) {
      world.health = world.max_health;
      const auto start = std::chrono::steady_clock::now();
      world.tick(arcade.shared, 1.0 / 60);
      arcade.frame();
      arcade.clock += 1.0 / 60;
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["herald_health"] = [&] {
      const auto& mobs = world.sims.at(world.level.key()).mobs;
      const auto it = std::find_if(mobs.begin(), mobs.end(), [](const auto& m) { return m.kind == 22; });
      return it == mobs.end() ? -1.0 : it->health;
    }();
    state.counters["projectiles"] = static_cast<double>(world.sims.at(world.level.key()).projectiles.size());
  }
  std::sort(frames.begin(), frames.end());
  state.counters["worst_ms"] = frames.back();
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
}
BENCHMARK(herald_fight_frames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The player's actions: one tick of mining stone with the stone pickaxe
// (the tile put back whenever it breaks), the crafting rows rebuilt for a
// full inventory at an anvil, and a tree felled from its lowest log with
// its crown bursting.
void world_act_mining(benchmark::State& state) {
  dori_world::shared::Shared shared(0xFF121015, 0xFFD7262D, true);
  dori_world::world_game::WorldGame world(12345);
  for (std::int32_t x = -5; x <= 15; ++x) world.overworld.set_block(x, 20, 3);
  world.px = 5.5;
  world.py = 20 - 0.0001;
  world.view_w = kWidth;
  world.view_h = kHeight;
  world.cam_x = 5.5;
  world.cam_y = 19;
  world.inventory[0] = {97, 1};
  world.mouse_x = kWidth / 2 + 2 * 32;
  world.mouse_y = kHeight / 2 + 1.5 * 32;
  world.mouse_left = true;
  for (auto _ : state) {
    world.act(shared, 1.0 / 60);
    if (world.overworld.block_at(7, 20) == 0) world.overworld.set_block(7, 20, 3);
    shared.particles.clear();
    world.popups.clear();
  }
}
BENCHMARK(world_act_mining)->Unit(benchmark::kMicrosecond);

void world_craft_rows_full_inventory(benchmark::State& state) {
  dori_world::world_game::WorldGame world(12345);
  world.px = 500.5;
  world.py = 5;
  world.overworld.set_block(502, 5, 39);
  for (std::size_t i = 0; i < world.inventory.size(); ++i) world.inventory[i] = {static_cast<std::uint32_t>(64 + i % 12), 50};
  dori_world::arcade::ui::UiState view;
  view.panel_stack.push_back(1);
  for (auto _ : state) benchmark::DoNotOptimize(dori_world::world_game::craft_hint(view, world));
}
BENCHMARK(world_craft_rows_full_inventory)->Unit(benchmark::kMicrosecond);

void world_tree_felling(benchmark::State& state) {
  dori_world::shared::Shared shared(0xFF121015, 0xFFD7262D, true);
  dori_world::world_game::WorldGame world(12345);
  std::int32_t x = 3;
  while (!dori_world::world::has_tree(world.overworld, x)) ++x;
  std::int32_t bottom = 0;
  while (world.overworld.block_at(x, bottom) != 14) ++bottom;
  while (world.overworld.block_at(x, bottom + 1) == 14) ++bottom;
  for (auto _ : state) {
    state.PauseTiming();
    world.overworld.edits_map = {};
    world.overworld.drop_caches();
    world.inventory = {};
    shared.particles.clear();
    state.ResumeTiming();
    world.break_block(shared, x, bottom, 14);
  }
}
BENCHMARK(world_tree_felling)->Unit(benchmark::kMicrosecond);

void closed_arcade_step(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  arcade.resize(kWidth, kHeight);
  std::uint64_t now = 1;
  for (auto _ : state) arcade.step(now += 16'000'000);
}
BENCHMARK(closed_arcade_step)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"open arcade at 1280 x 720", "plain_repaint", "open_arcade_frame"},
                                      {"opening transition at 1280 x 720", "plain_repaint", "transition_frame"},
                                      {"snake at 1280 x 720", "backdrop_alone", "snake_frame"},
                                      {"blockfall at 1280 x 720", "backdrop_alone", "blockfall_frame"},
                                      {"world overworld at 1280 x 720", "plain_repaint", "world_overworld_frame"},
                                      {"world dungeon at 1280 x 720", "plain_repaint", "world_dungeon_frame"},
                                      {"world lighting pass", "plain_repaint", "world_lighting"},
                                      {"world with 30 creatures", "world_no_creatures", "world_30_creatures"},
                                      {"world heads-up display", "plain_repaint", "world_hud_alone"},
                                      {"simulation with 40 mobs and 30 projectiles", "sim_step_empty",
                                       "sim_step_40_mobs_30_projectiles"},
                                      {"world tick with 40 mobs and 30 projectiles", "world_tick_without_mobs",
                                       "world_tick_40_mobs_30_projectiles"}});
}
