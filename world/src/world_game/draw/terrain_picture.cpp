// The terrain kept as one picture between frames: the cells round the view
// drawn once into it, put down whole each frame, with the cells that move
// drawn live over it in the sweep's order.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/world/items/icons.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {

namespace ctx = dori_canvas::context;
using dori_canvas::gfx::Rect;

// How the picture holds a cell (named outside the file's own namespace, as
// the picture that holds a list of them is).
enum class TerrainHeld : std::uint8_t {
  Empty,   // nothing drawn: its square of the picture is clear
  Kept,    // drawn into it; what lies behind may show through
  Opaque,  // drawn into it and every pixel of its square opaque
  Live,    // drawn each frame after it, and what lies behind may show
  Walled,  // drawn each frame after it over its opaque back wall
};

namespace {

using Held = TerrainHeld;

// Cells kept round the view beyond its own, so that the camera moves a
// while before the picture is moved.
constexpr std::int32_t kSpareColumns = 4;
constexpr std::int32_t kSpareRows = 3;

constexpr std::uint32_t kFragment = 15;
constexpr std::uint32_t kMolten = 21;
constexpr std::uint32_t kRuneBlock = 25;
constexpr std::uint32_t kLitRuneBlock = 26;
constexpr std::uint32_t kCrumblingStone = 29;
constexpr std::uint32_t kBrazier = 45;
constexpr std::uint32_t kPressurePlate = 47;
constexpr std::uint32_t kLiquidWater = 52;

// Blocks whose drawing moves or reads more than the cell's neighbourhood.
bool moving_block(std::uint32_t f) {
  return f == kFragment || f == kMolten || f == kLiquidWater || f == kCrumblingStone || f == kBrazier ||
         f == kRuneBlock || f == kLitRuneBlock || f == kPressurePlate;
}

std::int32_t columns_of(const Range& r) { return r.x1 - r.x0 + 1; }
std::int32_t rows_of(const Range& r) { return r.y1 - r.y0 + 1; }

Range widened(const Range& r, std::int32_t dx, std::int32_t dy) { return {r.x0 - dx, r.x1 + dx, r.y0 - dy, r.y1 + dy}; }

bool inside(const Range& outer, const Range& inner) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

bool contains(const Range& r, std::int32_t x, std::int32_t y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

}  // namespace

struct TerrainPicture {
  std::pair<std::uint8_t, std::uint8_t> level;
  const Area* area = nullptr;
  double tile = 0;
  Range cells;                        // the cells it holds
  std::pair<double, double> at;       // where its top-left corner goes in the frame that asked last
  std::vector<std::uint32_t> blocks;  // the blocks of `cells` widened by one, column-major
  std::vector<Held> held;             // how each cell of `cells` is held, column-major
  std::unique_ptr<ctx::Context> picture;
  // Whether a tile picture is opaque in every pixel, with the picture kept
  // so that its address is not taken by another.
  std::map<const dori_canvas::image::Image*, std::pair<items::Icon, bool>> opaque;

  Range around() const { return widened(cells, 1, 1); }
  std::uint32_t& block(std::int32_t x, std::int32_t y) {
    const Range a = around();
    return blocks[static_cast<std::size_t>(x - a.x0) * static_cast<std::size_t>(rows_of(a)) +
                  static_cast<std::size_t>(y - a.y0)];
  }
  Held& hold(std::int32_t x, std::int32_t y) {
    return held[static_cast<std::size_t>(x - cells.x0) * static_cast<std::size_t>(rows_of(cells)) +
                static_cast<std::size_t>(y - cells.y0)];
  }
  Held hold(std::int32_t x, std::int32_t y) const {
    return held[static_cast<std::size_t>(x - cells.x0) * static_cast<std::size_t>(rows_of(cells)) +
                static_cast<std::size_t>(y - cells.y0)];
  }
};

namespace {

bool opaque_icon(TerrainPicture& p, const items::Icon& icon) {
  if (!icon) return false;
  auto it = p.opaque.find(icon.get());
  if (it == p.opaque.end()) {
    const auto pixels = icon->pixels();
    const bool all = std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t px) { return (px >> 24) == 0xFF; });
    it = p.opaque.emplace(icon.get(), std::make_pair(icon, all)).first;
  }
  return it->second.second;
}

// Whether a cell drawn earlier in the sweep reaches into (x, y): a bobbing
// fragment above, a shaking stone to the left, a rune's glow above or to
// the left.
bool reached_over(TerrainPicture& p, std::int32_t x, std::int32_t y) {
  if (p.block(x, y - 1) == kFragment || p.block(x - 1, y) == kCrumblingStone) return true;
  const auto rune = [&](std::int32_t cx, std::int32_t cy) {
    const std::uint32_t f = p.block(cx, cy);
    return f == kLitRuneBlock || f == kRuneBlock;
  };
  return rune(x, y - 1) || rune(x - 1, y - 1) || rune(x - 1, y) || (contains(p.around(), x - 1, y + 1) && rune(x - 1, y + 1));
}

bool solid_block(std::uint32_t f) { return items::item(f).solid; }

