// The world's light: a grid around the view lit from the sky and the
// lights, spread in six sweeps, laid over the frame as one stretched
// darkness picture; then the glows and the light shafts near the surface.

#include "dori/world/world_game/atmosphere.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/backdrop.hpp"
#include "dori/world/world/overworld.hpp"

namespace dori_world::world_game::atmosphere {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

constexpr std::uint32_t kTorch = 11;
constexpr std::int32_t kSweeps = 6;

bool glowing_decor(std::int32_t k) { return k == 7 || k == 8 || k == 12; }

// Raises the cell to at least v; cells outside the grid are left.
void light_at(LightGrid& g, double x, double y, double v) {
  const std::int32_t cx = cell(x) - g.x0;
  const std::int32_t cy = cell(y) - g.y0;
  if (cx < 0 || cy < 0 || cx >= g.columns || cy >= g.rows) return;
  double& l = g.light[static_cast<std::size_t>(cx) * static_cast<std::size_t>(g.rows) + static_cast<std::size_t>(cy)];
  l = std::max(l, v);
}

void spread(LightGrid& g) {
  const auto rows = static_cast<std::size_t>(g.rows);
  for (std::int32_t sweep = 0; sweep < kSweeps; ++sweep) {
    for (std::int32_t x = 0; x < g.columns; ++x) {
      for (std::int32_t y = 0; y < g.rows; ++y) {
        const std::size_t i = static_cast<std::size_t>(x) * rows + static_cast<std::size_t>(y);
        const double f = g.solid[i] != 0 ? 0.22 : 0.11;
        double l = g.light[i];
        if (x > 0) l = std::max(l, g.light[i - rows] - f);
        if (x + 1 < g.columns) l = std::max(l, g.light[i + rows] - f);
        if (y > 0) l = std::max(l, g.light[i - 1] - f);
        if (y + 1 < g.rows) l = std::max(l, g.light[i + 1] - f);
        g.light[i] = l;
      }
    }
  }
}

void glow(draw::Canvas& canvas, draw::State& state, const WorldGame& world, double x, double y, double radius,
          Colour colour) {
  const auto [cx, cy] = draw::screen_point(world, x, y);
  draw::draw_glow(canvas, state, colour, cx, cy, radius);
}

void draw_glows(WorldGame& world, draw::Canvas& canvas, draw::State& state, const draw::Range& range, double time) {
  const Area& area = world.area();
  const double t = world.tile_px;
  for (std::int32_t x = range.x0; x <= range.x1; ++x) {
    for (std::int32_t y = range.y0; y <= range.y1; ++y) {
      const std::uint32_t f = area.block_at(x, y);
      if (f == kTorch) {
        glow(canvas, state, world, x + 0.5, y + 0.3, t * (2.2 + 0.12 * std::sin(x + 9 * time)),
             {1.0F, 0.627F, 0.314F, 0.32F});
      } else if (f != 0) {
        const items::Item& item = items::item(f);
        if (item.glow > 0) glow(canvas, state, world, x + 0.5, y + 0.5, 1.3 * t, shared::unpack(item.color).derive_color(1.0, 1.0, 0.26));
      } else {
        const std::int32_t k = area.decor_at(x, y);
        if (k == 12) glow(canvas, state, world, x + 0.5, y + 0.7, 1.3 * t, {1.0F, 0.51F, 0.196F, 0.2F});
        if (k == 8) glow(canvas, state, world, x + 0.5, y + 0.7, 1.3 * t, {0.706F, 0.549F, 1.0F, 0.24F});
        if (k == 7) glow(canvas, state, world, x + 0.5, y + 0.7, 1.3 * t, {0.431F, 0.941F, 0.816F, 0.22F});
      }
    }
  }
}

}  // namespace

double LightGrid::at(std::int32_t x, std::int32_t y) const {
  const std::int32_t cx = x - x0;
  const std::int32_t cy = y - y0;
  if (cx < 0 || cy < 0 || cx >= columns || cy >= rows) return 0;
  return light[static_cast<std::size_t>(cx) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(cy)];
}

