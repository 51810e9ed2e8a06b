// The terrain of a frame: back walls, decorations, blocks with their
// animations, the dungeon's inscription, the cracks of the block being
// mined and the cursor box. Walls, decorations and cracks are painted once
// per thread and kept.

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "dori/world/fdlibm.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/world_game/caches.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// Paints the cells of the visible range and the marks laid over them. draw_tiles puts the kept
// terrain down first, then sends the cells that must be live through draw_cell, which goes from
// back wall to decoration or block; draw_block passes liquids and runes on to their own helpers.
// The kept terrain is itself filled through draw_cell with a time of 0, so a block whose drawing
// depends on time, chance or world state must also be listed in moving_block, or it would stand
// still. Fixed pictures are 16 by 16 pixels, stretched to the tile size when drawn.
constexpr std::uint32_t kKeyFragment = 15;
constexpr std::uint32_t kLava = 21;
constexpr std::uint32_t kRune = 25;
constexpr std::uint32_t kLitRune = 26;
constexpr std::uint32_t kCrumbling = 29;
constexpr std::uint32_t kLitBrazier = 45;
constexpr std::uint32_t kCrate = 46;
constexpr std::uint32_t kPlate = 47;
constexpr std::uint32_t kTablet = 48;
constexpr std::uint32_t kWater = 52;
constexpr std::uint32_t kCrack = 0xD0100808;

// One fixed picture: the rows from `first`, a letter per column, and the
// colours of the letters a, b, c, ...
struct Drawn {
  std::int32_t first;
  // The lists do not own their elements, so a Drawn is built inside the call to paint_rows and
  // must not be kept after it.
  std::initializer_list<std::string_view> rows;
  std::initializer_list<std::uint32_t> letters;
};

void paint_rows(items::Pixels& p, const Drawn& d) {
  std::int32_t y = d.first;
  for (const std::string_view row : d.rows) {
    for (std::size_t x = 0; x < row.size() && x < 16; ++x) {
      const char c = row[x];
      // A dot sorts before 'a' and leaves the pixel as it was, as does a letter past the colour
      // list: with five colours 'e' is the last that paints.
      if (c < 'a' || static_cast<std::size_t>(c - 'a') >= d.letters.size()) continue;
      items::plot(p, static_cast<int>(x), y, *(d.letters.begin() + (c - 'a')));
    }
    ++y;
  }
}

// These shared rows carry letters only; their colours come from the list of the picture that uses
// them.
constexpr std::string_view kStem = ".......de.......";
constexpr std::string_view kIce = "....ab.ab.ab....";
constexpr std::string_view kCrystal = "....baabaabaa...";

void paint_mushroom(items::Pixels& p, std::uint32_t cap, std::uint32_t rim) {
  paint_rows(p, {8,
                 {"......aaaa......", ".....bcbbbb.....", "....bbbbbbbb....", kStem, kStem, kStem, kStem, kStem},
                 {cap, rim, 0xFFFFFFFF, 0xFFE8DEC8, 0xFFC8BEA8}});
}

// Each blade takes two random numbers: its column, 2 to 13, and its height, with the tip at row
// 13, 12, 11 or 10. Even blades lean right and odd ones left by one pixel, so they stay within
// columns 1 to 14. Adding or dropping a draw changes every blade after it.
void grass_tuft(items::Pixels& p, java::SplittableRandom& random) {
  constexpr std::uint32_t dark = 0xFF5E6E3A;
  constexpr std::uint32_t tip = 0xFF8A9A55;
  for (int b = 0; b < 7; ++b) {
    const int c = 2 + random.next_int_bounded(12);
    items::plot(p, c, 15, dark);
    items::plot(p, c, 14, dark);
    const int t = random.next_int_bounded(4);
    if (t == 0) {
      items::plot(p, c, 13, tip);
      continue;
    }
    items::plot(p, c, 13, dark);
    const int c2 = b % 2 == 0 ? c + 1 : c - 1;
    if (t == 1) {
      items::plot(p, c2, 12, tip);
      continue;
    }
    items::plot(p, c2, 12, dark);
    if (t == 2) {
      items::plot(p, c2, 11, tip);
      continue;
    }
    items::plot(p, c2, 11, dark);
    items::plot(p, c2, 10, tip);
  }
}

