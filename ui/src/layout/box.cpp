// Regions, HBox and VBox, StackPane: their computed sizes, and the box
// areas grown or shrunk by grow priority, always before sometimes.

#include <cmath>
#include <limits>

#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"
#include "layout/steps.hpp"

namespace dori_ui::ui {

namespace {

using layout::bounded;
using layout::larger;

double total_of(const std::vector<double>& values) {
  double total = 0;
  for (double v : values) total += v;
  return total;
}

// The spacing of a box, rounded as a position.
double box_spacing(const Ui& ui, NodeId box) {
  const node::Node* n = ui.node(box);
  return n ? layout::snap_spacing(ui, box, n->computed->spacing) : 0;
}

// Spacing between n children.
double spacing_total(double spacing, std::size_t n) { return n > 0 ? static_cast<double>(n - 1) * spacing : 0; }

// v rounded toward zero to whole device pixels, a product one unit in the
// last place off a whole number counting as that number.
double toward_zero_pixels(double v, double s) {
  // At scale 2, 3.7 becomes 7.4 device pixels, then 7, and returns as 3.5; -3.7 returns as -3.5.
  // The added ulp keeps a product such as 2.9999999999999996 from dropping to 2 when it stands for
  // 3.
  const double p = v * s;
  const double ulp = std::nextafter(std::abs(p), std::numeric_limits<double>::infinity()) - std::abs(p);
  return (p > 0 ? std::floor(p + ulp) : std::ceil(p - ulp)) / s;
}

}  // namespace

// Here which is 0 for the minimum, 1 for the preferred and 2 for the maximum size, and axis is 0
// for width and 1 for height. The minimum is the insets alone; children affect just the preferred
// size.
double Ui::region_size(NodeId id, int which, int axis) {
  if (which == 2) return layout::kUnbounded;
  const css::Insets in = layout::raw_insets(*this, id);
  const double near = axis == 0 ? in.left : in.top;
  const double far = axis == 0 ? in.right : in.bottom;
  if (which == 0) return near + far;
  // Both ends start at 0, so the origin is part of the extent. A lone child at 40 with size 20
  // gives 60, not 20; adding one that starts at -10 moves low and gives 70.
  double low = 0;
  double high = 0;
  for (NodeId c : managed_children(id)) {
    const node::Node* n = node(c);
    const Bounds b = bounds_in_local(c);
    const double pos = axis == 0 ? b.x + n->layout_x : b.y + n->layout_y;
    // The child counts with the size it would be given, its preferred size held between minimum
    // and maximum, rather than its current one.
    const double size = bounded(compute_size(c, 0, axis, -1), compute_size(c, 1, axis, -1), compute_size(c, 2, axis, -1));
    low = pos < low ? pos : low;
    high = larger(high, pos + size);
  }
  return near + (high - low) + far;
}

double Ui::box_size(NodeId id, bool horizontal, bool fill, bool minimum, double other, int axis) {
  const std::vector<NodeId> managed = managed_children(id);
  const css::Insets in = insets(id);
  const double across_insets = horizontal ? in.top + in.bottom : in.left + in.right;
  // Along the box the child areas and the spacing add up; across it the largest area decides. In
  // the first case other is the outer size across the box, so its insets come off before the
  // children are measured, while -1 passes through as unknown.
  if (axis == (horizontal ? 0 : 1)) {
    const double o = other != -1 ? other - across_insets : -1;
    const std::vector<double> sizes = child_area_sizes(id, managed, horizontal, minimum, fill, o);
    const double main_insets = horizontal ? in.left + in.right : in.top + in.bottom;
    return main_insets + total_of(sizes) + spacing_total(box_spacing(*this, id), managed.size());
  }
  const css::Pos alignment = layout::alignment_of(*this, id, css::Pos::TopLeft);
  double across = 0;
  // With a content bias, a child's size across depends on its length along the box. The lengths
  // are therefore worked out first, from preferred sizes even for a minimum, and fitted to other
  // just as layout_box fits them. other goes in whole because adjust_area_sizes removes the insets
  // itself.
  if (other != -1 && content_bias(id) != node::kBiasNone) {
    std::vector<double> lengths = child_area_sizes(id, managed, horizontal, false, fill, -1);
    adjust_area_sizes(id, managed, lengths, other, -1, horizontal, fill);
    across = max_child_area_size(id, managed, horizontal, -1, &lengths, minimum, alignment);
  } else {
    across = max_child_area_size(id, managed, horizontal, -1, nullptr, minimum, alignment);
  }
  return across + across_insets;
}

double Ui::stack_pane_size(NodeId id, bool minimum, int axis, double other) {
  const std::vector<NodeId> managed = managed_children(id);
  const css::Insets in = layout::raw_insets(*this, id);
  if (axis == 0) {
    const double content_height = other != -1 ? other - in.top - in.bottom : -1;
    // The children lie on top of each other, so the widest one sets the width and no spacing is
    // added.
    double widest = 0;
    for (NodeId c : managed) {
      const css::Insets m = layout::margins_of(*this, c);
      widest = larger(widest, minimum ? child_min_area_width(id, c, m, content_height, true)
                                      : child_pref_area_width(id, c, m, content_height, true));
    }
    return in.left + widest + in.right;
  }
  const double width = minimum || other == -1 ? other : other - in.left - in.right;
  const css::Pos alignment = layout::alignment_of(*this, id, css::Pos::Center);
  // Passing true selects heights, which lets a baseline alignment combine the parts above and
  // below the baseline. The null lengths make each child be measured at the same width.
  return in.top + max_child_area_size(id, managed, true, width, nullptr, minimum, alignment) + in.bottom;
}

// The result has one entry per child in the same order; adjust_area_sizes, max_child_area_size and
// layout_box match sizes to children by index.
std::vector<double> Ui::child_area_sizes(NodeId box, const std::vector<NodeId>& children, bool horizontal,
                                         bool minimum, bool fill, double other) {
  std::vector<double> sizes;
  sizes.reserve(children.size());
  for (NodeId c : children) {
    const css::Insets m = layout::margins_of(*this, c);
    if (horizontal) {
      sizes.push_back(minimum ? child_min_area_width(box, c, m, other, fill) : child_pref_area_width(box, c, m, other, fill));
    } else {
      // In a vertical box that does not fill, children keep their own width, so their height is
      // measured at -1 instead of the box's width.
      const double width = fill ? other : -1;
      sizes.push_back(minimum ? child_min_area_height(box, c, m, width) : child_pref_area_height(box, c, m, width));
    }
  }
  return sizes;
}

// Changes sizes in place and returns the new content length, spacing included. With length 300,
// insets 10 and 10, areas 100 and 60 and spacing 10, content is 170 and extra 110; a child of
// priority 2 with no maximum takes it all and the result is 280.
double Ui::adjust_area_sizes(NodeId box, const std::vector<NodeId>& children, std::vector<double>& sizes,
                             double length, double other, bool horizontal, bool fill) {
  const css::Insets in = insets(box);
  const double content = total_of(sizes) + spacing_total(box_spacing(*this, box), children.size());
  const double main_insets = horizontal ? in.left + in.right : in.top + in.bottom;
  const double extra = length - main_insets - content;
  if (extra == 0) return content;
  // A horizontal box passes its inner height on only when it fills, while a vertical box passes
  // its inner width on whenever it is known. Otherwise ref stays -1.
  double ref = -1;
  if (fill && other != -1) {
    ref = other - (horizontal ? in.top + in.bottom : in.left + in.right);
  } else if (!horizontal && other != -1) {
    ref = other - in.left - in.right;
  }
  // What the priority 2 children cannot take is handed to those of priority 1. The order matters,
  // since the first pass may use up everything.
  double left = grow_or_shrink_areas(box, children, sizes, extra, ref, 2, horizontal, fill);
  left = grow_or_shrink_areas(box, children, sizes, left, ref, 1, horizontal, fill);
  return content + (extra - left);
}

// Returns the part of amount that could not be placed. Positive amounts grow areas toward their
// maximum, negative ones shrink them toward their minimum.
double Ui::grow_or_shrink_areas(NodeId box, const std::vector<NodeId>& children, std::vector<double>& sizes,
                                double amount, double other, std::uint8_t priority, bool horizontal, bool fill) {
  const std::size_t n = children.size();
  std::vector<double> targets(n, -1);
  std::vector<bool> adjusting(n, false);
  const int axis = horizontal ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const NodeId c = children[i];
    const css::Insets m = layout::margins_of(*this, c);
    // Shrinking ignores the priority: each child takes part and may go down to its minimum area.
    if (amount < 0) {
      adjusting[i] = true;
      targets[i] = horizontal ? child_min_area_width(box, c, m, other, fill) : child_min_area_height(box, c, m, other);
      continue;
    }
    const node::Node* child = node(c);
    if (!child || (horizontal ? child->hgrow : child->vgrow) != priority) continue;
    adjusting[i] = true;
    const double max = compute_size(c, 2, axis, -1);
    // An unbounded maximum is used as it is, without margins or snapping.
    if (max == layout::kUnbounded) {
      targets[i] = max;
      continue;
    }
    // The largest area: the maximum for the other dimension the preferred
    // area would be measured at, never below the minimum.
    const css::Insets sm = layout::snap_margins(*this, box, m);
    double alt = -1;
    const bool resizable = node::resizable(child->kind.tag());
    const std::uint8_t bias = content_bias(c);
    if (horizontal && other != -1 && resizable && bias == node::kBiasVertical) {
      const double content = other - sm.top - sm.bottom;
      const double min_h = compute_size(c, 0, 1, -1);
      const double max_h = compute_size(c, 2, 1, -1);
      const double limit = content < max_h ? content : max_h;
      alt = snap_to_pixels(box, fill ? bounded(min_h, content, max_h) : bounded(min_h, compute_size(c, 1, 1, -1), limit));
    } else if (!horizontal && resizable && bias == node::kBiasHorizontal) {
      const double min_w = compute_size(c, 0, 0, -1);
      alt = snap_to_pixels(box, other != -1 ? bounded(min_w, other - sm.left - sm.right, compute_size(c, 2, 0, -1)) : min_w);
    }
    const double along = horizontal ? sm.left + sm.right : sm.top + sm.bottom;
    // Targets are areas, so the margins are included. Taking the larger of minimum and maximum
    // lets the minimum win when the two conflict.
    targets[i] = along + snap_to_pixels(box, larger(compute_size(c, 0, axis, alt), compute_size(c, 2, axis, alt)));
  }