// How the picture can hold cell (x, y). Drawn over an opaque back wall, or
// as one drawing over what lies behind, it comes out the same; a solid
// block gets its edge shades over its picture, which must then be opaque.
// The shades a wall gets beside solid blocks are gradients whose steps
// fall differently at another place: those cells are drawn where they
// show.
Held hold_of(TerrainPicture& p, const Area& area, std::int32_t x, std::int32_t y) {
  const std::uint32_t f = p.block(x, y);
  const bool solid = solid_block(f);
  const bool walled = !solid && area.wall_at(x, y) != 0;
  const bool shaded = walled && (solid_block(p.block(x, y - 1)) || solid_block(p.block(x - 1, y)) ||
                                 solid_block(p.block(x + 1, y)));
  if (moving_block(f) || reached_over(p, x, y) || shaded) return walled ? Held::Walled : Held::Live;
  if (walled) return Held::Opaque;
  if (f == kGate || (f == 0 && area.decor_at(x, y) < 0)) return Held::Empty;
  if (f == 0 || !solid) return Held::Kept;
  return opaque_icon(p, items::tile_icon(static_cast<std::int32_t>(f), x, y)) ? Held::Opaque : Held::Live;
}

bool drawn_afresh(Held h) { return h == Held::Live || h == Held::Walled; }

// Cell (x, y) drawn afresh into its square of the picture.
void redraw(WorldGame& world, TerrainPicture& p, const State& state, const Area& area, std::int32_t x, std::int32_t y) {
  const double t = p.tile;
  const double px = (x - p.cells.x0) * t;
  const double py = (y - p.cells.y0) * t;
  ctx::Canvas& into = *p.picture->canvas();
  ctx::Context::clear_rect(into, px, py, t, t);
  p.hold(x, y) = hold_of(p, area, x, y);
  if (drawn_afresh(p.hold(x, y))) return;
  State drawing = state;
  draw_cell(world, into, drawing, area, x, y, px, py, 0);
}

// A picture of the cells round `range`, taking what the old one held of
// them.
void move_picture(WorldGame& world, TerrainPicture& p, const State& state, const Area& area, const Range& range) {
  Range cells = widened(range, kSpareColumns, kSpareRows);
  cells.y0 = std::max(cells.y0, 0);
  cells.y1 = std::min(cells.y1, area.height() - 1);
  TerrainPicture next;
  next.level = p.level;
  next.area = p.area;
  next.tile = p.tile;
  next.cells = cells;
  next.opaque = std::move(p.opaque);
  const Range a = next.around();
  next.blocks.resize(static_cast<std::size_t>(columns_of(a)) * static_cast<std::size_t>(rows_of(a)));
  for (std::int32_t x = a.x0; x <= a.x1; ++x) {
    for (std::int32_t y = a.y0; y <= a.y1; ++y) next.block(x, y) = area.block_at(x, y);
  }
  next.held.resize(static_cast<std::size_t>(columns_of(cells)) * static_cast<std::size_t>(rows_of(cells)));
  next.picture = std::make_unique<ctx::Context>(columns_of(cells) * next.tile, rows_of(cells) * next.tile);
  if (!next.picture->canvas()) {
    p = TerrainPicture{};
    return;
  }
  // What the old picture holds of the new cells is copied (over nothing: the
  // same pixels) where their blocks and those round them are the same.
  const bool copied = p.picture && p.picture->canvas();
  if (copied) {
    p.picture->draw_onto(*next.picture->canvas(), (p.cells.x0 - cells.x0) * next.tile, (p.cells.y0 - cells.y0) * next.tile);
  }
  for (std::int32_t x = cells.x0; x <= cells.x1; ++x) {
    for (std::int32_t y = cells.y0; y <= cells.y1; ++y) {
      bool same = copied && contains(p.cells, x, y);
      for (std::int32_t dx = -1; same && dx <= 1; ++dx) {
        for (std::int32_t dy = -1; same && dy <= 1; ++dy) {
          same = contains(p.around(), x + dx, y + dy) && contains(a, x + dx, y + dy) &&
                 p.block(x + dx, y + dy) == next.block(x + dx, y + dy);
        }
      }
      if (same) {
        next.hold(x, y) = p.hold(x, y);
      } else {
        redraw(world, next, state, area, x, y);
      }
    }
  }
  p = std::move(next);
}

// The blocks round the visible cells read again; the cells whose
// neighbourhood changed are drawn afresh.
void refresh(WorldGame& world, TerrainPicture& p, const State& state, const Area& area, const Range& range) {
  const Range look = widened(range, 1, 1);
  std::vector<std::pair<std::int32_t, std::int32_t>> changed;
  for (std::int32_t x = look.x0; x <= look.x1; ++x) {
    for (std::int32_t y = std::max(look.y0, p.around().y0); y <= std::min(look.y1, p.around().y1); ++y) {
      const std::uint32_t f = area.block_at(x, y);
      if (f == p.block(x, y)) continue;
      p.block(x, y) = f;
      changed.emplace_back(x, y);
    }
  }
  if (changed.empty()) return;
  std::vector<std::pair<std::int32_t, std::int32_t>> again;
  for (const auto& [x, y] : changed) {
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      for (std::int32_t dy = -1; dy <= 1; ++dy) {
        if (contains(p.cells, x + dx, y + dy)) again.emplace_back(x + dx, y + dy);
      }
    }
  }
  std::sort(again.begin(), again.end());
  again.erase(std::unique(again.begin(), again.end()), again.end());
  for (const auto& [x, y] : again) redraw(world, p, state, area, x, y);
}

