#pragma once
// What a window paints again at its next repaint: a few boxes (window
// coordinates) instead of one box around every change, so that two changes
// far apart do not repaint all that lies between them. Two boxes become one
// only where one box around both costs less to paint than the two apart.

#include <cstddef>
#include <span>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"

namespace dori_ui::ui {

class Damage {
 public:
  using Rect = dori_canvas::gfx::Rect;

  // The most boxes kept: one more merges the two whose common box adds the
  // least area.
  static constexpr std::size_t kMostBoxes = 8;
  // What a box of its own costs above its area (square units): each
  // drawing that meets it is set up once more. Two boxes are merged when
  // the box around both adds no more area than this to what they cover.
  static constexpr double kBoxCost = 64.0 * 64.0;

  Damage() = default;
  explicit Damage(const Rect& box) { add(box); }

  // Adds the box (empty or not finite: nothing).
  void add(const Rect& box);
  void reset() { boxes_.clear(); }
  bool empty() const { return boxes_.empty(); }
  explicit operator bool() const { return !empty(); }
  // The boxes, none of them inside another.
  std::span<const Rect> boxes() const { return boxes_; }
  // The box around all of them; empty at the origin for none.
  Rect bounds() const;

 private:
  // Takes the box into the list, merging it with those it is cheap to
  // merge with.
  void take(Rect box);
  std::vector<Rect> boxes_;
};

// The area of a box; 0 for an empty one.
double area(const dori_canvas::gfx::Rect& box);

}  // namespace dori_ui::ui
