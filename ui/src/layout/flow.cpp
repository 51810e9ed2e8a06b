// FlowPane: runs of children wrapped at a length, their extent, the
// layout step and the computed sizes.

#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"
#include "layout/steps.hpp"

namespace dori_ui::ui {

namespace {

// Snapped spacing of one pane: h between neighbours in a row or between columns, v between rows or
// between neighbours in a column.
struct Gaps {
  double h = 0;
  double v = 0;
};

// The pane must exist, since its computed style is read without a check.
Gaps flow_gaps(const Ui& ui, NodeId pane) {
  const style::Style& s = *ui.node(pane)->computed;
  return {layout::snap_spacing(ui, pane, s.hgap), layout::snap_spacing(ui, pane, s.vgap)};
}

// Lengths joined by a gap; nothing for no lengths.
template <class Length>
double joined(const std::vector<layout::RunRect>& rects, double gap, Length length) {
  double total = 0;
  for (const layout::RunRect& r : rects) total += length(r);
  // Three lengths of 20 with a gap of 5 give 60 + 10 = 70. The empty test also keeps size() - 1
  // from wrapping round.
  return rects.empty() ? 0 : total + gap * static_cast<double>(rects.size() - 1);
}

}  // namespace

// Wraps the children greedily in child order. Both flow_pane_size and layout_flow_pane call it, so
// the measured and the placed runs follow the same rule. Rectangles are relative to the block of
// runs, without insets or alignment. A node that is no FlowPane gives no runs; a FlowPane without
// children gives one empty run.
std::vector<layout::FlowRun> Ui::flow_runs(NodeId pane, double run_length) {
  const node::Node* n = node(pane);
  const auto* data = n ? n->kind.get<node::FlowPaneData>() : nullptr;
  if (!data) return {};
  const Gaps gaps = flow_gaps(*this, pane);
  // Both settings are copied out here, so data is not read again once measuring of the children
  // has begun.
  const bool horizontal = !data->vertical;
  const std::uint8_t row_valignment = data->row_valignment;
  std::vector<layout::FlowRun> runs;
  layout::FlowRun run;
  double offset = 0;
  double position = 0;
  for (NodeId c : managed_children(pane)) {
    const css::Insets m = layout::margins_of(*this, c);
    const double width = layout::bounded(compute_size(c, 0, 0, -1), compute_size(c, 1, 0, -1), compute_size(c, 2, 0, -1));
    // Each margin and the bounded width are snapped on their own and then added, so the area's
    // edges and the child's edges both fall on snapped lengths.
    const double area_width = layout::snap_spacing(*this, pane, m.left) + layout::snap_spacing(*this, pane, m.right) +
                              snap_to_pixels(pane, width);
    const double area_height = child_pref_area_height(pane, c, m, -1);
    const double length = horizontal ? area_width : area_height;
    // The first child of a run never moves to the next one.
    if (position > 0 && position + length > run_length) {
      // The finished run must be normalized first: its width and height, which move the offset on
      // the next line, are set there. With a length of 100, a gap of 10 and children of 40, the
      // third child meets position 100 and starts a new run.
      normalize_run(pane, run, horizontal, row_valignment, offset, gaps.h, gaps.v);
      offset += horizontal ? run.height + gaps.v : run.width + gaps.h;
      runs.push_back(std::move(run));
      // The run was moved from, so it is reset before it collects the next children.
      run = {};
      position = 0;
    }
    if (horizontal) {
      run.rects.push_back({c, position, 0, area_width, area_height});
      // The position already includes the gap before the next child, so the wrap test above needs
      // no gap of its own.
      position += area_width + gaps.h;
    } else {
      run.rects.push_back({c, 0, position, area_width, area_height});
      position += area_height + gaps.v;
    }
  }
  // The loop closes a run only when another child overflows it, so the last one is closed here.
  normalize_run(pane, run, horizontal, row_valignment, offset, gaps.h, gaps.v);
  runs.push_back(std::move(run));
  return runs;
}

// Completes a run whose rectangles are placed along its direction only: it moves them to
// run_offset on the other axis and sets the run's width, height and baseline. It must be called
// once all children of the run are in.
void Ui::normalize_run(NodeId pane, layout::FlowRun& run, bool horizontal, std::uint8_t row_alignment,
                       double run_offset, double hgap, double vgap) {
  if (!horizontal) {
    for (layout::RunRect& r : run.rects) r.x = run_offset;
    run.height = joined(run.rects, vgap, [](const layout::RunRect& r) { return r.height; });
    run.width = 0;
    for (const layout::RunRect& r : run.rects) run.width = layout::larger(run.width, r.width);
    // In a column the baseline is simply its full height.
    run.baseline = run.height;
    return;
  }
  std::vector<NodeId> nodes;
  std::vector<double> widths;
  for (layout::RunRect& r : run.rects) {
    r.y = run_offset;
    nodes.push_back(r.node);
    widths.push_back(r.width);
  }
  run.width = joined(run.rects, hgap, [](const layout::RunRect& r) { return r.width; });
  const bool baseline = row_alignment == layout::kBaseline;
  // The row's height is measured over all its children together, because children aligned on a
  // baseline can need more height than the tallest one alone.
  run.height = max_child_area_size(pane, nodes, true, -1, nullptr, false,
                                   baseline ? css::Pos::BaselineLeft : css::Pos::TopLeft);
  // The widths vector is handed over by pointer and outlives the call. Rows without baseline
  // alignment keep 0.
  run.baseline = baseline ? area_baseline_offset(nodes, layout::WidthFor{&widths}, run.height, true, 0) : 0;
}

double Ui::runs_extent(NodeId pane, const std::vector<layout::FlowRun>& runs, bool horizontal,
                       bool across_width) const {
  const Gaps gaps = flow_gaps(*this, pane);
  // Along the runs the block is as long as its longest run; across them
  // the runs add up with gaps between.
  const bool largest = horizontal == across_width;
  double total = 0;
  for (const layout::FlowRun& r : runs) {
    const double v = across_width ? r.width : r.height;
    total = largest ? layout::larger(total, v) : total + v;
  }
  // Rows of 20 and 30 with a vertical gap of 5 give 55.
  if (!largest && !runs.empty()) total += static_cast<double>(runs.size() - 1) * (horizontal ? gaps.v : gaps.h);
  return total;
}

// The size along the runs comes from the wrap length, the size across them from wrapping at the
// length on offer. Just the minimum along the runs is measured without building any runs.
double Ui::flow_pane_size(NodeId id, bool minimum, int axis, double other) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::FlowPaneData>() : nullptr;
  if (!data) return 0;
  const css::Insets in = layout::raw_insets(*this, id);
  const bool horizontal = !data->vertical;
  const double wrap = data->pref_wrap_length;
  const double near = axis == 0 ? in.left : in.top;
  const double far = axis == 0 ? in.right : in.bottom;
  const int bias_axis = horizontal ? 0 : 1;
  if (minimum && axis == bias_axis) {
    double largest = 0;
    // A child can have a run to itself, so the largest preferred length of a single child is
    // enough.
    for (NodeId c : managed_children(id)) largest = layout::larger(largest, snap_to_pixels(id, compute_size(c, 1, axis, -1)));
    return near + largest + far;
  }
  const bool across_width = axis == 0;
  if (axis == bias_axis) {
    const double content = runs_extent(id, flow_runs(id, wrap), horizontal, across_width);
    // The pane asks for at least its wrap length: with 400, content of 380 gives 400, while one
    // child of 450 gives 450.
    return near + snap_to_pixels(id, layout::larger(content, wrap)) + far;
  }
  // The length on offer still holds the insets, so they are taken off before wrapping. When it is
  // -1 the wrap length stands in, which makes the height agree with the preferred width.
  const double length = other != -1 ? other - (horizontal ? in.left + in.right : in.top + in.bottom) : wrap;
  return near + runs_extent(id, flow_runs(id, length), horizontal, across_width) + far;
}

}  // namespace dori_ui::ui