// Nine twigs fan out from the middle of the bottom row, at angles from 0.15 to 0.87 of a half
// turn. They are stretched 1.2 times sideways, and the last two of their six steps take the
// lighter colour.
void dry_shrub(items::Pixels& p) {
  for (int j = 0; j < 9; ++j) {
    const double a = (0.09 * j + 0.15) * kPi;
    for (int d = 0; d < 6; ++d) {
      items::plot(p, 8 + items::round_half_up(fdlibm::cos(a) * d * 1.2), 15 - items::round_half_up(fdlibm::sin(a) * d),
                  d < 4 ? 0xFF6E5630 : 0xFFB09460);
    }
  }
}

void frosted_tuft(items::Pixels& p, java::SplittableRandom& random) {
  for (int b = 0; b < 8; ++b) {
    const int c = 3 + random.next_int_bounded(10);
    for (const int y : {15, 14, 13}) items::plot(p, c, y, 0xFF4E6E78);
    // A quarter of the blades end at row 13. Of the rest, half end at row 12, and a quarter of
    // those left reach row 10. Short blades take fewer random numbers, so the order of these tests
    // shapes the later blades too.
    if (random.next_int_bounded(4) == 0) continue;
    items::plot(p, c, 12, 0xFFFFFFFF);
    if (random.next_int_bounded(4) < 2) continue;
    items::plot(p, c, 11, 0xFFFFFFFF);
    if (random.next_int_bounded(4) == 3) items::plot(p, c, 10, 0xFFFFFFFF);
  }
}

void hanging_roots(items::Pixels& p, java::SplittableRandom& random) {
  for (int s = 0; s < 5; ++s) {
    // The roots start at columns 2, 5, 8, 11 and 14, are 5 to 13 pixels long and sway by at most
    // one column, so they stay inside the picture.
    const int x0 = 2 + 3 * s;
    const int n = 5 + random.next_int_bounded(9);
    for (int r = 0; r < n; ++r) items::plot(p, x0 + items::round_half_up(fdlibm::sin(0.6 * r + s) * 0.7), r, 0xFF4A3022);
  }
}

// Pictures that stand on the floor end at row 15, so the first row plus the number of rows must be
// 16: kind 1 starts at 6 and has ten. Kind 9 hangs from row 0 instead. A kind without a case
// leaves the pixels clear.
void paint_fixed(items::Pixels& p, std::int32_t kind) {
  switch (kind) {
    case 1:
      paint_rows(p, {6,
                     {"......abb.......", "......bcb.......", "......bbb.......", ".......d........", ".......d........",
                      ".....e.d........", "......ed........", ".......d........", ".......d........", ".......d........"},
                     {0xFFFF6B70, 0xFFD7262D, 0xFFFFD27A, 0xFF4E5D33, 0xFF5E6E3A}});
      break;
    case 3:
      paint_rows(p, {12, {"..............a.", ".a...........a..", "..aaaaaaaaaab.a.", ".a.bbbbbbbbb...."},
                     {0xFFE8DEC8, 0xFFC8BEA8}});
      break;
    case 5:
      paint_rows(p, {9, {"....a.....a.....", "....ab.a..ab....", kIce, kIce, kIce, kIce, kIce}, {0xFFB8E4FF, 0xFF6EA8D0}});
      break;
    case 6: paint_mushroom(p, 0xFFFF6B70, 0xFFB3232B); break;
    case 7: paint_mushroom(p, 0xFFB8FFF0, 0xFF6EF0D0); break;
    case 8:
      paint_rows(p, {5,
                     {"........a.......", "........a.......", ".......baa......", ".......baa......", ".....a.baa......",
                      ".....a.baa.a....", "....baabaa.a....", kCrystal, kCrystal, kCrystal, kCrystal},
                     {0xFF8A5AE0, 0xFFEADCFF}});
      break;
    case 9: {
      constexpr std::string_view w = ".....aaabbb.....";
      constexpr std::string_view m = "......aabb......";
      constexpr std::string_view n = ".......ab.......";
      paint_rows(p, {0, {w, w, w, w, m, m, m, m, n, n, n, n}, {0xFF68616E, 0xFF48424C}});
      break;
    }
    case 11:
      paint_rows(p, {9,
                     {"....aaaaaaaa....", "....aaaaaaaa....", "....abbaabba....", "....aaaaaaaa....", "....aaabaaaa....",
                      ".....aaaaaa.....", "......c.c......."},
                     {0xFFE8DEC8, 0xFF1A1010, 0xFFC8BEA8}});
      break;
    case 12:
      paint_rows(p, {11, {".......abb......", "......abbab.....", ".....abbabba....", "....abbabbabb...", "...abbabbabba..."},
                     {0xFFFF8A2E, 0xFF3A2A28}});
      break;
    case 13:
      paint_rows(p, {0,
                     {"aaaa..a....a....", "aa..aaaa..a.....", "a.a.a...aaaa....", "a..a....a...aaa.", ".aa.a..a.......a",
                      ".a...aa.........", "aa...aa.........", ".a..a..a........", "..aa....a.......", "..a......a......",
                      ".aa.......a.....", "a.a........a....", "...a........a...", "...a............", "...a............",
                      "....a..........."},
                     {0x88E8E0E8}});
      break;
    default: break;
  }
}

