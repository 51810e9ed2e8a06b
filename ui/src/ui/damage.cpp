/*
 * Keeps a short list of boxes that together cover each finite, non-empty box added, trading
 * exactness for fewer boxes. A new box first goes through a merging step that swallows listed
 * boxes cheap to join with it. If the list then passes its limit, the pair whose joint box adds
 * least extra area is fused and sent through the same step, so the list may cover more than was
 * added but not less.
 */
#include "dori/ui/ui/damage.hpp"

#include <algorithm>
#include <limits>

namespace dori_ui::ui {

namespace {

using Rect = dori_canvas::gfx::Rect;

Rect around(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool holds(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// What the box around both adds to the area the two cover.
double merge_waste(const Rect& a, const Rect& b) {
  // Two 10 by 10 boxes side by side waste 0 (200 - 200); touching only at a corner they waste 200
  // (400 - 200).
  const Rect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
  return area(around(a, b)) - (area(a) + area(b) - area(common));
}

}  // namespace

double area(const Rect& box) { return box.empty() ? 0.0 : box.width() * box.height(); }

void Damage::add(const Rect& box) {
  if (!box.finite() || box.empty()) return;
  take(box.sorted());
  if (boxes_.size() <= kMostBoxes) return;
  // One too many: the pair that wastes least becomes one box.
  std::size_t first = 0, second = 1;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes_.size(); ++j) {
      const double waste = merge_waste(boxes_[i], boxes_[j]);
      if (waste < least) {
        least = waste;
        first = i;
        second = j;
      }
    }
  }
  const Rect merged = around(boxes_[first], boxes_[second]);
  // The later index goes first, so that the earlier one still points at its box. With two taken
  // out and at most one put back, the list is within its limit again.
  boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(second));
  boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(first));
  take(merged);
}

void Damage::take(Rect box) {
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
      // On a later round the grown box may lie inside a listed one; the boxes it absorbed are
      // already erased and stay covered by that one.
      if (holds(*it, box)) return;
      if (holds(box, *it) || merge_waste(box, *it) <= kBoxCost) {
        box = around(box, *it);
        boxes_.erase(it);
        // The grown box may now be cheap to merge with one seen before.
        grew = true;
        break;
      }
    }
  }
  boxes_.push_back(box);
}

Rect Damage::bounds() const {
  if (boxes_.empty()) return {};
  Rect all = boxes_.front();
  for (const Rect& b : boxes_) all = around(all, b);
  return all;
}

}  // namespace dori_ui::ui
