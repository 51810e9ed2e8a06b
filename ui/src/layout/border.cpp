// BorderPane: top and bottom across the whole width, left and right in the
// band between them, the center in what is left; and its computed sizes.

#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"
#include "layout/steps.hpp"

namespace dori_ui::layout {

namespace {

// The slots of border_regions.
enum BorderSlot : std::size_t { kTopSlot = 0, kLeftSlot = 1, kCenterSlot = 2, kRightSlot = 3, kBottomSlot = 4 };

}  // namespace

}  // namespace dori_ui::layout

namespace dori_ui::ui {

// The array is indexed by BorderSlot, so the order of slots must match that enum. An id that is
// not a border pane gives five empty entries, and a region that is unset, not found or unmanaged
// stays empty, so a filled entry names a node that exists.
std::array<std::optional<NodeId>, 5> Ui::border_regions(NodeId pane) const {
  std::array<std::optional<NodeId>, 5> out;
  const node::Node* n = node(pane);
  const auto* data = n ? n->kind.get<node::BorderPaneData>() : nullptr;
  if (!data) return out;
  const std::optional<NodeId> slots[] = {data->top, data->left, data->center, data->right, data->bottom};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const node::Node* r = slots[i] ? node(*slots[i]) : nullptr;
    if (r && r->managed) out[i] = slots[i];
  }
  return out;
}

// Axis 0 asks for the width and 1 for the height; other is the size along the opposite axis, or -1
// when unknown. Even for a minimum, top and bottom count with their preferred height in the
// height, and left and right with their preferred width in the width.
double Ui::border_pane_size(NodeId id, int axis, bool minimum, double other) {
  const auto regions = border_regions(id);
  const css::Insets in = layout::raw_insets(*this, id);
  // Each region's area, or 0 when it is missing.
  auto pref_height = [&](std::size_t r, double width) {
    return regions[r] ? child_pref_area_height(id, *regions[r], layout::margins_of(*this, *regions[r]), width) : 0.0;
  };
  auto pref_width = [&](std::size_t r, double height) {
    return regions[r] ? child_pref_area_width(id, *regions[r], layout::margins_of(*this, *regions[r]), height, false)
                      : 0.0;
  };
  auto height_of = [&](std::size_t r, double width) {
    if (!regions[r]) return 0.0;
    return minimum ? child_min_area_height(id, *regions[r], layout::margins_of(*this, *regions[r]), width)
                   : pref_height(r, width);
  };
  auto width_of = [&](std::size_t r, double height) {
    if (!regions[r]) return 0.0;
    return minimum ? child_min_area_width(id, *regions[r], layout::margins_of(*this, *regions[r]), height, false)
                   : pref_width(r, height);
  };
  auto biased = [&](std::size_t r, std::uint8_t bias) { return regions[r] && content_bias(*regions[r]) == bias; };

  if (axis == 1) {
    const double top = pref_height(layout::kTopSlot, other);
    const double bottom = pref_height(layout::kBottomSlot, other);
    const double left = height_of(layout::kLeftSlot, -1);
    const double right = height_of(layout::kRightSlot, -1);
    // Left, center and right stand side by side, so the tallest decides. With top 20, left 80,
    // center 50, right 0 and bottom 30 the height is 20 + 80 + 30 = 130 plus insets.
    double middle = layout::larger(left, right);
    if (regions[layout::kCenterSlot]) {
      double width = -1;
      // A center whose height depends on its width is measured at what the sides leave: other 200,
      // left 50 and right 30 give 120. Otherwise it is measured at -1.
      if (other != -1 && biased(layout::kCenterSlot, node::kBiasHorizontal)) {
        width = layout::larger(0, other - pref_width(layout::kLeftSlot, -1) - pref_width(layout::kRightSlot, -1));
      }
      middle = layout::larger(middle, height_of(layout::kCenterSlot, width));
    }
    return in.top + top + middle + bottom + in.bottom;
  }
  const double top = width_of(layout::kTopSlot, -1);
  const double bottom = width_of(layout::kBottomSlot, -1);
  double height = -1;
  // One vertically biased region in the band is enough for all three to be measured at the height
  // left between top and bottom.
  if (other != -1 && (biased(layout::kLeftSlot, node::kBiasVertical) || biased(layout::kRightSlot, node::kBiasVertical) ||
                      biased(layout::kCenterSlot, node::kBiasVertical))) {
    height = layout::larger(0, other - pref_height(layout::kTopSlot, -1) - pref_height(layout::kBottomSlot, -1));
  }
  const double middle = pref_width(layout::kLeftSlot, height) + width_of(layout::kCenterSlot, height) + pref_width(layout::kRightSlot, height);
  // Top and bottom span the whole width, so they compete with the sum of the band: 40 + 100 + 60
  // against a top of 250 gives 250 plus insets.
  return in.left + layout::larger(middle, layout::larger(top, bottom)) + in.right;
}

}  // namespace dori_ui::ui

