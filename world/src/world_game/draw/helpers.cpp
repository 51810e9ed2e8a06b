// The renderer's shared pieces: the screen mapping, the visible cells, the
// dungeon colours, the camera clamp, glows, puzzle symbols and the edge
// light and shade of a tile.

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/world/items/table.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game {

// Works only inside a dungeon; in the overworld the camera is left as it is. The camera is the
// centre of the view in tiles, so half the view, also in tiles, is the closest it may come to
// either edge. In a dungeon 40 tiles wide with a view of 30, the half is 15 and cam_x stays
// between 15 and 25.
void clamp_camera(WorldGame& world) {
  if (!world.level.dungeon) return;
  const dungeon::Dungeon& d = world.ensure_dungeon(*world.level.dungeon);
  // A tile size below one pixel counts as 1, which keeps the divisions below away from zero.
  const double t = std::max(world.tile_px, 1.0);
  const auto clamp_axis = [](double& cam, double size, double half) {
    // An area no larger than the view is centred. The test must come first because std::clamp
    // needs its low bound at or below its high one: with size 20 and half 15 the bounds would be
    // 15 and 5.
    cam = size <= 2 * half ? size / 2 : std::clamp(cam, half, size - half);
  };
  clamp_axis(world.cam_x, d.width, world.view_w / t / 2);
  clamp_axis(world.cam_y, d.height_rows, world.view_h / t / 2);
}

}  // namespace dori_world::world_game

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// These two tiles get no light strip along an open top in draw_edges.
constexpr std::uint32_t kGrass = 1;
constexpr std::uint32_t kSnow = 34;

bool solid_at(const Area& area, std::int32_t x, std::int32_t y) { return items::item(area.block_at(x, y)).solid; }

ctx::LinearGradient shade_paint(const EdgeShade& shade) {
  ctx::LinearGradient g;
  g.start_x = shade.start[0];
  g.start_y = shade.start[1];
  g.end_x = shade.end[0];
  g.end_y = shade.end[1];
  g.proportional = shade.flags[0] != 0;
  for (const EdgeShade::Stop& stop : shade.stops) {
    g.stops.push_back({stop.position, {stop.colour[0], stop.colour[1], stop.colour[2], stop.colour[3]}});
  }
  return g;
}

void fill_shade(WorldGame& world, Canvas& canvas, State& state, std::int32_t kind, double x, double y, double w,
                double h) {
  // Written as a negated comparison so that a NaN size is turned away along with zero and negative
  // ones.
  if (!(w > 0) || !(h > 0)) return;
  state.fill = shade_paint(edge_shade(world, kind));
  ctx::Context::fill_rect(canvas, state, x, y, w, h);
}

constexpr std::array<std::uint32_t, 3> kDeep = {0x1A0C0F, 0x1A0E08, 0x0C0816};
constexpr std::array<std::uint32_t, 3> kWall = {0x3A1418, 0x4A2410, 0x2A1450};

}  // namespace

Colour web(std::uint32_t rgb, double opacity) {
  Colour c = shared::unpack(rgb);
  c.opacity = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
  return c;
}

Colour rgba(double r, double g, double b, double a) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
          static_cast<float>(std::clamp(a, 0.0, 1.0))};
}

void fill_box(Canvas& canvas, State& state, Colour colour, double x, double y, double w, double h) {
  if (!(w > 0) || !(h > 0)) return;
  state.fill = colour;
  ctx::Context::fill_rect(canvas, state, x, y, w, h);
}

void draw_whole(Canvas& canvas, State& state, const dori_canvas::image::Image* picture, double x, double y, double w,
                double h) {
  // Callers pass the raw result of a picture lookup, so a null picture simply draws nothing.
  if (picture == nullptr) return;
  ctx::Context::draw_image(canvas, state, *picture, 0, 0, picture->width(), picture->height(), x, y, w, h);
}

// The camera's tile position lands on the middle of the view and y grows downwards. With view_w
// 800, tile_px 32 and cam_x 10, x = 12.5 gives 400 + 32 * 2.5 = 480. Rounding puts the result on a
// whole pixel.
std::pair<double, double> screen_point(const WorldGame& world, double x, double y) {
  return {shared::round_half_up(world.view_w / 2 + world.tile_px * (x - world.cam_x)),
          shared::round_half_up(world.view_h / 2 + world.tile_px * (y - world.cam_y))};
}

// Both ends are inclusive, with one spare cell on each side for tiles partly in view. Rows are cut
// to the area's height, but columns are not, so x0 may be negative. A view wholly above or below
// the area gives y1 < y0, which is an empty range.
Range visible_range(const WorldGame& world, std::int32_t area_height) {
  const double hw = world.view_w / 2 / world.tile_px;
  const double hh = world.view_h / 2 / world.tile_px;
  Range r;
  r.x0 = cell(world.cam_x - hw) - 1;
  r.x1 = cell(world.cam_x + hw) + 1;
  r.y0 = std::max(cell(world.cam_y - hh) - 1, 0);
  r.y1 = std::min(area_height - 1, cell(world.cam_y + hh) + 1);
  return r;
}

