// Placing a child in an area: device-pixel snapping, the bounded size of a
// child, its position by alignment and baseline, and the area a child needs
// with its margins.

#include <cmath>
#include <limits>

#include "dori/ui/text_flow.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"
#include "layout/text_measure.hpp"

namespace dori_ui::ui {

namespace {

using layout::bounded;

// A missing node counts as not resizable, so callers leave its size alone.
bool resizable_node(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  return n && node::resizable(n->kind.tag());
}

// 0 for the first position, 0.5 for the middle one, 1 for the last.
double horizontal_fraction(std::uint8_t hpos) { return hpos == layout::kCenter ? 0.5 : hpos == layout::kRight ? 1 : 0; }
double vertical_fraction(std::uint8_t vpos) {
  return vpos == layout::kMiddle ? 0.5 : vpos == layout::kBottom ? 1 : 0;
}

}  // namespace

// Rounds up to whole device pixels: at a scale of 1.5, 10.1 becomes 15.15, then 16, and returns as
// about 10.67. Nodes without snapping, values that are not finite and values from 1e15 up come
// back unchanged.
double Ui::snap_to_pixels(NodeId id, double v) const {
  const node::Node* n = node(id);
  if (!n || !n->snap_to_pixel || !std::isfinite(v) || !(v < 1e15)) return v;
  const double s = window_scale(id);
  const double p = v * s;
  // One step of floating-point precision is taken off before rounding up, so a product that lands
  // just above 15 through rounding error stays 15 and does not cost a whole extra pixel.
  const double ulp = std::nextafter(std::abs(p), std::numeric_limits<double>::infinity()) - std::abs(p);
  return std::ceil(p - ulp) / s;
}

std::pair<double, double> Ui::bounded_node_size(NodeId id, double available_width, double available_height,
                                                bool fill_width, bool fill_height) {
  // The preferred size bounded, or the available size when filling; a NaN
  // preferred size leaves the available size.
  auto dimension = [&](int axis, double available, bool fill, double other) {
    // The second argument of compute_size selects the minimum (0), preferred (1) or maximum (2)
    // size, the third the width (0) or height (1). The last is the size on the other axis, with -1
    // for none given.
    const double pref = compute_size(id, 1, axis, other);
    const double v = fill ? available : (pref < available ? pref : available);
    return bounded(compute_size(id, 0, axis, other), v, compute_size(id, 2, axis, other));
  };
  // The side the child is biased to is settled first, because the other depends on it. With 300
  // available and a preferred width of 200, the width becomes 200 within its limits, and the
  // height is then asked for at that width.
  switch (content_bias(id)) {
    case node::kBiasHorizontal: {
      const double w = dimension(0, available_width, fill_width, -1);
      return {w, dimension(1, available_height, fill_height, w)};
    }
    case node::kBiasVertical: {
      const double h = dimension(1, available_height, fill_height, -1);
      return {dimension(0, available_width, fill_width, h), h};
    }
    default: return {dimension(0, available_width, fill_width, -1), dimension(1, available_height, fill_height, -1)};
  }
}

// Sizes a resizable child within the area and then places it; other children keep their size. The
// margins are snapped first and, for baseline alignment, changed so that the height offered to the
// child fits around the baseline.
void Ui::layout_in_area(NodeId container, NodeId child, const layout::Area& area, double area_baseline,
                        const css::Insets& margins, bool fill_width, bool fill_height, std::uint8_t hpos,
                        std::uint8_t vpos) {
  if (!live(child)) return;
  css::Insets m = layout::snap_margins(*this, container, margins);
  const bool resizable = resizable_node(*this, child);
  if (vpos == layout::kBaseline) {
    if (const std::optional<double> own = baseline_offset(child)) {
      // Replaces the child's own top margin: with the area's baseline at 30 and the child's at 12,
      // the child starts at 18 and can use the height below that.
      m.top = layout::snap_spacing(*this, container, area_baseline - *own);
    } else if (resizable) {
      // Everything below the area's baseline counts as bottom margin.
      m.bottom += layout::snap_spacing(*this, container, area.height - area_baseline);
    } else {
      m.top = layout::snap_spacing(*this, container, area_baseline - bounds_in_local(child).height);
    }
  }
  if (resizable) {
    const auto [w, h] = bounded_node_size(child, area.width - m.left - m.right, area.height - m.top - m.bottom,
                                          fill_width, fill_height);
    // Snapping follows bounding and rounds up, so the final size can pass the maximum by less than
    // one device pixel.
    resize(child, snap_to_pixels(container, w), snap_to_pixels(container, h));
  }
  position_in_area(container, child, area, area_baseline, m, hpos, vpos);
}

void Ui::position_with_margins(NodeId container, NodeId child, const layout::Area& area, const css::Insets& margins,
                               std::uint8_t hpos, std::uint8_t vpos) {
  // The baseline is passed as 0, so a vpos of kBaseline would line the child up with the area's
  // top edge.
  position_in_area(container, child, area, 0, layout::snap_margins(*this, container, margins), hpos, vpos);
}

// Expects margins that are already snapped, as both callers pass them.
void Ui::position_in_area(NodeId container, NodeId child, const layout::Area& area, double area_baseline,
                          const css::Insets& m, std::uint8_t hpos, std::uint8_t vpos) {
  const Bounds b = live(child) ? bounds_in_local(child) : Bounds{};
  // The space left over is shared out by the fraction: an area 200 wide with margins 10 and 30 and
  // a child of 60 leaves 100, so a centred child starts at 10 + 50 = 60. A child too wide for the
  // area makes this negative, and right alignment then runs over the left side.
  const double x_offset = m.left + (area.width - m.left - m.right - b.width) * horizontal_fraction(hpos);
  double y_offset = 0;
  if (vpos == layout::kBaseline) {
    // Asked for afresh because the child may just have been resized: a single-line text input, for
    // one, places its text by its current height.
    const std::optional<double> own = baseline_offset(child);
    y_offset = own ? area_baseline - *own : area_baseline - b.height;
  } else {
    y_offset = m.top + (area.height - m.top - m.bottom - b.height) * vertical_fraction(vpos);
  }
  double x = area.x + x_offset;
  double y = area.y + y_offset;
  if (live(container)) {
    x = layout::snap_spacing(*this, container, x);
    y = layout::snap_spacing(*this, container, y);
  }
  relocate(child, x, y);
}

// Finds how far below the area's top the common baseline must lie so that the child reaching
// highest above it still fits. A child without a baseline stands on the line with its bottom edge,
// so its top margin and whole height count.
double Ui::area_baseline_offset(const std::vector<NodeId>& children, layout::WidthFor width_for, double area_height,
                                bool fill_height, double min_complement) {
  double b = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const NodeId c = children[i];
    const css::Insets m = layout::margins_of(*this, c);
    const double top = layout::snap_spacing(*this, c, m.top);
    const double bottom = layout::snap_spacing(*this, c, m.bottom);
    double candidate = 0;
    if (const std::optional<double> own = baseline_offset(c)) {
      candidate = top + *own;
    } else {
      // width_for takes the child's position in the list, not its id, and is asked just for
      // children whose height depends on their width.
      const double alt = content_bias(c) == node::kBiasHorizontal ? width_for(i) : -1;
      // min_complement is kept free below the baseline. An area of 100 with a complement of 20 and
      // margins of 5 and 5 leaves 70, so a filling child within its limits gives a candidate of
      // 75.
      const double available = area_height - min_complement - top - bottom;
      const double min = compute_size(c, 0, 1, alt);
      const double max = compute_size(c, 2, 1, alt);
      if (fill_height) {
        candidate = top + bounded(min, available, max);
      } else {
        const double limit = available < max ? available : max;  // a NaN available leaves the maximum
        candidate = top + bounded(min, compute_size(c, 1, 1, alt), limit);
      }
    }
    b = layout::larger(b, candidate);
  }
  return b;
}