Picture from_pixels(const items::Pixels& p) {
  return std::make_shared<const dori_canvas::image::Image>(
      dori_canvas::image::Image::from_pixels(16, 16, std::vector<std::uint32_t>(p.begin(), p.end())));
}

// The liquid's level drawn in the cell: full under the same liquid.
double liquid_level(WorldGame& world, const Area& area, std::int32_t x, std::int32_t y, std::uint32_t f) {
  // A cell under the same liquid is drawn full whatever its own level, so that a column of liquid
  // shows no gaps between its cells.
  if (area.block_at(x, y - 1) == f) return 1.0;
  const FluidState& fluid = world.liquids.try_emplace(world.level.key()).first->second;
  // x fills the high half and y the low half: (3, 5) gives 0x0000000300000005. y goes through an
  // unsigned 32-bit type so that a negative one does not spread its sign over x.
  const CellKey key = static_cast<CellKey>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
  return fluid.level(key);
}

void draw_liquid(WorldGame& world, Canvas& canvas, State& state, const Area& area, std::int32_t x, std::int32_t y,
                 std::uint32_t f, double sx, double sy) {
  const double t = world.tile_px;
  const double level = liquid_level(world, area, x, y, f);
  const items::Icon picture = f == kWater ? items::icon(static_cast<std::int32_t>(kWater)) : items::tile_icon(21, x, y);
  if (!picture) return;
  const double ph = picture->height();
  // Only the lower part of the picture is used, at its own scale: a level of 0.25 with a 16-pixel
  // picture and a 48-pixel tile takes source rows 12 to 16 and fills the bottom 12 pixels. A
  // nearly empty cell still shows 2 pixels.
  const double top = (1 - level) * ph;
  const double h = std::max(level * t, 2.0);
  if (f == kWater) state.global_alpha = 0.78;
  ctx::Context::draw_image(canvas, state, *picture, 0, top, picture->width(), ph - top, sx, sy + t - h, t, h);
  // Put back to full at once, since the state is shared with the edges and cells drawn next.
  state.global_alpha = 1.0;
}

// A crumbling stone counting down to its fall.
bool shaking(const WorldGame& world, std::int32_t x, std::int32_t y) {
  // Looked up with find, so that asking does not create a simulation for the level.
  const auto it = world.sims.find(world.level.key());
  if (it == world.sims.end()) return false;
  for (const sim::Crumble& c : it->second.crumbles) {
    if (c.x == x && c.y == y) return c.broken == 0;
  }
  return false;
}