LightGrid light_grid(WorldGame& world, const draw::Range& range) {
  const Area& area = world.area();
  LightGrid g;
  g.x0 = range.x0 - kMargin;
  g.y0 = range.y0 - kMargin;
  g.columns = range.x1 - range.x0 + 1 + 2 * kMargin;
  g.rows = range.y1 - range.y0 + 1 + 2 * kMargin;
  const auto cells = static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows);
  g.light.assign(cells, 0);
  g.solid.assign(cells, 0);
  const double floor = area.ambient_light();
  const bool sky = area.has_sky();
  const std::int32_t height = area.height();
  for (std::int32_t i = 0; i < g.columns; ++i) {
    const std::int32_t x = g.x0 + i;
    std::int32_t first = height;
    if (sky) {
      for (std::int32_t y = 0; y < height; ++y) {
        if (!items::item(area.block_at(x, y)).transparent) {
          first = y;
          break;
        }
      }
    }
    for (std::int32_t j = 0; j < g.rows; ++j) {
      const std::int32_t y = g.y0 + j;
      const std::uint32_t f = area.block_at(x, y);
      const items::Item& item = items::item(f);
      double l = floor;
      if (sky) l = y < first || y < 0 ? 1.0 : std::max(1 - 0.2 * (y - first + 1), floor);
      double e = item.glow;
      if (f == 0 && glowing_decor(area.decor_at(x, y))) e = 0.55;
      const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(g.rows) + static_cast<std::size_t>(j);
      g.light[at] = std::max(l, e);
      g.solid[at] = item.solid ? 1 : 0;
    }
  }
  light_at(g, world.px, world.py - 1, 0.82);
  if (const auto it = world.sims.find(world.level.key()); it != world.sims.end()) {
    for (const sim::Projectile& p : it->second.projectiles) {
      if (p.kind == 1 || p.kind == 2 || p.kind == 6) light_at(g, p.x, p.y, 0.7);
    }
    for (const sim::Mob& m : it->second.mobs) {
      const bool boss = m.kind >= 20;
      if (boss || m.kind == 6 || m.kind == 8 || m.kind == 9 || m.kind == 11) {
        light_at(g, m.x, m.y - sim::mob_stats(m.kind).height / 200.0, boss ? 0.75 : 0.55);
      }
    }
  }
  spread(g);
  return g;
}

std::uint32_t darkness_alpha(double light) {
  const double l = std::max(light, 0.05);
  return static_cast<std::uint32_t>(std::floor(255 * std::min(0.95, std::max(0.0, 0.97 * (1 - l)))));
}

std::uint32_t darkness_rgb(const WorldGame& world) {
  if (!world.level.dungeon) return 0x07060F;
  const std::uint8_t theme = world.dungeon(*world.level.dungeon).theme;
  const Colour d = draw::deep_colour(theme);
  const auto ch = [](float c) { return static_cast<std::uint32_t>(static_cast<std::uint32_t>(std::lround(c * 255)) * 0.55); };
  return ch(d.red) << 16 | ch(d.green) << 8 | ch(d.blue);
}

namespace {

// Adds a row's box to boxes of rows from the top, joined to the box above
// when it spans the same columns.
void add_row(std::vector<dori_canvas::gfx::Rect>& boxes, const dori_canvas::gfx::Rect& row) {
  if (!boxes.empty() && boxes.back().left == row.left && boxes.back().right == row.right && boxes.back().bottom == row.top) {
    boxes.back().bottom = row.bottom;
  } else {
    boxes.push_back(row);
  }
}

// The parts of the darkness's stretch at `t` pixels a cell that are not
// wholly clear, as bands of cell rows: a cell's pixels take their colour
// from the cells round it, so a clear cell two cells from any dark one
// stretches to clear pixels.
std::vector<dori_canvas::gfx::Rect> dark_parts(const dori_canvas::image::Image& cells, double t) {
  constexpr std::int32_t kReach = 2;
  const auto w = static_cast<std::int32_t>(cells.width());
  const auto h = static_cast<std::int32_t>(cells.height());
  const std::span<const std::uint32_t> px = cells.pixels();
  // Per cell row, its first and last dark columns (first > last for none).
  std::vector<std::pair<std::int32_t, std::int32_t>> dark(static_cast<std::size_t>(h), {w, -1});
  for (std::int32_t j = 0; j < h; ++j) {
    for (std::int32_t i = 0; i < w; ++i) {
      if ((px[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)] >> 24) == 0) continue;
      auto& [first, last] = dark[static_cast<std::size_t>(j)];
      first = std::min(first, i);
      last = std::max(last, i);
    }
  }
  std::vector<dori_canvas::gfx::Rect> parts;
  for (std::int32_t j = 0; j < h; ++j) {
    std::int32_t first = w;
    std::int32_t last = -1;
    for (std::int32_t k = std::max(0, j - kReach); k <= std::min(h - 1, j + kReach); ++k) {
      first = std::min(first, dark[static_cast<std::size_t>(k)].first);
      last = std::max(last, dark[static_cast<std::size_t>(k)].second);
    }
    if (first > last) continue;
    const double left = std::max(0, first - kReach) * t;
    const double right = (std::min(w - 1, last + kReach) + 1) * t;
    add_row(parts, {left, j * t, right, (j + 1) * t});
  }
  return parts;
}

