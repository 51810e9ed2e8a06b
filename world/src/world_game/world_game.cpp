#include "dori/world/world_game/world_game.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/splitmix64.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/backdrop.hpp"

namespace dori_world::world_game {
namespace {

constexpr std::array<double, 3> kEntranceColumns = {-360, 560, -980};
constexpr double kGroundLevel = 64;

}  // namespace

std::string_view theme_name(std::uint8_t theme) {
  static constexpr std::array<std::string_view, 3> kNames = {"Crimson Crypt", "Sunken Foundry", "Void Spire"};
  return kNames[std::min<std::size_t>(theme, 2)];
}

bool WorldGame::tick(shared::Shared&, double) { return false; }

void WorldGame::render(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                       double w, double h, double clock) {
  shared::draw_backdrop(shared.palette, canvas, state, w, h, 0, 0, clock);
}

bool WorldGame::collides(double, double) const { return false; }

double WorldGame::surface_height(double) const { return kGroundLevel; }

void WorldGame::enter_dungeon(std::uint8_t index) {
  if (!level.dungeon) {
    return_x = px;
    return_y = py;
  }
  level.dungeon = index;
  px = 0;
  py = 0;
  camera_placed = false;
  banner = theme_name(index);
  banner_time = 3.2;
}

void WorldGame::return_to_overworld() {
  const std::uint8_t left = level.dungeon.value_or(0);
  level.dungeon.reset();
  double x = return_x;
  double y = return_y;
  if ((x == 0 && y == 0) || collides(x, y)) {
    x = exit_x(seed, left);
    y = exit_y(surface_height(x), left);
  }
  px = x;
  py = y;
  camera_placed = false;
}

std::string WorldGame::music_theme() const { return level.dungeon ? "dungeon" : "world"; }

void WorldGame::release_held() {
  primary_held = false;
  secondary_held = false;
}

void WorldGame::reset(std::uint64_t world_seed) {
  seed = world_seed;
  level = {};
  inventory = {};
  return_x = 0;
  return_y = 0;
  px = 0.5;
  py = surface_height(0.5);
  camera_placed = false;
  inventory_changed = true;
}

std::int32_t WorldGame::pick_up(std::uint32_t item, std::int32_t count) {
  if (item == 0 || count <= 0) return 0;
  const auto most = static_cast<std::int32_t>(items::item(item).max_stack);
  for (const bool empty : {false, true}) {
    for (auto& [id, n] : inventory) {
      if (count == 0) break;
      if (empty ? n > 0 : (id != item || n <= 0)) continue;
      const std::int32_t moved = std::min(count, most - (empty ? 0 : n));
      if (moved <= 0) continue;
      id = item;
      n = (empty ? 0 : n) + moved;
      count -= moved;
      inventory_changed = true;
    }
  }
  return count;
}

void WorldGame::throw_stack(shared::Shared& shared, std::uint32_t item, std::int32_t count) {
  const std::string area = level.dungeon ? "dungeon" + std::to_string(*level.dungeon) : "world";
  const double f = facing;
  drops.push_back({area, item, count, px + 0.4 * f, py - 1.3, 0.5 * vx + 6 * f, -4, 1.2});
  swing = 0;
  audio::play_sound(shared.audio, "swing", 0.6F, 1.3);
}

double exit_x(std::uint64_t seed, std::uint8_t index) {
  const std::uint64_t z =
      dori::splitmix64_mix(0x3db844f03f7a1b77ULL + seed * 0x9e3779b97f4a7c15ULL + index * 0xbf58476d1ce4e5b9ULL);
  const double r = std::trunc((static_cast<double>(z >> 11) * 0x1.0p-53 - 0.5) * 120);
  return kEntranceColumns[std::min<std::size_t>(index, 2)] + r + 2.5;
}

double exit_y(double ground, std::uint8_t index) { return std::min(ground + 12 * index + 30, 114.0) + 1 - 0.001; }

}  // namespace dori_world::world_game