  const node::Node* b = node(box);
  const double s = window_scale(box);
  // With snapping, unit is one device pixel and smaller remainders are left over. Without it unit
  // is 0, and the loop ends through the checks on portion or when no child is left.
  const double unit = b && b->snap_to_pixel ? 1 / s : 0;
  auto count_adjusting = [&] {
    std::size_t k = 0;
    for (bool a : adjusting) k += a;
    return k;
  };
  // Each round shares the amount evenly among the children still adjusting. At scale 1, 5 pixels
  // over three unbounded children give 1 each; the remaining 2 then round to a portion of 0, which
  // is raised to one pixel, so the first two get one more: 2, 2 and 1.
  for (std::size_t count = count_adjusting(); std::abs(amount) >= unit && count > 0; count = count_adjusting()) {
    double portion = amount / static_cast<double>(count);
    if (unit != 0) portion = toward_zero_pixels(portion, s);
    if (portion == 0) {
      if (unit == 0) break;
      portion = std::copysign(unit, amount);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!adjusting[i]) continue;
      const double limit = targets[i] - sizes[i];
      const double change = std::abs(limit) <= std::abs(portion) ? limit : portion;
      sizes[i] += change;
      amount -= change;
      if (std::abs(amount) < unit) return amount;
      // A child that took less than its portion has reached its target and drops out. With size
      // 90, target 100 and portion 20 it takes 10, and the other 10 stay in amount for the next
      // round.
      if (std::abs(change) < std::abs(portion)) adjusting[i] = false;
    }
    // Unsnapped portions can keep getting smaller without reaching exactly 0, so tiny ones end the
    // loop.
    if (unit == 0 && std::abs(portion) < 1e-9) break;
  }
  return amount;
}