// The cells of a new stretch whose pixels must be stretched afresh, as
// boxes of layer pixels, when the kept stretch's cells began `shift` cells
// from these. At exact steps a pixel takes its colour from the two nearest
// cells on each axis, and at the picture's edge from the edge cell twice:
// a cell's pixels are the kept stretch's, moved, when the cells round it
// are the same cells with the same colours and neither it nor its kept
// place lies on an edge.
std::vector<dori_canvas::gfx::Rect> restretched_parts(std::span<const std::uint32_t> before,
                                                      std::span<const std::uint32_t> now, std::int32_t w,
                                                      std::int32_t h, std::int32_t shift_x, std::int32_t shift_y,
                                                      double t) {
  const auto at = [w](std::int32_t i, std::int32_t j) {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i);
  };
  const auto edge = [w, h](std::int32_t i, std::int32_t j) { return i <= 0 || j <= 0 || i >= w - 1 || j >= h - 1; };
  std::vector<std::uint8_t> changed(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (std::int32_t j = 0; j < h; ++j) {
    for (std::int32_t i = 0; i < w; ++i) {
      const std::int32_t bi = i + shift_x;
      const std::int32_t bj = j + shift_y;
      const bool same = bi >= 0 && bj >= 0 && bi < w && bj < h && before[at(bi, bj)] == now[at(i, j)];
      if (same) {
        if (edge(i, j) || edge(bi, bj)) changed[at(i, j)] = 1;
        continue;
      }
      for (std::int32_t y = std::max(0, j - 1); y <= std::min(h - 1, j + 1); ++y) {
        for (std::int32_t x = std::max(0, i - 1); x <= std::min(w - 1, i + 1); ++x) changed[at(x, y)] = 1;
      }
    }
  }
  std::vector<dori_canvas::gfx::Rect> parts;
  for (std::int32_t j = 0; j < h; ++j) {
    for (std::int32_t i = 0; i < w;) {
      if (changed[at(i, j)] == 0) {
        ++i;
        continue;
      }
      const std::int32_t from = i;
      while (i < w && changed[at(i, j)] != 0) ++i;
      add_row(parts, {from * t, j * t, i * t, (j + 1) * t});
    }
  }
  return parts;
}

}  // namespace