namespace dori_ui::layout {

// Wraps at the inner length, then hands each rectangle to layout_in_area. The pane's size must
// already be set, as the runs depend on it.
void layout_flow_pane(ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  const auto* data = n ? n->kind.get<node::FlowPaneData>() : nullptr;
  if (!data) return;
  const bool horizontal = !data->vertical;
  // The alignments, like the inner size below, are read into locals before any child is laid out,
  // so neither n nor data is used inside the loop.
  const std::uint8_t column_halignment = data->column_halignment;
  const std::uint8_t row_valignment = data->row_valignment;
  const css::Insets in = raw_insets(ui, id);
  const double cw = n->width - in.left - in.right;
  const double ch = n->height - in.top - in.bottom;
  const css::Pos alignment = alignment_of(ui, id, css::Pos::TopLeft);
  const std::vector<FlowRun> runs = ui.flow_runs(id, horizontal ? cw : ch);
  const double block_width = ui.runs_extent(id, runs, horizontal, true);
  const double block_height = ui.runs_extent(id, runs, horizontal, false);
  for (const FlowRun& run : runs) {
    // Each run is aligned by its own slack along its direction, while across it the whole block
    // moves as one. Rows of 260 and 200 in a width of 300 have 40 and 100 to spare, but share one
    // vertical offset.
    const double x_offset = horizontal_offset(alignment, cw - (horizontal ? run.width : block_width));
    const double y_offset = vertical_offset(alignment, ch - (horizontal ? block_height : run.height));
    for (const RunRect& r : run.rects) {
      // The cell spans the full thickness of the run, which gives the row or column alignment room
      // to act on smaller children.
      const Area area{in.left + x_offset + r.x, in.top + y_offset + r.y, horizontal ? r.width : run.width,
                      horizontal ? run.height : r.height};
      ui.layout_in_area(id, r.node, area, run.baseline, margins_of(ui, r.node), true, true, column_halignment,
                        row_valignment);
    }
  }
}

}  // namespace dori_ui::layout