void draw_rune(WorldGame& world, Canvas& canvas, State& state, const dungeon::Dungeon& d, std::int32_t x,
               std::int32_t y, std::uint32_t f, double sx, double sy) {
  const double t = world.tile_px;
  std::int32_t n = -1;
  // The place of the cell among the first four puzzle cells is also its index into rune_order,
  // which gives the symbol. A rune block elsewhere gets no symbol or glow.
  for (std::int32_t i = 0; i < 4 && i < static_cast<std::int32_t>(d.puzzle_cells.size()); ++i) {
    if (d.puzzle_cells[static_cast<std::size_t>(i)] == dungeon::Cell{x, y}) {
      n = i;
      break;
    }
  }
  if (n < 0) return;
  // The glow goes under the symbol and spreads past the cell, which is why reached_over makes the
  // cells it touches live.
  if (f == kLitRune) draw_glow(canvas, state, {1.0F, 0.588F, 0.235F, 0.5F}, sx + 0.5 * t, sy + 0.6 * t, 1.2 * t);
  draw_symbol(world, canvas, state, d.rune_order[static_cast<std::size_t>(n)],
              shared::unpack(f == kRune ? 0x9C8C89 : 0xFFC27A), sx + 0.5 * t, sy + 0.62 * t, 0.42 * t);
}

void draw_block(WorldGame& world, Canvas& canvas, State& state, const Area& area, std::int32_t x, std::int32_t y,
                std::uint32_t f, double sx, double sy, double time) {
  const double t = world.tile_px;
  const double s = world.scale;
  if (f == kLava || f == kWater) {
    draw_liquid(world, canvas, state, area, x, y, f, sx, sy);
  } else {
    double dx = 0;
    double dy = 0;
    // The column shifts the phase, so that fragments side by side do not bob together.
    if (f == kKeyFragment) dy = 3 * std::sin(x + 3 * time);
    // The shift is from -1.5 up to 1.5. Each shaking stone draws a number from world.rng per
    // frame, so drawing moves that generator on.
    if (f == kCrumbling && shaking(world, x, y)) dx = (world.rng.next_double() - 0.5) * 3;
    const items::Icon picture = items::tile_icon(static_cast<std::int32_t>(f), x, y);
    draw_whole(canvas, state, picture.get(), sx + dx, sy + dy, t, t);
  }
  if (items::item(f).solid) draw_edges(world, canvas, state, x, y, f, sx, sy);
  // Four blocks in a row carry symbols 0 to 3: block 50 shows symbol 2.
  if (f >= kTablet && f <= kTablet + 3) {
    draw_symbol(world, canvas, state, static_cast<std::int32_t>(f - kTablet), shared::unpack(0xE8DEC8), sx + 0.5 * t,
                sy + 0.6 * t, 0.4 * t);
  } else if (f == kPlate && area.block_at(x, y - 1) == kCrate) {
    // The shadow of the crate above: at scale 3 it is inset by 6 pixels on each side, 36 wide and
    // 6 high.
    if (t - 4 * s > 0 && 2 * s > 0) {
      state.fill = Colour{0, 0, 0, 0.35F};
      ctx::Context::fill_rect(canvas, state, sx + 2 * s, sy, t - 4 * s, 2 * s);
    }
  } else if (f == kLitBrazier) {
    // Five flames stand side by side from column 4 to 13. Their foot stays at row 6 while the top
    // moves between rows 4 and 1, because the height grows by as much as the top rises.
    for (int i = 0; i < 5; ++i) {
      const double a = std::abs(std::sin(1.7 * i + 9 * time + x));
      const double h = 3 * a;
      state.fill = shared::unpack(i % 2 == 0 ? 0xFF8A2E : 0xFFE08A);
      ctx::Context::fill_rect(canvas, state, sx + (4 + 2 * i) * s, sy + (4 - h) * s, 2 * s, (h + 2) * s);
    }
  } else if ((f == kRune || f == kLitRune) && world.level.dungeon) {
    draw_rune(world, canvas, state, world.ensure_dungeon(*world.level.dungeon), x, y, f, sx, sy);
  }
}

}  // namespace

