// The painted crowns of the overworld's trees and the portals of the
// gates, with the prompt that tells the player how to use them.

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/splitmix64.hpp"
#include "dori/world/fdlibm.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world/terrain.hpp"
#include "dori/world/world_game/caches.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

constexpr std::uint32_t kTrunk = 14;
constexpr std::int32_t kCrownW = 88;
constexpr std::int32_t kCrownH = 76;
constexpr std::uint64_t kTreeSalt = 0x81AF155173F23D65ULL;

constexpr std::array<std::array<std::uint32_t, 5>, 3> kCrownPalettes = {{
    {0xFF3A0E12, 0xFF5E171D, 0xFF86222A, 0xFFAE2E36, 0xFFD34A50},
    {0xFF2E2418, 0xFF4A3A22, 0xFF6E5630, 0xFF8E7444, 0xFFB09460},
    {0xFF1E3442, 0xFF2E5266, 0xFF4E7A92, 0xFF86AFC4, 0xFFE4F0F6},
}};
// Thresholds of a 4 by 4 ordered dither, holding each value from 0 to 15 once. paint_canopy
// repeats it across the picture to mix two neighbouring shades.
constexpr std::array<std::array<int, 4>, 4> kDither = {{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

// Scales red, green and blue separately, dropping the fraction and capping at 255, so 211 times
// 1.2 gives 253. The alpha of c is ignored and the result is opaque, so callers must skip
// transparent pixels themselves.
std::uint32_t channels_times(std::uint32_t c, double f) {
  const auto ch = [&](int shift) {
    return std::min<std::uint32_t>(static_cast<std::uint32_t>(((c >> shift) & 0xFF) * f), 255) << shift;
  };
  return 0xFF000000U | ch(16) | ch(8) | ch(0);
}

struct Lobe {
  double cx;
  double cy;
  double r;
};

// The top log of the tree at column x, when the tree still stands.
std::int64_t crown_row(const WorldGame& world, std::int64_t x) {
  // The sum is unsigned on purpose: overflow wraps in a defined way, and a negative column or seed
  // still gives a repeatable hash.
  const std::uint64_t h = static_cast<std::uint64_t>(world.overworld.seed) * world::kGoldenGamma +
                          static_cast<std::uint64_t>(x) * world::kMixMultiplier + kTreeSalt;
  // The hash lies below 1, so the truncated part is 0, 1 or 2. With the surface at row 50 the top
  // log is at row 46, 45 or 44.
  return world::surface_height(world.overworld, x) - static_cast<std::int64_t>(std::trunc(3 * hash_unit(h))) - 4;
}

}  // namespace

// Keeps the upper 53 bits, as many as a double holds exactly, and scales them into the range from
// 0 up to but not including 1.
double hash_unit(std::uint64_t h) { return static_cast<double>(dori::splitmix64_mix(h) >> 11) * 0x1.0p-53; }

std::int32_t gate_column(std::int64_t seed, std::int32_t k) { return world::dungeon_column(seed, k); }

// A gate answers for its own column and one on either side. The subtraction is done in 64 bits so
// that far apart columns cannot overflow, and -1 means that no gate is near.
std::int32_t gate_dungeon(std::int64_t seed, std::int32_t x) {
  for (std::int32_t k = 0; k < 3; ++k) {
    if (std::abs(static_cast<std::int64_t>(x) - gate_column(seed, k)) <= 1) return k;
  }
  return -1;
}

Colour gate_colour(const WorldGame& world, std::int32_t x) {
  // Inside a dungeon the column plays no part: the colour comes from that dungeon's own theme.
  if (world.level.dungeon) {
    return wall_colour(world.dungeon(*world.level.dungeon).theme).derive_color(1.0, 2.2, 1.0);
  }
  const std::int32_t k = gate_dungeon(world.overworld.seed, x);
  // This must come before the cast below, which would turn -1 into theme 255.
  if (k < 0) return shared::unpack(0xD7262D);
  return wall_colour(static_cast<std::uint8_t>(k)).derive_color(1.0, 2.6, 1.0);
}

bool gate_prompt_shown(const WorldGame& world, std::int32_t x, std::int32_t y) {
  return fdlibm::hypot(x + 0.5 - world.px, y - world.py) < 3.0;
}

// Packs two facts into one number: the units digit is one of three shapes, the tens the climate.
// Column 5 in climate 2 gives 22, which paint_canopy takes apart again by dividing by 10.
std::int32_t canopy_variant(std::int64_t x, std::uint8_t climate) {
  return static_cast<std::int32_t>(floor_mod(x, 3)) + 10 * climate;
}

std::vector<std::uint32_t> paint_canopy(std::int32_t variant) {
  const std::int32_t cls = std::clamp(variant / 10, 0, 2);
  // The seed depends on the variant alone, so a variant looks the same each time it is painted.
  // The order and number of draws below are part of the look: one draw more or less changes the
  // crowns.
  java::SplittableRandom random(31 * static_cast<std::int64_t>(variant) + 500);
  const std::int32_t n = cls == 1 ? 4 + random.next_int_bounded(2) : 7 + random.next_int_bounded(3);
  const double r0 = cls == 1 ? 17 : 25;
  const double r1 = cls == 1 ? 9 : 13;
  // The value is thrown away, but the draw moves the sequence on by one, and the lobes below
  // depend on that.
  random.next_double();
  std::vector<Lobe> lobes{{44, 42.56, r0}};
  for (std::int32_t i = 1; i < n; ++i) {
    // The angle runs from 1.05 to 1.95 pi, where the sine is negative. As rows count downward, the
    // added lobes sit above the centre of the first one.
    const double a = (random.next_double() * 0.9 + 1.05) * kPi;
    const double d = random.next_double() * 14 + 10;
    const double r = random.next_double() * 9 + r1;
    lobes.push_back({44 + fdlibm::cos(a) * d * 1.25, 42.56 + fdlibm::sin(a) * d * 0.9, r});
  }
  const auto& palette = kCrownPalettes[static_cast<std::size_t>(cls)];
  std::vector<std::uint32_t> p(static_cast<std::size_t>(kCrownW * kCrownH), 0);
  for (std::int32_t row = 0; row < kCrownH; ++row) {
    for (std::int32_t col = 0; col < kCrownW; ++col) {
      double best = -1;
      double q = 0;
      for (const Lobe& l : lobes) {
        const double dx = col - l.cx;
        const double dy = row - l.cy;
        // Distance from the lobe's centre as a share of its radius, below 1 meaning inside. The
        // sine term moves the radius in and out by up to 1.6 pixels, seven times around, for a
        // ragged leafy edge.
        const double e = fdlibm::hypot(dx, 1.08 * dy) / (l.r + 1.6 * fdlibm::sin(7 * fdlibm::atan2(dy, dx) + l.r));
        if (!(e < 1)) continue;
        const double depth = 1 - e;
        // Where lobes overlap, the one in which the pixel lies deepest sets the shade; shades are
        // not blended.
        if (depth > best) {
          best = depth;
          // Light comes from the upper left: pixels left of and above the lobe's centre get
          // brighter, as do deep ones, while the last term darkens the crown toward its foot.
          q = (l.cx - col) / l.r * 0.28 + 0.45 + (l.cy - row) / l.r * 0.42 + depth * 0.2 - row / 76.0 * 0.35;
        }
      }
      if (best < 0) continue;
      // The cap just below 4 keeps the floor at 3 or less, so the dither step can reach the last
      // of the five palette entries but not pass it.
      const double level = std::clamp(q * 4.2, 0.0, 3.999);
      std::int32_t i = static_cast<std::int32_t>(std::floor(level));
      // The fraction decides how many dither cells step up. For q = 0.5 the level is 2.1 and the
      // fraction counts 1.6, so the cells holding 0 and 1 take shade 3 and the other fourteen
      // shade 2.
      if ((level - std::floor(level)) * 16 > kDither[static_cast<std::size_t>(row % 4)][static_cast<std::size_t>(col % 4)]) {
        ++i;
      }
      std::int32_t index = std::min(i, 4);
      if (cls == 2 && index == 4 && !(i >= 4 || q > 0.95)) index = 3;
      p[static_cast<std::size_t>(row * kCrownW + col)] = palette[static_cast<std::size_t>(index)];
    }
  }
  for (int k = 0; k < 140; ++k) {
    const auto at = static_cast<std::size_t>(random.next_int_bounded(kCrownW * kCrownH));
    // A speck that lands outside the crown is dropped before the second draw, so the outline
    // shapes the rest of the random sequence too.
    if ((p[at] >> 24) == 0) continue;
    p[at] = random.next_double() < 0.5 ? channels_times(p[at], 1.2) : palette[0];
  }
  // The rim test reads this copy while p is written. Testing p itself would count fresh rim pixels
  // as crown and smear the rim to the right and downward.
  const std::vector<std::uint32_t> before = p;
  const std::uint32_t rim = channels_times(palette[0], 0.6);
  const auto filled = [&](std::int32_t c, std::int32_t r) {
    // The bounds are tested before the index is used, so neighbours beyond the picture count as
    // empty.
    return c >= 0 && c < kCrownW && r >= 0 && r < kCrownH && (before[static_cast<std::size_t>(r * kCrownW + c)] >> 24) != 0;
  };
  for (std::int32_t row = 0; row < kCrownH; ++row) {
    for (std::int32_t col = 0; col < kCrownW; ++col) {
      if (filled(col, row)) continue;
      if (filled(col - 1, row) || filled(col + 1, row) || filled(col, row - 1) || filled(col, row + 1)) {
        p[static_cast<std::size_t>(row * kCrownW + col)] = rim;
      }
    }
  }
  return p;
}

// The variant can be the whole key because the painting depends on nothing else. Anything further
// that paint_canopy comes to read has to go into the key as well.
Picture canopy_picture(std::int32_t variant) {
  return caches::find_or_paint(caches::canopies(), static_cast<std::uint32_t>(variant), [variant] {
    return std::make_shared<const dori_canvas::image::Image>(
        dori_canvas::image::Image::from_pixels(kCrownW, kCrownH, paint_canopy(variant)));
  });
}

// Net angle in degrees of each portal ring, since draw_gates rotates one canvas three times
// without resetting it. At time 2 the rings stand at 80, -50 and 130.
std::array<double, 3> ring_turns(double time) {
  const double a = 40 * time;
  const double b = a - 65 * time;
  return {a, b, b + 90 * time};
}

std::int32_t draw_canopies(WorldGame& world, Canvas& canvas, State& state, const Range& range, double time) {
  std::int32_t drawn = 0;
  if (world.level.dungeon || range.x1 < range.x0) return drawn;
  const double t = world.tile_px;
  const double s = world.scale;
  // Four extra columns on each side catch trees whose trunk is out of view but whose crown reaches
  // in. Counting in 64 bits keeps the widened ends from overflowing.
  for (std::int64_t x = static_cast<std::int64_t>(range.x0) - 4; x <= static_cast<std::int64_t>(range.x1) + 4; ++x) {
    if (!world::has_tree(world.overworld, x)) continue;
    const std::int64_t top = crown_row(world, x);
    // A tree whose top log has been removed loses its crown, even though the terrain still says
    // that a tree grows here.
    if (world.overworld.block_at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(top)) != kTrunk) continue;
    const Picture picture =
        canopy_picture(canopy_variant(x, world::climate_class(world::column_facts(world.overworld, x).climate)));
    // The sway is rounded to -1, 0 or 1 before scaling, so the crown moves in whole picture
    // pixels. Adding x to the phase keeps neighbouring trees out of step, and 44 is half the
    // crown's width.
    const double sx = shared::round_half_up(t * (static_cast<double>(x) + 0.5 - world.cam_x) + world.view_w / 2) +
                      shared::round_half_up(std::sin(static_cast<double>(x) + 0.9 * time) * 0.6) * s - 44 * s;
    // Takes off the full crown height, so the picture's lower edge rests nine tenths of the way
    // down the top log.
    const double sy =
        shared::round_half_up(t * (static_cast<double>(top) + 0.9 - world.cam_y) + world.view_h / 2) - 76 * s;
    ctx::Context::draw_image(canvas, state, *picture, 0, 0, kCrownW, kCrownH, sx, sy, kCrownW * s, kCrownH * s);
    ++drawn;
  }
  return drawn;
}

