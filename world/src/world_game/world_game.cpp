#include "dori/world/world_game/world_game.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/splitmix64.hpp"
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

double exit_x(std::uint64_t seed, std::uint8_t index) {
  const std::uint64_t z =
      dori::splitmix64_mix(0x3db844f03f7a1b77ULL + seed * 0x9e3779b97f4a7c15ULL + index * 0xbf58476d1ce4e5b9ULL);
  const double r = std::trunc((static_cast<double>(z >> 11) * 0x1.0p-53 - 0.5) * 120);
  return kEntranceColumns[std::min<std::size_t>(index, 2)] + r + 2.5;
}

double exit_y(double ground, std::uint8_t index) { return std::min(ground + 12 * index + 30, 114.0) + 1 - 0.001; }

}  // namespace dori_world::world_game
