#include "dori/ui/effects/kill.hpp"

#include <array>

#include "dori/ui/effects/draw_list.hpp"

#include "dori/ascii.hpp"

namespace dori_ui::effects::kill {

namespace {

constexpr std::array<std::string_view, kKinds> kNames = {
    "SHATTER", "ORBITAL", "BLACKHOLE", "PHOENIX", "REAPER",  "GLITCH",     "SUPERNOVA", "FROSTBITE",  "METEOR", "TORNADO",
    "GRAVE",   "THUNDER", "SHADOW",    "KATANA",  "JACKPOT", "VOXELBREAK", "LINECLEAR", "CUBEROCKET", "GG",     "VORTEX"};

}  // namespace

void kind_name(Kind kind, std::string& out) {
  if (kind < kKinds) out += kNames[kind];
}

std::optional<Kind> kind_from_id(std::string_view id) {
  std::string name;
  for (Kind k = 0; k < kKinds; ++k) {
    name.clear();
    kind_name(k, name);
    if (dori::ascii::lower(name) == id) return k;
  }
  return std::nullopt;
}

// The kinds' own ticks and draws come with each kind; until then a kind
// spawns nothing and its frame is the shared tail alone.
void tick(KillFx&) {}

void draw(KillFx& fx, std::int32_t choice, DrawList& list) { frame_tail(fx, choice, list); }

}  // namespace dori_ui::effects::kill
