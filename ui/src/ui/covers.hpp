#pragma once
// Where a window's opaque frosted panels hide all that is painted before
// them: what a repaint draws under such a panel (the backdrop's kept pixels,
// its fading picture) need not be drawn there, since the panel paints every
// one of those pixels over it.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"

namespace dori_canvas::gfx {
class Canvas;
}  // namespace dori_canvas::gfx
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::node {
struct Node;
struct GlassData;
}  // namespace dori_ui::node

namespace dori_ui::ui {

class Ui;
struct Window;

// Finds the covers among nodes taken in the order a paint draws them: the
// boxes (whole device pixels) inside which a frosted panel paints every
// pixel opaque. A panel counts when it is shown whole, at full opacity, with
// no effect, warp or turn above it (rectangular clips narrow it), and its
// frost does not change with time; its rounded corners and a margin along
// its edges are left out.
class CoverFinder {
 public:
  CoverFinder(const Ui& ui, const Window& window);

  const dori_canvas::gfx::Rect& window_box() const { return window_box_; }
  // The clip below a node painted on the way to others (its own drawing
  // not counted): none when nothing below it can cover.
  std::optional<dori_canvas::gfx::Rect> enter(node::NodeId id, dori_canvas::gfx::Rect clip) const;
  // A node and all below it, painted after what was walked before.
  void walk(node::NodeId id, const dori_canvas::gfx::Rect& clip);
  // The glass root (the backdrop) painted here, after what was walked.
  void passed_glass_root(bool in_paint_order = true);

  std::span<const dori_canvas::gfx::Rect> covers() const { return covers_; }
  // The covers painted after the glass root; none when it was not met in
  // paint order.
  std::span<const dori_canvas::gfx::Rect> over_glass_root() const;

 private:
  void walk_below(node::NodeId id, const dori_canvas::gfx::Rect& clip, bool in_paint_order);
  void add_frost(node::NodeId id, const node::Node& n, const node::GlassData& data,
                 const dori_canvas::gfx::Rect& clip);

  const Ui& ui_;
  double scale_ = 1;
  dori_canvas::gfx::Rect window_box_;
  std::vector<dori_canvas::gfx::Rect> covers_;
  bool glass_root_met_ = false;
  bool glass_root_unsure_ = false;
  std::size_t after_glass_root_ = 0;
};

// While alive, the covers painted over the glass root in the repaint under
// way on `canvas`: a faded picture inside the glass root drawn on that
// canvas (not on a picture being made, whose pixels lie elsewhere) skips
// what they hide.
class CoversOverGlassRoot {
 public:
  CoversOverGlassRoot(std::span<const dori_canvas::gfx::Rect> covers, const dori_canvas::gfx::Canvas& canvas);
  ~CoversOverGlassRoot();
  CoversOverGlassRoot(const CoversOverGlassRoot&) = delete;
  CoversOverGlassRoot& operator=(const CoversOverGlassRoot&) = delete;
  static std::span<const dori_canvas::gfx::Rect> on(const dori_canvas::gfx::Canvas& canvas);

 private:
  std::span<const dori_canvas::gfx::Rect> covers_before_;
  const dori_canvas::gfx::Canvas* canvas_before_ = nullptr;
};

// The box less every cover, as boxes that do not overlap: rows of spans, a
// row joined to the one above where both hold the same spans.
std::vector<dori_canvas::gfx::Rect> uncovered(const dori_canvas::gfx::Rect& box,
                                              std::span<const dori_canvas::gfx::Rect> covers);

}  // namespace dori_ui::ui