// Distance from the node's top to its text baseline. An empty result means the node has none, and
// the callers above then use its height instead.
std::optional<double> Ui::baseline_offset(NodeId id) {
  const node::Node* n = node(id);
  if (!n) return std::nullopt;
  switch (n->kind.tag()) {
    case node::KindTag::Group: {
      // The first managed child with a baseline decides, moved by its place in the group; if none
      // has one, the group's bottom edge serves.
      for (NodeId c : managed_children(id)) {
        if (const std::optional<double> own = baseline_offset(c)) return bounds_in_parent(c).y + *own;
      }
      return bounds_in_local(id).height;
    }
    case node::KindTag::HBox: {
      // A row has a baseline just when it aligns its children by baseline, and a single child
      // without one takes it away.
      if (!n->computed->alignment || !layout::is_baseline(*n->computed->alignment)) return std::nullopt;
      // Starting at minus infinity lets a negative child baseline count, which a start at 0 would
      // hide. An empty row ends up with its top inset.
      double lowest = -std::numeric_limits<double>::infinity();
      bool any = false;
      for (NodeId c : managed_children(id)) {
        const std::optional<double> own = baseline_offset(c);
        if (!own) return std::nullopt;
        // Adds the child's margin and its own bounds instead of its position in the row, so the
        // answer does not depend on the row having placed its children.
        lowest = layout::larger(lowest, layout::margins_of(*this, c).top + bounds_in_local(c).y + *own);
        any = true;
      }
      const double top = insets(id).top;
      return any && std::isfinite(lowest) ? top + lowest : top;
    }
    case node::KindTag::Label: {
      const style::Style& s = *n->computed;
      const std::string text = label_display_text(id);
      const layout::TextMetrics t = layout::measure_text(s, text, 0, s.line_spacing);
      double offset = t.ascent;
      const std::optional<NodeId> graphic = n->kind.get<node::LabelData>()->graphic;
      if (graphic && live(*graphic) && s.content_display != css::ContentDisplay::TextOnly) {
        const double gh = compute_size(*graphic, 1, 1, -1);
        const double th = layout::measure_text(s, text, 0, 0).height;
        // A graphic on top pushes the text down by its height and the gap. One beside the text
        // matters when it is taller, as the text is centred against it: 40 against 16 moves the
        // baseline down by 12.
        if (s.content_display == css::ContentDisplay::Top) {
          offset += gh + s.graphic_text_gap;
        } else if ((s.content_display == css::ContentDisplay::Left ||
                    s.content_display == css::ContentDisplay::Right) && gh > th) {
          offset += (gh - th) * 0.5;
        }
      }
      offset += insets(id).top;
      if (!text.empty() && s.content_display != css::ContentDisplay::GraphicOnly) {
        offset += snap_to_pixels(id, s.label_padding.top);
      }
      return offset;
    }
    case node::KindTag::Text: {
      const auto& data = *n->kind.get<node::TextData>();
      const node::Node* parent = n->parent ? node(*n->parent) : nullptr;
      // Inside a text flow the flow has already placed the pieces, so the first one's baseline is
      // used, relative to the text's own top. Elsewhere the text is measured alone.
      if (data.laid_out && parent && parent->kind.tag() == node::KindTag::TextFlow) {
        const text::FlowText& flow = *data.laid_out;
        return flow.pieces.empty() ? 0 : flow.pieces.front().baseline - flow.y;
      }
      const style::Style& s = *n->computed;
      return layout::measure_text(s, data.text ? *data.text : std::string(), data.wrapping_width, s.line_spacing)
          .ascent;
    }
    case node::KindTag::ImageView:
    case node::KindTag::Shape:
    case node::KindTag::Canvas: return bounds_in_local(id).height;
    case node::KindTag::TextInput: {
      const auto& input = *n->kind.get<node::TextInputData>();
      const style::Style& s = *n->computed;
      const css::Insets in = insets(id);
      const layout::TextMetrics t = layout::measure_text(s, input.text, 0, 0);
      if (input.multiline) {
        return in.top + 1.0 + layout::content_padding(*this, id).top + t.ascent;
      }
      // Uses the current height, so the result changes when the input is resized. A height of 30
      // with insets of 4 and 4 leaves 22; text 16 high then starts 3 below the inset when centred
      // and 6 below it at the bottom.
      const double free = n->height - in.top - in.bottom;
      double offset = (free - t.height) * 0.5;
      if (s.alignment && layout::vpos(*s.alignment) == layout::kBottom) offset = free - t.height;
      if (s.alignment && layout::vpos(*s.alignment) == layout::kTop) offset = 0;
      // Text taller than the free space starts at the inset instead of above it.
      return in.top + (offset > 0 ? offset : 0) + t.ascent;
    }
    default: return std::nullopt;
  }
}

