#include "ui/covers.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"

namespace dori_ui::ui {

namespace {

using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Rect;
using node::NodeId;

// Kept clear of a cover's edges, in device pixels: the frost's picture is
// drawn with linear sampling, so its outer pixels may mix with what lies
// beyond its source box.
constexpr double kEdgeMargin = 2;

Rect meet(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The whole device pixels inside a box.
Rect pixels_inside(const Rect& r) {
  return {std::ceil(r.left), std::ceil(r.top), std::floor(r.right), std::floor(r.bottom)};
}

bool axis_aligned(const Matrix& m) { return m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0; }

// A clip node's box in the clipped node's units when it clips to a plain
// rectangle; none for any other outline.
std::optional<Rect> rect_clip(const Ui& ui, NodeId clip) {
  const node::Node& c = *ui.node(clip);
  const Matrix m = ui.local_transform(clip);
  if (!axis_aligned(m)) return std::nullopt;
  if (const auto* shape = c.kind.get<node::Shape>()) {
    const auto* r = std::get_if<node::Rectangle>(&shape->geometry);
    if (!r || r->arc_width > 0 || r->arc_height > 0) return std::nullopt;
    return m.map_rect(Rect::xywh(r->x, r->y, r->width, r->height).sorted());
  }
  if (c.computed->backgrounds.empty()) return m.map_rect(Rect{0, 0, c.width, c.height});
  const dori_canvas::gfx::RRect rr =
      paint::fill_rrect(c.computed->backgrounds.front(), c.width, c.height, c.computed->font_size);
  if (!rr.is_rect()) return std::nullopt;
  return m.map_rect(rr.rect().sorted());
}

// Whether every pixel of the picture's box (widened by one for linear
// sampling) lies inside the picture and is opaque.
bool opaque_within(const dori_canvas::gfx::Image& raster, const GlassRect& r) {
  const double left = std::floor(r.x) - 1, top = std::floor(r.y) - 1;
  const double right = std::ceil(r.x + r.width) + 1, bottom = std::ceil(r.y + r.height) + 1;
  if (!(left >= 0 && top >= 0 && right <= raster.width() && bottom <= raster.height())) return false;
  const std::uint32_t* pixels = raster.pixels();
  const auto words = static_cast<std::size_t>(raster.stride()) / sizeof(std::uint32_t);
  for (auto y = static_cast<std::size_t>(top); y < static_cast<std::size_t>(bottom); ++y) {
    const std::uint32_t* row = pixels + y * words;
    for (auto x = static_cast<std::size_t>(left); x < static_cast<std::size_t>(right); ++x) {
      if ((row[x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

}  // namespace

CoverFinder::CoverFinder(const Ui& ui, const Window& window)
    : ui_(ui),
      scale_(window.scale),
      window_box_{0, 0, std::ceil(window.width * window.scale), std::ceil(window.height * window.scale)} {}

std::optional<Rect> CoverFinder::enter(NodeId id, Rect clip) const {
  const node::Node* n = ui_.node(id);
  if (!n || !n->visible || !n->computed || n->computed->visibility_hidden) return std::nullopt;
  // Below a see-through node, an effect or a warp, what it draws mixes
  // with what lies under it.
  if (!(n->computed->opacity.value_or(n->opacity) >= 1) || n->computed->effect) return std::nullopt;
  if (n->clip && ui_.live(*n->clip)) {
    const std::optional<Rect> shape = rect_clip(ui_, *n->clip);
    const Matrix m = ui_.local_to_window(id);
    if (!shape || !axis_aligned(m)) return std::nullopt;
    const Rect box = m.map_rect(*shape);
    clip = meet(clip, pixels_inside(Rect{box.left * scale_, box.top * scale_, box.right * scale_, box.bottom * scale_}));
    if (clip.empty()) return std::nullopt;
  }
  return clip;
}

void CoverFinder::walk(NodeId id, const Rect& clip) { walk_below(id, clip, true); }

void CoverFinder::walk_below(NodeId id, const Rect& clip, bool in_paint_order) {
  const GlassSource& glass = ui_.glass();
  if (glass.root && id == *glass.root) {
    // The backdrop holds no frost.
    passed_glass_root(in_paint_order);
    return;
  }
  const std::optional<Rect> inner = enter(id, clip);
  if (!inner) return;
  const node::Node& n = *ui_.node(id);
  if (const auto* data = n.kind.get<node::GlassData>()) {
    add_frost(id, n, *data, *inner);
    return;
  }
  for (const NodeId child : n.children) walk_below(child, *inner, false);
}

void CoverFinder::passed_glass_root(bool in_paint_order) {
  // Met where children are not taken in the order they paint in, or
  // twice: which covers lie over it is not known.
  if (!in_paint_order || glass_root_met_) glass_root_unsure_ = true;
  glass_root_met_ = true;
  after_glass_root_ = covers_.size();
}

std::span<const Rect> CoverFinder::over_glass_root() const {
  if (!glass_root_met_ || glass_root_unsure_) return {};
  return std::span(covers_).subspan(after_glass_root_);
}

// What a frost draws opaque: its rounded box less the corners, kept clear
// of the edges, inside the clip.
void CoverFinder::add_frost(NodeId id, const node::Node& n, const node::GlassData& data, const Rect& clip) {
  const GlassSource& glass = ui_.glass();
  if (!glass.root || !ui_.live(*glass.root) || !glass.image || glass.image->frames().empty()) return;
  if (!(n.width > 0) || !(n.height > 0)) return;
  // One that mixes in the glass a switch leaves changes with time.
  if (glass.previous && data.created <= glass.previous->switched_at) return;
  const Matrix m = ui_.local_to_window(id);
  if (!axis_aligned(m)) return;
  const Bounds at = ui_.bounds_in_window(id);
  const Bounds root = ui_.bounds_in_window(*glass.root);
  const GlassRect source = glass_rect(glass.transform, at.x - root.x, at.y - root.y, n.width, n.height);
  if (!opaque_within(glass.image->frames().front().image, source)) return;
  const Rect box = m.map_rect(Rect{0, 0, n.width, n.height});
  const Rect device{box.left * scale_, box.top * scale_, box.right * scale_, box.bottom * scale_};
  const double rx = data.value * m.xx * scale_, ry = data.value * m.yy * scale_;
  const auto inside = [&](const Rect& part) {
    return meet(pixels_inside(part.outset(-kEdgeMargin, -kEdgeMargin)), clip);
  };
  // The full width between the corners, then what the full height adds
  // above and below it.
  const Rect across = inside(Rect{device.left, device.top + ry, device.right, device.bottom - ry});
  const Rect down = inside(Rect{device.left + rx, device.top, device.right - rx, device.bottom});
  if (!across.empty()) covers_.push_back(across);
  if (down.empty()) return;
  for (const Rect& part : uncovered(down, std::span(&across, across.empty() ? 0 : 1))) covers_.push_back(part);
}

namespace {
thread_local std::span<const Rect> painting_covers;
thread_local const dori_canvas::gfx::Canvas* painting_on = nullptr;
}  // namespace

CoversOverGlassRoot::CoversOverGlassRoot(std::span<const Rect> covers, const dori_canvas::gfx::Canvas& canvas)
    : covers_before_(std::exchange(painting_covers, covers)), canvas_before_(std::exchange(painting_on, &canvas)) {}

CoversOverGlassRoot::~CoversOverGlassRoot() {
  painting_covers = covers_before_;
  painting_on = canvas_before_;
}

std::span<const Rect> CoversOverGlassRoot::on(const dori_canvas::gfx::Canvas& canvas) {
  return painting_on == &canvas ? painting_covers : std::span<const Rect>{};
}

std::vector<Rect> uncovered(const Rect& box, std::span<const Rect> covers) {
  std::vector<Rect> meeting;
  for (const Rect& c : covers) {
    const Rect common = meet(c, box);
    if (!common.empty()) meeting.push_back(common);
  }
  if (meeting.empty()) return {box};
  // The rows: every top and bottom of a cover cuts the box.
  std::vector<double> cuts{box.top, box.bottom};
  for (const Rect& c : meeting) {
    cuts.push_back(c.top);
    cuts.push_back(c.bottom);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<Rect> out;
  std::vector<Rect> open;  // the last row's spans, growing down while the next row holds the same
  std::vector<std::pair<double, double>> covered, spans;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double top = cuts[i], bottom = cuts[i + 1];
    covered.clear();
    for (const Rect& c : meeting) {
      if (c.top <= top && c.bottom >= bottom) covered.emplace_back(c.left, c.right);
    }
    std::sort(covered.begin(), covered.end());
    spans.clear();
    double x = box.left;
    for (const auto& [left, right] : covered) {
      if (left > x) spans.emplace_back(x, left);
      x = std::max(x, right);
    }
    if (x < box.right) spans.emplace_back(x, box.right);
    const bool same = spans.size() == open.size() &&
                      std::equal(spans.begin(), spans.end(), open.begin(), [](const auto& s, const Rect& r) {
                        return s.first == r.left && s.second == r.right;
                      });
    if (same) {
      for (Rect& r : open) r.bottom = bottom;
      continue;
    }
    out.insert(out.end(), open.begin(), open.end());
    open.clear();
    for (const auto& [left, right] : spans) open.push_back(Rect{left, top, right, bottom});
  }
  out.insert(out.end(), open.begin(), open.end());
  return out;
}

}  // namespace dori_ui::ui