double Ui::max_child_area_size(NodeId box, const std::vector<NodeId>& children, bool across_is_height, double other,
                               const std::vector<double>* lengths, bool minimum, css::Pos alignment) {
  // If lengths is given it needs an entry for each child, in the same order; otherwise each child
  // is measured at other.
  auto length = [&](std::size_t i) { return lengths ? (*lengths)[i] : other; };
  // Aligned baselines can need more room than the tallest child. Without margins, heights 30 and
  // 40 with baselines at 20 and 12 give 20 above and 28 below, 48 in all. A child without a
  // baseline counts wholly as above.
  if (across_is_height && layout::is_baseline(alignment)) {
    double above = 0;
    double below = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const NodeId c = children[i];
      const css::Insets m = layout::margins_of(*this, c);
      const double h = snap_to_pixels(box, compute_size(c, minimum ? 0 : 1, 1, length(i)));
      if (const std::optional<double> b = baseline_offset(c)) {
        above = larger(above, m.top + *b);
        below = larger(below, m.bottom + h - *b);
      } else {
        above = larger(above, m.top + h);
      }
    }
    return above + below;
  }
  double largest = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const NodeId c = children[i];
    const css::Insets m = layout::margins_of(*this, c);
    double v = 0;
    if (across_is_height) {
      v = minimum ? child_min_area_height(box, c, m, length(i)) : child_pref_area_height(box, c, m, length(i));
    } else {
      v = minimum ? child_min_area_width(box, c, m, length(i), false) : child_pref_area_width(box, c, m, length(i), false);
    }
    largest = larger(largest, v);
  }
  return largest;
}