items::Pixels wall_pixels(std::uint32_t wall) {
  items::Pixels p = items::paint_icon(static_cast<std::int32_t>(wall), 0);
  const double f = wall >= 16 && wall <= 18 ? 0.5 : 0.42;
  // Every pixel leaves here opaque, clear ones as a dark fill. hold_of counts on this when it
  // marks a walled cell Opaque and lets the backdrop behind it be skipped.
  for (std::uint32_t& px : p) px = (px >> 24) != 0 ? (items::scaled(px, f) | 0xFF000000U) : 0xFF0E0B0C;
  return p;
}

items::Pixels paint_decoration(std::int32_t kind) {
  items::Pixels p{};
  // The seed depends on the kind alone, so a kind gets the same picture in every thread that
  // paints it.
  java::SplittableRandom random(kind + 77);
  switch (kind) {
    case 0: grass_tuft(p, random); break;
    case 2: dry_shrub(p); break;
    case 4: frosted_tuft(p, random); break;
    case 10: hanging_roots(p, random); break;
    default: paint_fixed(p, kind); break;
  }
  items::outline(p);
  return p;
}

Picture wall_picture(std::uint32_t wall) {
  return caches::find_or_paint(caches::walls(), wall, [wall] { return from_pixels(wall_pixels(wall)); });
}

Picture decoration_picture(std::int32_t kind) {
  // Checked before the cast below, which would turn a negative kind into a huge key. Callers get
  // null for such a kind.
  if (kind < 0 || kind > 13) return nullptr;
  return caches::find_or_paint(caches::decorations(), static_cast<std::uint32_t>(kind),
                               [kind] { return from_pixels(paint_decoration(kind)); });
}

Picture crack_picture(std::int32_t stage) {
  auto& kept = caches::cracks();
  if (kept.empty()) {
    java::SplittableRandom random(11);
    // The grid is not cleared between stages, so each picture holds the cracks of the one before
    // and adds its own: 2 walks of 3 steps at first, 5 walks of 9 at the last. All four are made
    // on the first call.
    items::Pixels grid{};
    for (int j = 0; j < 4; ++j) {
      for (int crack = 0; crack < 2 + j; ++crack) {
        int cx = 6 + random.next_int_bounded(5);
        int cy = 6 + random.next_int_bounded(5);
        for (int step = 0; step < 3 + 2 * j; ++step) {
          cx = std::clamp(cx + random.next_int_bounded(3) - 1, 0, 15);
          cy = std::clamp(cy + random.next_int_bounded(3) - 1, 0, 15);
          items::plot(grid, cx, cy, kCrack);
        }
      }
      kept.push_back(from_pixels(grid));
    }
  }
  return kept[static_cast<std::size_t>(std::clamp(stage, 0, 3))];
}

// The caller gives the place: a point on the screen for live cells, or a square of the kept
// picture when that is being filled. Only the blocks, walls and decorations come from x and y.
void draw_cell(WorldGame& world, Canvas& canvas, State& state, const Area& area, std::int32_t x, std::int32_t y,
               double sx, double sy, double time) {
  const double t = world.tile_px;
  const std::uint32_t f = area.block_at(x, y);
  const std::uint32_t w = area.wall_at(x, y);
  // A solid block covers its cell, so its back wall is not drawn.
  if (w != 0 && !items::item(f).solid) {
    draw_whole(canvas, state, wall_picture(w).get(), sx, sy, t, t);
    draw_edges(world, canvas, state, x, y, f, sx, sy);
  }
  if (f == 0) {
    if (const std::int32_t k = area.decor_at(x, y); k >= 0) {
      draw_whole(canvas, state, decoration_picture(k).get(), sx, sy, t, t);
    }
  } else if (f != kGate) {
    // A gate cell has had its back wall by now but gets no block; render calls draw_gates after
    // the tiles.
    draw_block(world, canvas, state, area, x, y, f, sx, sy, time);
  }
}

void draw_tiles(WorldGame& world, Canvas& canvas, State& state, const Range& range, double time) {
  // For callers that have not prepared the terrain themselves; render has, and uses the overload
  // below.
  draw_tiles(world, canvas, state, range, time, keep_terrain(world, canvas, state, range));
}