// Whether the sweep's cells lie a tile apart, as one picture's do: with
// the camera on a half pixel, rounding can set two neighbours a pixel
// further apart or closer.
bool evenly_placed(const WorldGame& world, const Range& range) {
  const double t = world.tile_px;
  const auto [sx, sy] = screen_point(world, range.x0, range.y0);
  for (std::int32_t x = range.x0; x <= range.x1; ++x) {
    if (screen_point(world, x, range.y0).first != sx + t * (x - range.x0)) return false;
  }
  for (std::int32_t y = range.y0; y <= range.y1; ++y) {
    if (screen_point(world, range.x0, y).second != sy + t * (y - range.y0)) return false;
  }
  return true;
}

}  // namespace

const TerrainPicture* keep_terrain(WorldGame& world, const Canvas& canvas, const State& state, const Range& range) {
  const double t = world.tile_px;
  if (range.empty() || !(t >= 1) || std::floor(t) != t || !shared::reuse_pictures(canvas, state) ||
      !evenly_placed(world, range)) {
    return nullptr;
  }
  const Area& area = world.area();
  if (!world.terrain_picture) world.terrain_picture = std::make_shared<TerrainPicture>();
  TerrainPicture& p = *world.terrain_picture;
  if (p.level != world.level.key() || p.area != &area || p.tile != t) {
    p = TerrainPicture{};
    p.level = world.level.key();
    p.area = &area;
    p.tile = t;
  }
  Range needed = range;
  needed.y0 = std::max(needed.y0, 0);
  if (!p.picture || !inside(p.cells, needed)) {
    move_picture(world, p, state, area, range);
    if (!p.picture) return nullptr;
  } else {
    refresh(world, p, state, area, range);
  }
  const auto [sx, sy] = screen_point(world, range.x0, range.y0);
  p.at = {sx - t * (range.x0 - p.cells.x0), sy - t * (range.y0 - p.cells.y0)};
  return &p;
}

void draw_kept_terrain(const WorldGame&, Canvas& canvas, const TerrainPicture& kept) {
  // Put down where its cells hold something: a clear square over the
  // frame leaves it as it was. Each row's runs of such cells, whole
  // device pixels (the picture lies on them).
  const dori_canvas::gfx::Matrix& m = canvas.total_matrix();
  const double t = kept.tile;
  std::vector<Rect> boxes;
  for (std::int32_t y = kept.cells.y0; y <= kept.cells.y1; ++y) {
    const double top = m.y0 + kept.at.second + (y - kept.cells.y0) * t;
    for (std::int32_t x = kept.cells.x0; x <= kept.cells.x1;) {
      if (kept.hold(x, y) == Held::Empty) {
        ++x;
        continue;
      }
      const std::int32_t from = x;
      while (x <= kept.cells.x1 && kept.hold(x, y) != Held::Empty) ++x;
      const double left = m.x0 + kept.at.first + (from - kept.cells.x0) * t;
      boxes.push_back(Rect{left, top, left + (x - from) * t, top + t});
    }
  }
  if (boxes.empty()) return;
  const int saved = canvas.save();
  canvas.clip_boxes(boxes);
  kept.picture->draw_onto(canvas, kept.at.first, kept.at.second);
  canvas.restore_to_count(saved);
}

bool drawn_live(const TerrainPicture& kept, std::int32_t x, std::int32_t y) {
  return !contains(kept.cells, x, y) || drawn_afresh(kept.hold(x, y));
}

std::optional<Rect> behind_terrain(const WorldGame& world, const Canvas& canvas, const TerrainPicture& kept,
                                   const Range& range) {
  const dori_canvas::gfx::Matrix& m = canvas.total_matrix();
  const double t = world.tile_px;
  // The view's rows from which every column down to the foot of the view
  // shows opaque kept cells: the lowest of the columns' opaque stretches.
  double hidden_from = -m.y0;
  for (std::int32_t x = range.x0; x <= range.x1; ++x) {
    double from = world.view_h - m.y0;
    for (std::int32_t y = range.y1; y >= range.y0; --y) {
      if (!contains(kept.cells, x, y)) break;
      const Held h = kept.hold(x, y);
      if (h != Held::Opaque && h != Held::Walled) break;
      const double cell_top = screen_point(world, x, y).second;
      if (y == range.y1 && cell_top + t < world.view_h - m.y0) break;  // the area ends in the view
      from = cell_top;
    }
    hidden_from = std::max(hidden_from, from);
  }
  if (hidden_from >= world.view_h - m.y0) return std::nullopt;
  constexpr double kFar = 1e7;
  return Rect{-kFar, -kFar, kFar, hidden_from + m.y0};
}

}  // namespace dori_world::world_game::draw