// ---- Child areas -----------------------------------------------------------

namespace {

// The width a horizontally biased child is measured at for its height: the
// content width offered, bounded and snapped.
double width_for_height(Ui& ui, NodeId container, NodeId child, const css::Insets& m, double width, bool minimum) {
  // -1 tells compute_size that no width is given, for children whose height does not depend on
  // one.
  if (!resizable_node(ui, child) || ui.content_bias(child) != node::kBiasHorizontal) return -1;
  const double max = ui.compute_size(child, 2, 0, -1);
  // For a minimum height with no width offered, the child is measured at its widest, where wrapped
  // content needs the fewest lines.
  if (minimum && width == -1) return ui.snap_to_pixels(container, max);
  // A width of 200 with margins of 10 and 10 offers 180; a child with a maximum of 150 is measured
  // at 150.
  const double offered = width != -1 ? width - m.left - m.right : ui.compute_size(child, 1, 0, -1);
  return ui.snap_to_pixels(container, bounded(ui.compute_size(child, 0, 0, -1), offered, max));
}

// The height a vertically biased child is measured at for its width.
double height_for_width(Ui& ui, NodeId container, NodeId child, const css::Insets& m, double height,
                        bool fill_height) {
  // Without a height there is nothing to derive a width from, so -1 is passed on even for a
  // vertically biased child.
  if (height == -1 || !resizable_node(ui, child) || ui.content_bias(child) != node::kBiasVertical) return -1;
  const double content = height - m.top - m.bottom;
  const double min = ui.compute_size(child, 0, 1, -1);
  const double max = ui.compute_size(child, 2, 1, -1);
  // A filling child is measured at the whole content height, others at their preferred height up
  // to it: with 80 on offer and 50 preferred, at 80 or at 50.
  if (fill_height) return ui.snap_to_pixels(container, bounded(min, content, max));
  const double limit = content < max ? content : max;  // a NaN content height leaves the maximum
  return ui.snap_to_pixels(container, bounded(min, ui.compute_size(child, 1, 1, -1), limit));
}

}  // namespace