void draw_tiles(WorldGame& world, Canvas& canvas, State& state, const Range& range, double time,
                const TerrainPicture* kept) {
  if (range.empty()) return;
  const Area& area = world.area();
  if (kept) draw_kept_terrain(world, canvas, *kept);
  // Column by column, each from top to bottom. reached_over relies on this order: a cell can only
  // be painted into by one drawn earlier, above it or in the column to its left.
  for (std::int32_t x = range.x0; x <= range.x1; ++x) {
    for (std::int32_t y = range.y0; y <= range.y1; ++y) {
      if (kept && !drawn_live(*kept, x, y)) continue;
      const auto [sx, sy] = screen_point(world, x, y);
      draw_cell(world, canvas, state, area, x, y, sx, sy, time);
    }
  }
}

void draw_inscription(WorldGame& world, Canvas& canvas, State& state) {
  if (!world.level.dungeon) return;
  const dungeon::Dungeon& d = world.ensure_dungeon(*world.level.dungeon);
  const double t = world.tile_px;
  const Colour colour{0.788F, 0.725F, 0.714F, 0.28F};
  // Kind 1 shows symbols 0 to 3 in order, kind 5 the dungeon's own code, both 1.2 tiles apart.
  // Other kinds have no inscription.
  if (d.kind == 1) {
    const auto [ax, ay] = screen_point(world, d.hint_x, d.hint_y);
    for (std::int32_t i = 0; i < 4; ++i) {
      draw_symbol(world, canvas, state, i, colour, ax + (0.7 + 1.2 * i) * t, ay + 0.8 * t, 0.4 * t);
    }
  } else if (d.kind == 5) {
    for (std::int32_t i = 0; i < 4; ++i) {
      const auto [cx, cy] = screen_point(world, d.code_x + 1.2 * i, d.code_y + 0.5);
      draw_symbol(world, canvas, state, d.code[static_cast<std::size_t>(i)], colour, cx, cy, 0.4 * t);
    }
  }
}

std::int32_t crack_stage(double progress) {
  // Each quarter of the progress is a stage: 0.3 gives 1, and a full 1.0 would give 4 but is held
  // at 3.
  return static_cast<std::int32_t>(std::clamp(std::floor(4 * progress), 0.0, 3.0));
}

void draw_cracks(WorldGame& world, Canvas& canvas, State& state) {
  // Written as a negation so that a progress that is not a number is turned away too. INT32_MIN as
  // the column stands for no target.
  if (!(world.mining_progress > 0) || world.mining_target.first == INT32_MIN) return;
  const auto [sx, sy] = screen_point(world, world.mining_target.first, world.mining_target.second);
  draw_whole(canvas, state, crack_picture(crack_stage(world.mining_progress)).get(), sx, sy, world.tile_px,
               world.tile_px);
}

bool cursor_in_reach(const WorldGame& world) {
  // The camera is at the middle of the view, so a mouse there points at cam_x, cam_y; each tile_px
  // away from it is one cell. Reach is measured from 1.2 cells above the player's py and ends just
  // short of 4.6.
  const double wx = world.cam_x + (world.mouse_x - world.view_w / 2) / world.tile_px;
  const double wy = world.cam_y + (world.mouse_y - world.view_h / 2) / world.tile_px;
  return fdlibm::hypot(wx - world.px, wy - (world.py - 1.2)) < 4.6;
}

void draw_cursor(WorldGame& world, Canvas& canvas, State& state) {
  if (!cursor_in_reach(world)) return;
  const double t = world.tile_px;
  const double wx = world.cam_x + (world.mouse_x - world.view_w / 2) / t;
  const double wy = world.cam_y + (world.mouse_y - world.view_h / 2) / t;
  const auto [sx, sy] = screen_point(world, cell(wx), cell(wy));
  state.stroke = Colour{1.0F, 0.941F, 0.922F, 0.35F};
  state.line_width = 1.5;
  // The inset is half the line width, so the outer edge of the stroke falls on the edge of the
  // tile: at 48 pixels the box is 46.5 wide and the line covers exactly 48.
  ctx::Context::stroke_rect(canvas, state, sx + 0.75, sy + 0.75, t - 1.5, t - 1.5);
}

}  // namespace dori_world::world_game::draw