// The darkness picture stretched smoothly over its cells, which begin at
// cell (x0, y0). The stretch is kept while the pixels and the tile size
// stay, for a tile size whose sampling steps are exact in the raster's
// fixed point (a power of two): the camera then moves the same picture by
// whole pixels, and a view moved by whole cells moves the kept stretch and
// stretches afresh only round the cells it changed. Shaken by a fraction
// of a pixel, it is stretched where it lands.
void draw_darkness(WorldGame& world, draw::Canvas& canvas, draw::State& state, std::vector<std::uint32_t> pixels,
                   std::uint32_t w, std::uint32_t h, std::int32_t x0, std::int32_t y0, double sx, double sy) {
  const bool same_cells = world.dark_cache && world.dark_cache->width() == w && world.dark_cache->height() == h;
  if (!same_cells) world.dark_cache = std::make_shared<dori_canvas::image::Image>(w, h);
  // The stretch before, with its cells, when only its place may have moved.
  dori_canvas::gfx::Image before;
  std::vector<std::uint32_t> before_cells;
  if (!same_cells || !std::equal(pixels.begin(), pixels.end(), world.dark_cache->pixels().begin())) {
    if (same_cells && world.dark_layer) {
      before = std::move(world.dark_layer);
      before_cells.assign(world.dark_cache->pixels().begin(), world.dark_cache->pixels().end());
    }
    world.dark_cache->copy_from(pixels);
    world.dark_layer = {};
  }
  const double t = world.tile_px;
  const double tw = w * t;
  const double th = h * t;
  const bool exact_steps = t >= 1 && t <= 65536 && std::floor(t) == t && (static_cast<std::uint32_t>(t) & (static_cast<std::uint32_t>(t) - 1)) == 0;
  state.image_smoothing = true;
  if (!exact_steps || !shared::reuse_pictures(canvas, state)) {
    ctx::Context::draw_image(canvas, state, *world.dark_cache, 0, 0, w, h, sx, sy, tw, th);
    state.image_smoothing = false;
    return;
  }
  if (!world.dark_layer || world.dark_layer_tile != t) {
    std::vector<dori_canvas::gfx::Rect> parts;
    const bool movable = before && world.dark_layer_tile == t;
    if (movable) {
      parts = restretched_parts(before_cells, pixels, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h),
                                x0 - world.dark_x0, y0 - world.dark_y0, t);
    }
    std::unique_ptr<dori_canvas::gfx::Surface> layer =
        dori_canvas::gfx::Surface::make(static_cast<int>(tw), static_cast<int>(th));
    if (layer) {
      draw::Canvas& into = layer->canvas();
      const int saved = into.save();
      if (movable) {
        dori_canvas::gfx::Paint copy;
        copy.blend = dori_canvas::gfx::BlendMode::Src;
        const double dx = (world.dark_x0 - x0) * t;
        const double dy = (world.dark_y0 - y0) * t;
        into.draw_image_rect(before, {0, 0, tw, th}, {dx, dy, dx + tw, dy + th}, dori_canvas::gfx::Sampling::Nearest, copy,
                             false);
        if (!parts.empty()) {
          into.clip_boxes(parts);
          into.clear(dori_canvas::gfx::Rgba{0, 0, 0, 0});
        }
        for (const dori_canvas::gfx::Rect& part : parts) world.dark_cells_stretched += part.width() * part.height() / (t * t);
      } else {
        world.dark_cells_stretched += static_cast<double>(w) * h;
      }
      if (!movable || !parts.empty()) ctx::Context::draw_image(into, state, *world.dark_cache, 0, 0, w, h, 0, 0, tw, th);
      into.restore_to_count(saved);
      world.dark_layer = dori_canvas::gfx::Surface::into_image(std::move(layer));
    }
    world.dark_layer_tile = t;
    world.dark_x0 = x0;
    world.dark_y0 = y0;
    world.dark_parts = dark_parts(*world.dark_cache, t);
  }
  state.image_smoothing = false;
  // Clear pixels drawn over others leave them as they were.
  for (const dori_canvas::gfx::Rect& part : world.dark_parts) {
    const dori_canvas::gfx::Rect to{part.left + sx, part.top + sy, part.right + sx, part.bottom + sy};
    canvas.draw_image_rect(world.dark_layer, part, to, dori_canvas::gfx::Sampling::Nearest, dori_canvas::gfx::Paint{}, false);
  }
}

void light_frame(WorldGame& world, draw::Canvas& canvas, draw::State& state, const draw::Range& range, double time) {
  if (range.empty()) return;
  const LightGrid g = light_grid(world, range);
  const auto w = static_cast<std::uint32_t>(range.x1 - range.x0 + 1);
  const auto h = static_cast<std::uint32_t>(range.y1 - range.y0 + 1);
  const std::uint32_t rgb = darkness_rgb(world);
  std::vector<std::uint32_t> pixels(std::size_t{w} * h);
  for (std::uint32_t j = 0; j < h; ++j) {
    for (std::uint32_t i = 0; i < w; ++i) {
      const double l = g.light[std::size_t{i + kMargin} * static_cast<std::size_t>(g.rows) + j + kMargin];
      pixels[std::size_t{j} * w + i] = darkness_alpha(l) << 24 | rgb;
    }
  }
  const auto [sx, sy] = draw::screen_point(world, range.x0, range.y0);
  draw_darkness(world, canvas, state, std::move(pixels), w, h, range.x0, range.y0, sx, sy);
  draw_glows(world, canvas, state, range, time);
}

namespace {

// Whether `box` moved by (dx, dy) lies within `clip`.
bool inside(const dori_canvas::gfx::Rect& clip, const dori_canvas::gfx::Rect& box, double dx, double dy) {
  return box.left + dx >= clip.left && box.top + dy >= clip.top && box.right + dx <= clip.right && box.bottom + dy <= clip.bottom;
}

// The runs of rows [top, top + rows) of the user space that a fill of
// `gradient` (running straight down) gives one pixel; none when its column
// could not be made.
std::vector<dori_canvas::gfx::Canvas::RowsColour> row_runs(const ctx::LinearGradient& gradient, int top, int rows) {
  std::vector<dori_canvas::gfx::Canvas::RowsColour> runs;
  const dori_canvas::gfx::Image column = shared::gradient_picture(gradient, top, 1, rows);
  if (!column) return runs;
  const std::size_t words = static_cast<std::size_t>(column.stride()) / 4;
  for (int y = 0; y < rows; ++y) {
    const std::uint32_t pixel = column.pixels()[static_cast<std::size_t>(y) * words];
    if (runs.empty() || runs.back().pixel != pixel) {
      runs.push_back({y, y + 1, pixel});
    } else {
      runs.back().bottom = y + 1;
    }
  }
  return runs;
}

}  // namespace

