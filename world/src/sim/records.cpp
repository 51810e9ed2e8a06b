/*
 * Looks up the fixed numbers of a mob kind and builds new mobs from them. An unknown kind gets a
 * default MobStats rather than an error. The step and combat code read size, speed and movement
 * class through these lookups.
 */
#include <algorithm>
#include <array>

#include "dori/world/sim/sim.hpp"

namespace dori_world::sim {
namespace {

// The row number is the kind, so rows can't be reordered. Heights are in hundredths of a tile: 320
// means 3.2.
constexpr std::array<MobStats, 23> kStats = {{
    {6, 1, 45, 70, 0, 30},      {4, 1, 32, 45, 1, 42},      {8, 2, 55, 50, 2, 52},
    {7, 1, 30, 50, 1, 38},      {16, 2, 32, 180, 2, 30},    {14, 2, 30, 180, 2, 26},
    {14, 2, 34, 70, 1, 40},     {26, 3, 32, 190, 2, 40},    {20, 3, 32, 55, 1, 46},
    {18, 3, 50, 75, 0, 36},     {12, 2, 45, 70, 0, 34},     {999, 0, 34, 185, 3, 0},
    {999, 0, 32, 180, 5, 14},   {18, 3, 32, 180, 2, 46},    {14, 2, 30, 180, 2, 28},
    {14, 0, 40, 140, 6, 0},     {5, 1, 40, 60, 0, 30},      {5, 1, 40, 60, 0, 30},
    {5, 1, 40, 60, 0, 30},      {5, 1, 40, 60, 0, 30},      {170, 3, 90, 320, 4, 22},
    {240, 4, 120, 360, 4, 14},  {280, 4, 80, 230, 4, 50},
}};

}  // namespace

MobStats mob_stats(std::uint32_t kind) { return kind < kStats.size() ? kStats[kind] : MobStats{}; }

double mob_height(std::uint32_t kind) { return mob_stats(kind).height / 100.0; }

std::string_view boss_name(std::uint32_t kind) {
  static constexpr std::array<std::string_view, 3> kNames = {"Crypt Warden", "Furnace Golem", "Void Herald"};
  // Clamping before the subtraction keeps small kinds from wrapping around: 5 gives the first
  // name, 30 the last.
  return kNames[std::min<std::uint32_t>(std::max<std::uint32_t>(kind, 20) - 20, 2)];
}

Mob::Mob(std::int32_t mob_id, std::uint32_t mob_kind, double at_x, double at_y)
    : x(at_x), y(at_y), sync_x(at_x), sync_y(at_y), id(mob_id), kind(mob_kind) {
  health = mob_stats(kind).health;
  max_health = health;
}

}  // namespace dori_world::sim