void draw_gates(WorldGame& world, const shared::Shared& shared, Canvas& canvas, State& state, const Range& range,
                double time) {
  if (range.empty()) return;
  const Area& area = world.area();
  const double t = world.tile_px;
  for (std::int32_t x = range.x0; x <= range.x1; ++x) {
    for (std::int32_t y = range.y0; y <= range.y1; ++y) {
      if (area.block_at(x, y) != kGate) continue;
      const Colour c = gate_colour(world, x);
      const auto [cx, cy] = screen_point(world, x + 0.5, y - 0.5);
      draw_glow(canvas, state, {c.red, c.green, c.blue, std::min(0.45F * c.opacity, 1.0F)}, cx, cy, 2.6 * t);
      {
        // The inner block limits the move and the rotations to the rings. The oval and the prompt
        // after it use plain screen positions and would be misplaced otherwise.
        shared::Saved kept(canvas, state);
        canvas.translate(cx, cy);
        state.line_width = 2 * world.scale;
        struct Ring {
          double turn;
          double radius;
          double start;
          double alpha;
        };
        for (const Ring& ring : {Ring{40, 1.1, 0, 0.8}, Ring{-65, 0.82, 40, 0.6}, Ring{90, 0.54, 80, 0.4}}) {
          canvas.rotate(ring.turn * time);  // ring_turns() gives the sums
          const double r = ring.radius * t;
          state.stroke = c.derive_color(1.0, 1.2, ring.alpha);
          // Each arc spans 250 degrees and leaves a gap of 110, which makes the turning visible.
          // The ring is 1.3 times as tall as it is wide.
          ctx::Context::stroke_arc(canvas, state, -r, -1.3 * r, 2 * r, 2.6 * r, ring.start, 250);
        }
      }
      state.fill = Colour{0.039F, 0.016F, 0.055F, 0.85F};
      ctx::Context::fill_oval(canvas, state, cx - 0.55 * t, cy - 0.8 * t, 1.1 * t, 1.6 * t);
      if (shared.active && gate_prompt_shown(world, x, y)) {
        shared::pixel_text(canvas, state, world.level.dungeon ? "Right click: leave" : "Right click: enter",
                           shared::unpack(0xF4EFEE), ctx::TextAlign::Center, cx, cy - 1.7 * t, 11, false);
      }
    }
  }
}

}  // namespace dori_world::world_game::draw