double view_scale(double height) { return height > 1000 ? 3.0 : 2.0; }

// A theme above 2 takes the last colour instead of reading past the table.
Colour deep_colour(std::uint8_t theme) { return shared::unpack(kDeep[std::min<std::size_t>(theme, 2)]); }
Colour wall_colour(std::uint8_t theme) { return shared::unpack(kWall[std::min<std::size_t>(theme, 2)]); }

void draw_glow(Canvas& canvas, State& state, Colour colour, double x, double y, double radius) {
  if (!(2 * radius > 0)) return;
  ctx::RadialGradient g;
  g.center_x = x;
  g.center_y = y;
  g.radius = radius;
  // The second stop is fully transparent, so the glow fades out towards its radius.
  g.stops = {{0, colour}, {1, {0, 0, 0, 0}}};
  state.fill = std::move(g);
  ctx::Context::fill_rect(canvas, state, x - radius, y - radius, 2 * radius, 2 * radius);
}

void draw_symbol(const WorldGame& world, Canvas& canvas, State& state, std::int32_t type, Colour colour, double cx,
                 double cy, double size) {
  state.stroke = colour;
  const double width = std::max(1.5 * world.scale, 2.0);
  // A width that is not finite is dropped and the line width already in the state stays.
  if (std::isfinite(width)) state.line_width = width;
  const double h = size / 2;
  switch (type) {
    case 0: ctx::Context::stroke_oval(canvas, state, cx - h, cy - h, size, size); break;
    case 1: {
      const std::array<double, 3> xs = {cx, cx + h, cx - h};
      const std::array<double, 3> ys = {cy - h, cy + h, cy + h};
      ctx::Context::stroke_polygon(canvas, state, xs, ys, 3);
      break;
    }
    case 2: ctx::Context::stroke_rect(canvas, state, cx - h, cy - h, size, size); break;
    // Every type other than 0, 1 and 2 is drawn as a cross of two diagonals.
    default:
      ctx::Context::stroke_line(canvas, state, cx - h, cy - h, cx + h, cy + h);
      ctx::Context::stroke_line(canvas, state, cx + h, cy - h, cx - h, cy + h);
      break;
  }
}

void draw_edges(WorldGame& world, Canvas& canvas, State& state, std::int32_t x, std::int32_t y, std::uint32_t f,
                double sx, double sy) {
  const Area& area = world.level.dungeon ? world.ensure_dungeon(*world.level.dungeon) : world.area();
  const double t = world.tile_px;
  const double s = world.scale;
  // A solid tile gets strips one scale unit thick, each only on a side whose neighbour is not
  // solid, so a joined mass of tiles is outlined along its outside alone.
  if (items::item(f).solid) {
    if (!(t > 0) || !(s > 0)) return;
    const Colour light = shared::unpack(0xFFF0E6);
    const auto faded = [](Colour c, float a) {
      c.opacity = a;
      return c;
    };
    if (!solid_at(area, x, y - 1) && f != kGrass && f != kSnow) fill_box(canvas, state, faded(light, 0.12F), sx, sy, t, s);
    // The strip lies inside the tile: with t = 32 and s = 2 it covers pixels 30 to 32 from the
    // top.
    if (!solid_at(area, x, y + 1)) fill_box(canvas, state, {0, 0, 0, 0.3F}, sx, sy + t - s, t, s);
    if (!solid_at(area, x - 1, y)) fill_box(canvas, state, faded(light, 0.06F), sx, sy, s, t);
    if (!solid_at(area, x + 1, y)) fill_box(canvas, state, {0, 0, 0, 0.22F}, sx + t - s, sy, s, t);
    return;
  }
  // An open cell is shaded only where it has a back wall.
  if (area.wall_at(x, y) == 0) return;
  if (solid_at(area, x, y - 1)) fill_shade(world, canvas, state, 0, sx, sy, t, 0.55 * t);
  if (solid_at(area, x - 1, y)) fill_shade(world, canvas, state, 1, sx, sy, 0.4 * t, t);
  // Starting at 0.6 of the tile and 0.4 wide, this shade ends flush with the right edge. With t =
  // 32 it starts 19.2 pixels in and is 12.8 wide.
  if (solid_at(area, x + 1, y)) fill_shade(world, canvas, state, 2, sx + 0.6 * t, sy, 0.4 * t, t);
}

}  // namespace dori_world::world_game::draw
