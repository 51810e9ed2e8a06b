// A player in the world: the shadow, the side-view figure walking, swinging
// and aiming with the held item, turned toward the viewer when idle, and the
// worn armour over it.

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/world/arcade/ui/paint.hpp"
#include "dori/world/fdlibm.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

struct Armour {
  std::uint32_t light;
  std::uint32_t middle;
  std::uint32_t dark;
};

const Armour* armour_of(std::uint32_t id) {
  static constexpr std::array<Armour, 5> kArmour = {{{0xF4ECE4, 0xC9C0B8, 0x8C8480},
                                                      {0xFF7A80, 0xD7262D, 0x8A1218},
                                                      {0xD0506F, 0x8E1B3A, 0x4A0E20},
                                                      {0xFFC27A, 0xFF6A2A, 0xA8320E},
                                                      {0xEADCFF, 0xA57BFF, 0x5B3BA8}}};
  // The range test guards the table index; other ids, 0 included, mean no armour. The table is
  // static, so the returned pointer stays valid.
  return id >= 120 && id <= 124 ? &kArmour[id - 120] : nullptr;
}

Colour faded(std::uint32_t rgb, double opacity) { return shared::unpack(rgb).derive_color(1, 1, opacity); }

}  // namespace

FigurePose figure_pose(const WorldGame& world, std::int32_t facing, std::uint32_t held, double swing, double hand_anim,
                       double pose_blend, double turn_anim, bool is_local) {
  FigurePose out;
  out.front = pose_blend > 0.5;
  // Widens the front view as the turn completes: a blend of 0.5 gives 0.3, 0.75 gives 0.65 and 1
  // the full width. The floor matters for low blends, where the sum would go negative.
  out.front_width = std::max(std::min(2 * (pose_blend - 0.5), 1.0) * 0.7 + 0.3, 0.05);
  // Zero means an empty hand and is tested first, so the item table is not asked about it.
  const bool bow = held != 0 && items::item(held).bow_damage > 0;
  arcade::ui::Pose& p = out.pose;
  p.facing = facing;
  p.scale = world.scale;
  p.leg_swing = swing;
  p.arm_swing = -0.8 * swing + 2.5 * std::sin(2.2 * world.clock);
  if (hand_anim < 1) {
    // A strike starts at -150 degrees and slows toward -30: halfway through it is already at -45.
    // A bow is held level instead.
    p.front_arm = bow ? -90 : (1 - fdlibm::pow(1 - hand_anim, 3)) * 120 - 150;
  } else {
    p.front_arm = held == 0 ? 0 : bow ? -80 : 0.3 * (-0.8 * swing) - 12;
  }
  // The mouse belongs to this player alone, so remote figures keep the pose's own head angle.
  if (is_local) {
    const double mx = (world.mouse_x - world.view_w / 2) / world.tile_px + world.cam_x;
    const double my = (world.mouse_y - world.view_h / 2) / world.tile_px + world.cam_y;
    // Taking the absolute distance and adding 0.5 keeps the angle within 90 degrees on either side
    // of the player. Aiming 45 degrees down gives 15.75, which is then limited to 14.
    const double deg = std::atan2(my - (world.py - 1.6), std::abs(mx - world.px) + 0.5) * 57.29577951308232;
    p.head_angle = std::clamp(deg * 0.35, -16.0, 14.0);
  }
  // The side view narrows to nothing as the blend nears 0.5, just where the front view takes over,
  // so the figure seems to turn.
  p.width = turn_anim * std::min(1 - 2 * pose_blend, 1.0);
  p.held_angle = bow ? 90 : held >= 96 ? 45 : 20;
  return out;
}

void draw_player_figure(const WorldGame& world, Canvas& canvas, State& state, const shared::SpriteSet& skin,
                        std::int32_t facing, std::uint32_t held, double sx, double sy, double swing, double hand_anim,
                        double pose_blend, double turn_anim, std::uint32_t armour, bool is_local) {
  const double s = world.scale;
  state.fill = Colour{0, 0, 0, 0.28F};
  ctx::Context::fill_oval(canvas, state, sx - 6 * s, sy - 1.5 * s, 12 * s, 3 * s);
  const Armour* a = armour_of(armour);
  const FigurePose f = figure_pose(world, facing, held, swing, hand_anim, pose_blend, turn_anim, is_local);
  if (f.front) {
    const double w = f.front_width * 16 * s;
    if (skin) draw_whole(canvas, state, skin->front_figure.get(), sx - w / 2, sy - 32 * s, w, 32 * s);
    if (a != nullptr) {
      fill_box(canvas, state, faded(a->middle, 0.85), sx - 4 * s, sy - 24 * s, 8 * s, 12 * s);
      fill_box(canvas, state, faded(a->light, 0.85), sx - 4 * s, sy - 33 * s, 8 * s, 3 * s);
    }
    // The front view ends here: no held item is drawn, and the side-view armour below would not
    // fit it.
    return;
  }
  const items::Icon icon = held != 0 ? items::icon(static_cast<std::int32_t>(held)) : nullptr;
  arcade::ui::draw_figure(skin, canvas, state, f.pose, icon.get(), sx, sy);
  if (a == nullptr) return;
  const shared::Saved kept(canvas, state);
  canvas.translate(sx, sy);
  // Mirrors and narrows the armour along with the figure. The floor of 0.05 keeps the scale from
  // reaching zero in mid-turn.
  canvas.scale(std::max(f.pose.width, 0.05) * facing, 1);
  fill_box(canvas, state, faded(a->middle, 0.9), -2.5 * s, -24 * s, 5 * s, 11 * s);
  fill_box(canvas, state, faded(a->light, 0.9), -4.5 * s, -33 * s, 9 * s, 3 * s);
  fill_box(canvas, state, faded(a->light, 0.9), -4.5 * s, -33 * s, 2 * s, 6 * s);
  fill_box(canvas, state, faded(a->dark, 0.9), -2.5 * s, -15 * s, 5 * s, 2 * s);
}

}  // namespace dori_world::world_game::draw