void Ui::layout_box(NodeId id, bool horizontal, bool fill) {
  const node::Node* n = node(id);
  if (!n) return;
  const std::vector<NodeId> managed = managed_children(id);
  const css::Insets in = insets(id);
  const css::Pos alignment = layout::alignment_of(*this, id, css::Pos::TopLeft);
  const double spacing = box_spacing(*this, id);
  const double w = n->width;
  const double h = n->height;
  const double cw = w - in.left - in.right;
  const double ch = h - in.top - in.bottom;
  const std::uint8_t hp = layout::hpos(alignment);
  const std::uint8_t vp = layout::vpos(alignment);

  if (horizontal) {
    std::vector<double> sizes = child_area_sizes(id, managed, true, false, fill, h == -1 ? -1 : ch);
    // The sizes must be final before the baseline is computed, because WidthFor reads them through
    // a pointer. The returned content includes spacing, so cw - content is the free room left for
    // the alignment.
    const double content = adjust_area_sizes(id, managed, sizes, w, h, true, fill);
    const double x_offset = layout::horizontal_offset(alignment, cw - content);
    double baseline = -1;
    if (layout::is_baseline(alignment)) {
      double complement = 0;
      for (NodeId c : managed) {
        const std::optional<double> own = baseline_offset(c);
        if (!own) continue;
        const node::Node* child = node(c);
        // The complement is the greatest depth needed below a baseline. A resizable child is taken
        // at its minimum height, another one at the height of its bounds.
        const double height = node::resizable(child->kind.tag()) ? compute_size(c, 0, 1, -1) : bounds_in_local(c).height;
        complement = larger(complement, height - *own);
      }
      baseline = area_baseline_offset(managed, layout::WidthFor{&sizes}, ch, fill, complement);
    }
    double x = in.left + x_offset;
    for (std::size_t i = 0; i < managed.size(); ++i) {
      // The whole area width is offered for filling, while the height follows fill; the vertical
      // branch below swaps the two.
      layout_in_area(id, managed[i], {x, in.top, sizes[i], ch}, baseline, layout::margins_of(*this, managed[i]), true,
                     fill, hp, vp);
      // The step is the area's size, not the child's, so a child that stays narrower than its area
      // does not pull the next one closer.
      x += sizes[i] + spacing;
    }
    return;
  }
  std::vector<double> sizes = child_area_sizes(id, managed, false, false, fill, w == -1 ? -1 : cw);
  const double content = adjust_area_sizes(id, managed, sizes, h, w, false, fill);
  double y = in.top + layout::vertical_offset(alignment, ch - content);
  for (std::size_t i = 0; i < managed.size(); ++i) {
    layout_in_area(id, managed[i], {in.left, y, cw, sizes[i]}, -1, layout::margins_of(*this, managed[i]), fill, true,
                   hp, vp);
    y += sizes[i] + spacing;
  }
}

}  // namespace dori_ui::ui

namespace dori_ui::layout {

void layout_stack_pane(ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  const std::vector<node::NodeId> managed = ui.managed_children(id);
  const css::Pos alignment = alignment_of(ui, id, css::Pos::Center);
  const css::Insets in = raw_insets(ui, id);
  const Area area{in.left, in.top, n->width - in.left - in.right, n->height - in.top - in.bottom};
  const double width = n->width;
  // A baseline is computed just when the pane's own alignment asks for one, and it is then shared
  // by the children in the loop. With null sizes, WidthFor carries the single pane width instead
  // of one width per child.
  const double baseline =
      is_baseline(alignment) ? ui.area_baseline_offset(managed, WidthFor{nullptr, width}, area.height, true, 0) : 0;
  for (node::NodeId c : managed) {
    const std::uint8_t own = ui.node(c)->own_alignment;
    // A child's own alignment replaces the pane's for that child alone; the area stays the same,
    // so children may overlap.
    const css::Pos pos = own != css::kUnset ? static_cast<css::Pos>(own) : alignment;
    ui.layout_in_area(id, c, area, baseline, margins_of(ui, c), true, true, hpos(pos), vpos(pos));
  }
}

}  // namespace dori_ui::layout