namespace dori_ui::layout {

namespace {

// The region's own alignment, else its default positions.
std::pair<std::uint8_t, std::uint8_t> region_positions(const ui::Ui& ui, node::NodeId r, std::uint8_t h,
                                                       std::uint8_t v) {
  // The node is read without a check, so r must exist; border_regions keeps just ids whose node it
  // found.
  const std::uint8_t own = ui.node(r)->own_alignment;
  if (own == css::kUnset) return {h, v};
  const auto pos = static_cast<css::Pos>(own);
  return {hpos(pos), vpos(pos)};
}

}  // namespace

void layout_border_pane(ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  const auto regions = ui.border_regions(id);
  const css::Insets in = raw_insets(ui, id);
  double width = n->width;
  double height = n->height;
  // Placed as if the pane had at least its minimum size.
  const std::uint8_t bias = ui.content_bias(id);
  // The dimension the bias depends on is settled first, because the other one is then computed
  // from it. These are local values for placing the regions; the pane's own size is not changed.
  if (bias == node::kBiasVertical) {
    height = larger(height, ui.compute_size(id, 0, 1, -1));
    width = larger(width, ui.compute_size(id, 0, 0, height));
  } else {
    width = larger(width, ui.compute_size(id, 0, 0, -1));
    height = larger(height, ui.compute_size(id, 0, 1, bias == node::kBiasHorizontal ? width : -1));
  }
  auto snap = [&](double v) { return ui.snap_to_pixels(id, v); };
  const double ix = in.left;
  const double iy = in.top;
  const double iw = width - in.left - in.right;
  const double ih = height - in.top - in.bottom;

  double top_total = 0;
  double bottom_total = 0;
  for (const BorderSlot r : {kTopSlot, kBottomSlot}) {
    if (!regions[r]) continue;
    const node::NodeId c = *regions[r];
    const css::Insets raw = margins_of(ui, c);
    const css::Insets m = snap_margins(ui, id, raw);
    const bool top = r == kTopSlot;
    const double aw = iw - m.left - m.right;
    // Top has first claim on the height and bottom is offered the rest. With ih 100 and a
    // top_total of 70, bottom is offered 30 less its margins, which caps its preferred height.
    const double ah = (top ? ih : ih - top_total) - m.top - m.bottom;
    const double pref = snap(ui.compute_size(c, 1, 1, aw));
    const auto [w, h] = ui.bounded_node_size(c, aw, ah < pref ? ah : pref, true, true);
    ui.resize(c, snap(w), snap(h));
    // The total is built from the snapped height and snapped margins, so the middle band begins
    // and ends where these regions' areas really do. A missing region leaves its total at 0.
    const double total = snap(h) + m.top + m.bottom;
    (top ? top_total : bottom_total) = total;
    const auto [hp, vp] = region_positions(ui, c, kLeft, top ? kTop : kBottom);
    ui.position_with_margins(id, c, {ix, top ? iy : iy + ih - total, iw, total}, raw, hp, vp);
  }
  const double my = iy + top_total;
  const double mh = ih - top_total - bottom_total;
  double left_total = 0;
  double right_total = 0;
  // This loop needs the band height, so it runs after top and bottom. Left is served before right,
  // whose available width is already reduced by left_total.
  for (const BorderSlot r : {kLeftSlot, kRightSlot}) {
    if (!regions[r]) continue;
    const node::NodeId c = *regions[r];
    const css::Insets raw = margins_of(ui, c);
    const css::Insets m = snap_margins(ui, id, raw);
    const bool left = r == kLeftSlot;
    const double aw = (left ? iw : iw - left_total) - m.left - m.right;
    const double ah = mh - m.top - m.bottom;
    const double pref = snap(ui.compute_size(c, 1, 0, ah));
    const auto [w, h] = ui.bounded_node_size(c, pref < aw ? pref : aw, ah, true, true);
    ui.resize(c, snap(w), snap(h));
    const double total = snap(w) + m.left + m.right;
    (left ? left_total : right_total) = total;
    const auto [hp, vp] = region_positions(ui, c, left ? kLeft : kRight, kTop);
    ui.position_with_margins(id, c, {left ? ix : ix + iw - total, my, total, mh}, raw, hp, vp);
  }
  // The center gets the remainder: iw 300 with left_total 50 and right_total 70 leaves 180,
  // starting at ix + 50.
  if (const std::optional<node::NodeId> center = regions[kCenterSlot]) {
    const auto [hp, vp] = region_positions(ui, *center, kCenter, kMiddle);
    ui.layout_in_area(id, *center, {ix + left_total, my, iw - left_total - right_total, mh}, 0,
                      margins_of(ui, *center), true, true, hp, vp);
  }
}

}  // namespace dori_ui::layout