double Ui::child_min_area_width(NodeId container, NodeId child, const css::Insets& margins, double height,
                                bool fill_height) {
  const css::Insets m = layout::snap_margins(*this, container, margins);
  const double alt = height_for_width(*this, container, child, m, height, fill_height);
  // Margins and content are snapped separately, as layout_in_area does, so the area asked for
  // matches the space the child later takes. Snapping the sum once could come out smaller.
  return m.left + snap_to_pixels(container, compute_size(child, 0, 0, alt)) + m.right;
}

double Ui::child_pref_area_width(NodeId container, NodeId child, const css::Insets& margins, double height,
                                 bool fill_height) {
  const css::Insets m = layout::snap_margins(*this, container, margins);
  const double alt = height_for_width(*this, container, child, m, height, fill_height);
  // All three sizes are asked for at the same height, so the limits belong to the preferred width
  // they bound. A child that prefers 50 but needs at least 80 asks for 80.
  const double w = bounded(compute_size(child, 0, 0, alt), compute_size(child, 1, 0, alt), compute_size(child, 2, 0, alt));
  return m.left + snap_to_pixels(container, w) + m.right;
}

double Ui::child_min_area_height(NodeId container, NodeId child, const css::Insets& margins, double width) {
  const css::Insets m = layout::snap_margins(*this, container, margins);
  // The true selects the widest measure when width is -1; child_pref_area_height passes false and
  // measures at the preferred width instead.
  const double alt = width_for_height(*this, container, child, m, width, true);
  return m.top + snap_to_pixels(container, compute_size(child, 0, 1, alt)) + m.bottom;
}

double Ui::child_pref_area_height(NodeId container, NodeId child, const css::Insets& margins, double width) {
  const css::Insets m = layout::snap_margins(*this, container, margins);
  const double alt = width_for_height(*this, container, child, m, width, false);
  // The preferred height is kept within the child's limits before snapping, all measured at the
  // width found above.
  const double h = bounded(compute_size(child, 0, 1, alt), compute_size(child, 1, 1, alt), compute_size(child, 2, 1, alt));
  return m.top + snap_to_pixels(container, h) + m.bottom;
}

}  // namespace dori_ui::ui