bool light_shafts_shown(const WorldGame& world) {
  if (world.level.dungeon) return false;
  return world.cam_y <= static_cast<double>(world::surface_height(world.overworld, cell(world.cam_x))) + 7;
}

void draw_light_shafts(WorldGame& world, draw::Canvas& canvas, draw::State& state, double time) {
  if (!light_shafts_shown(world)) return;
  const double a = 0.78 * world.view_w;
  const double h = world.view_h;
  const std::array<std::array<double, 4>, 3> xs = {{{a - 10, a + 10, a - 132, a - 180},
                                                    {a - 40, a - 20, a - 376, a - 480},
                                                    {a - 70, a - 50, a - 620, a - 780}}};
  const std::array<double, 4> ys = {0.17 * h, 0.17 * h, h, h};
  // On whole pixels each shaft's shape is kept for the view's size and its
  // gradient drawn through it in one piece, rather than filled afresh row
  // by row.
  const bool kept = shared::reuse_pictures(canvas, state);
  if (kept && (world.shaft_masks_w != world.view_w || world.shaft_masks_h != h)) {
    for (std::size_t k = 0; k < 3; ++k) {
      const dori_canvas::gfx::Path path = ctx::Context::polygon(xs[k], ys, 4);
      const dori_canvas::gfx::Rect b = path.bounds();
      WorldGame::ShaftMask& mask = world.shaft_masks[k];
      mask.x = static_cast<int>(std::floor(b.left)) - 1;
      mask.y = static_cast<int>(std::floor(b.top)) - 1;
      mask.coverage = dori_canvas::gfx::Coverage::of_fill(path, dori_canvas::gfx::Matrix::translate(-mask.x, -mask.y),
                                                          static_cast<int>(std::ceil(b.right)) + 1 - mask.x,
                                                          static_cast<int>(std::ceil(b.bottom)) + 1 - mask.y);
    }
    world.shaft_masks_w = world.view_w;
    world.shaft_masks_h = h;
  }
  const dori_canvas::gfx::Matrix& m = canvas.total_matrix();
  world.shaft_runs = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const auto alpha = static_cast<float>(std::clamp(0.035 + 0.015 * std::sin(0.4 * time + 2.0 * static_cast<double>(k)), 0.0, 1.0));
    ctx::LinearGradient g;
    g.end_y = h;
    g.stops = {{0, {1.0F, 0.882F, 0.843F, alpha}}, {1, {1.0F, 0.882F, 0.843F, 0}}};
    state.fill = g;
    const WorldGame::ShaftMask& mask = world.shaft_masks[k];
    const dori_canvas::gfx::Rect bounds = ctx::Context::polygon(xs[k], ys, 4).bounds();
    // A shape the clip cuts is filled with other edge pixels there.
    if (kept && mask.coverage && std::abs(m.x0) < 1e6 && std::abs(m.y0) < 1e6 &&
        inside(canvas.device_clip_bounds(), bounds, m.x0, m.y0)) {
      // The gradient runs straight down: each row holds one pixel of it,
      // the same in many rows after another, and each run of them is drawn
      // through the shape in its one colour, where the coverage reaches.
      const std::vector<dori_canvas::gfx::Canvas::RowsColour> runs =
          row_runs(g, mask.y, mask.coverage.height());
      if (runs.empty()) {
        canvas.draw_through(mask.coverage, static_cast<int>(m.x0) + mask.x, static_cast<int>(m.y0) + mask.y,
                             ctx::Context::make_paint(state, state.fill, bounds));
      } else {
        canvas.draw_rows_through(mask.coverage, static_cast<int>(m.x0) + mask.x, static_cast<int>(m.y0) + mask.y,
                                 runs);
        world.shaft_runs += runs.size();
      }
    } else {
      ctx::Context::fill_polygon(canvas, state, xs[k], ys, 4);
    }
  }
}

}  // namespace dori_world::world_game::atmosphere
