#include "dori/ui/effects/kill.hpp"

#include <array>

#include "cases.hpp"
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

// Block Rocket, GG and Cube Vortex are functions of the clock alone and
// have no tick.
void tick(KillFx& fx) {
  switch (fx.kind) {
    case 0: tick_shatter(fx); break;
    case 1: tick_orbital(fx); break;
    case 2: tick_black_hole(fx); break;
    case 3: tick_phoenix(fx); break;
    case 4: tick_reaper(fx); break;
    case 5: tick_glitch(fx); break;
    case 6: tick_supernova(fx); break;
    case 8: tick_meteor(fx); break;
    case 7: tick_frostbite(fx); break;
    case 9: tick_tornado(fx); break;
    case 10: tick_grave(fx); break;
    case 11: tick_thunder(fx); break;
    case 12: tick_shadow(fx); break;
    case 13: tick_katana(fx); break;
    case 14: tick_jackpot(fx); break;
    case 15: tick_voxel_break(fx); break;
    case 16: tick_line_clear(fx); break;
    default: break;
  }
}

void draw(KillFx& fx, std::int32_t choice, DrawList& list) {
  switch (fx.kind) {
    case 0: draw_shatter(fx, choice, list); break;
    case 1: draw_orbital(fx, choice, list); break;
    case 2: draw_black_hole(fx, choice, list); break;
    case 3:
      draw_phoenix(fx, choice, list);
      frame_tail(fx, choice, list);
      break;
    case 4: draw_reaper(fx, choice, list); break;
    case 5: draw_glitch(fx, choice, list); break;
    case 6: draw_supernova(fx, choice, list); break;
    case 8: draw_meteor(fx, choice, list); break;
    case 7: draw_frostbite(fx, choice, list); break;
    case 9: draw_tornado(fx, choice, list); break;
    case 10: draw_grave(fx, choice, list); break;
    case 11: draw_thunder(fx, choice, list); break;
    case 12: draw_shadow(fx, choice, list); break;
    case 13: draw_katana(fx, choice, list); break;
    case 14: draw_jackpot(fx, choice, list); break;
    case 16: draw_line_clear(fx, choice, list); break;
    case 17: draw_block_rocket(fx, choice, list); break;
    case 18: draw_gg(fx, choice, list); break;
    case 19: draw_vortex(fx, choice, list); break;
    // Voxel Break draws nothing of its own: its pieces are its frame.
    default: frame_tail(fx, choice, list); break;
  }
}

}  // namespace dori_ui::effects::kill
