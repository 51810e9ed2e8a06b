// GridPane: tracks and their constraints, track sizing, fitting the tracks
// to a length with percentages, spanning children and grow priorities, the
// layout step and the computed sizes.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"
#include "layout/steps.hpp"

namespace dori_ui::layout {

namespace {

// The sum of sizes[first, first + span) clipped to the list, plus the gaps
// between `span` tracks.
double span_length(const std::vector<double>& sizes, std::size_t first, std::size_t span, double gap) {
  // Tracks past the end add no length, but their gaps still count: sizes 30 and 40, first 1, span
  // 3 and gap 5 give 40 + 10 = 50. A span of 0 gives 0 rather than wrapping round.
  double total = 0;
  for (std::size_t k = first; k < sizes.size() && k < first + span; ++k) total += sizes[k];
  return total + static_cast<double>(span > 0 ? span - 1 : 0) * gap;
}

// Where track `index` starts: the sizes before it and a gap after each.
double track_start(const GridTrackSizes& t, std::size_t index) {
  // Unlike a span, a start has one gap per track before it, hence the gap of 0 in the inner call:
  // index 2 after sizes 30 and 40 with gap 5 starts at 80.
  return span_length(t.sizes, 0, std::min(index, t.sizes.size()), 0) + static_cast<double>(index) * t.gap;
}

double track_total(const GridTrackSizes& t) { return t.sizes.empty() ? 0 : span_length(t.sizes, 0, t.sizes.size(), t.gap); }

}  // namespace

}  // namespace dori_ui::layout

namespace dori_ui::ui {

namespace {

using layout::bounded;
using layout::span_length;
using layout::track_total;
using layout::larger;

// In a track's minimum or maximum this value stands for "use the preferred size", whereas -1
// leaves the limit to be computed.
constexpr double kNegativeInfinity = -std::numeric_limits<double>::infinity();

// A child's cell along one direction (0 rows, 1 columns): index and span.
struct Cell {
  std::size_t index = 0;
  std::size_t span = 1;
};

// An unset index means track 0 and an unset span one track, so children without grid settings all
// share the first cell.
Cell cell_of(const node::Node& n, int direction) {
  const std::optional<std::uint32_t>& index = direction == 1 ? n.column_index : n.row_index;
  const std::optional<std::uint32_t>& span = direction == 1 ? n.column_span : n.row_span;
  return {index.value_or(0), span.value_or(1)};
}

// The result points into the node's own data and is null for anything but a grid; it must not be
// kept across calls that may move nodes.
const std::vector<layout::TrackConstraint>* constraints_of(const node::Node* n, int direction) {
  const auto* data = n ? n->kind.get<node::GridPaneData>() : nullptr;
  if (!data) return nullptr;
  return direction == 1 ? &data->column_constraints : &data->row_constraints;
}

}  // namespace

// Gathers what is known about the tracks of one direction, without measuring any child. All
// vectors in the result have the same length, one entry per track.
layout::GridTracks Ui::grid_tracks(NodeId grid, int direction) const {
  layout::GridTracks t;
  const node::Node* n = node(grid);
  const std::vector<layout::TrackConstraint>* constraints = constraints_of(n, direction);
  if (!constraints) return t;
  const std::vector<NodeId> managed = managed_children(grid);
  std::size_t count = constraints->size();
  for (NodeId c : managed) {
    const Cell cell = cell_of(*node(c), direction);
    // Tracks exist as far as any constraint or child reaches: two constraints and a child at index
    // 3 with span 2 make five. Later code indexes tracks by a child's cell without a check and
    // relies on this.
    count = std::max(count, cell.index + cell.span);
  }
  t.gap = layout::snap_spacing(*this, grid, direction == 1 ? n->computed->hgap : n->computed->vgap);
  for (std::size_t j = 0; j < count; ++j) {
    // Tracks past the constraint list get a default constraint.
    const layout::TrackConstraint c = j < constraints->size() ? (*constraints)[j] : layout::TrackConstraint{};
    t.mins.push_back(c.min);
    t.prefs.push_back(c.pref);
    t.maxes.push_back(c.max);
    t.percents.push_back(c.percent);
    // The constraint's two bytes swap roles: the grow priority is first for a column and second
    // for a row.
    const std::uint8_t grow = j < constraints->size() ? (direction == 1 ? c.first : c.second) : css::kUnset;
    t.grows.push_back(grow == css::kUnset ? 0 : grow);
    // An unset priority and an explicit 0 both grow by 0, but only the unset one may be raised by
    // children below.
    t.grow_set.push_back(grow != css::kUnset);
  }
  for (NodeId c : managed) {
    const node::Node& child = *node(c);
    const Cell cell = cell_of(child, direction);
    const std::uint8_t grow = direction == 1 ? child.hgrow : child.vgrow;
    // A child lends its priority to its track only when it covers a single track whose constraint
    // left the priority open.
    if (cell.span != 1 || cell.index >= count || grow == css::kUnset || t.grow_set[cell.index]) continue;
    std::uint8_t& track = t.grows[cell.index];
    // The strongest wish wins, whatever the order of the children: 2 beats 1 and 1 beats 0.
    track = grow == 2 || track == 2 ? 2 : grow == 1 || track == 1 ? 1 : 0;
  }
  return t;
}

// Finds minimum or preferred track sizes in two passes: first the constraints, then the children's
// needs. Given other_sizes, children are measured against their extent in the other direction.
// Spanning children do not widen tracks here; their needs are listed for adjust_grid_tracks and
// grid_pane_size.
layout::GridTrackSizes Ui::grid_track_sizes(NodeId grid, int direction, bool minimum,
                                            const std::vector<double>* other_sizes) {
  const layout::GridTracks t = grid_tracks(grid, direction);
  const std::size_t n = t.mins.size();
  layout::GridTrackSizes out;
  out.sizes.assign(n, 0);
  out.fixed.assign(n, false);
  out.gap = t.gap;
  auto snap = [&](double v) { return snap_to_pixels(grid, v); };
  std::optional<layout::GridTrackSizes> preferred;
  for (std::size_t j = 0; j < n; ++j) {
    const double min = t.mins[j];
    const double max = t.maxes[j];
    if (!minimum) {
      if (t.prefs[j] != -1) {
        const double p = snap(t.prefs[j]);
        // An explicit preferred size is held within the limits that are set: preferred 30 with
        // minimum 50 gives 50. A missing minimum counts as 0 and a missing maximum as infinity.
        out.sizes[j] = min >= 0 || max >= 0
                           ? bounded(min >= 0 ? snap(min) : 0, p, max >= 0 ? snap(max) : std::numeric_limits<double>::infinity())
                           : p;
        out.fixed[j] = true;
      } else if (min > 0) {
        // A minimum alone is just a starting size; the track is not fixed, so children can still
        // widen it.
        out.sizes[j] = snap(min);
      }
    } else if (min == kNegativeInfinity) {
      // The preferred sizes are computed at most once, on first need. The recursion ends after one
      // level because this branch is reached only for minimums.
      if (!preferred) preferred = grid_track_sizes(grid, direction, false, nullptr);
      out.sizes[j] = preferred->sizes[j];
      out.fixed[j] = true;
    } else if (min != -1) {
      // A track with a minimum of -1 stays at 0 and open, so that its children decide.
      out.sizes[j] = snap(min);
      out.fixed[j] = true;
    }
  }

  const int other_direction = 1 - direction;
  const node::Node* g = node(grid);
  const double other_gap =
      layout::snap_spacing(*this, grid, other_direction == 1 ? g->computed->hgap : g->computed->vgap);
  for (NodeId c : managed_children(grid)) {
    const node::Node& child = *node(c);
    const Cell cell = cell_of(child, direction);
    const Cell across = cell_of(child, other_direction);
    // A fixed track ignores its children, so measuring this one is spared. Spanning children go
    // on, as their needs are recorded even over fixed tracks.
    if (cell.span == 1 && out.fixed[cell.index]) continue;
    // The extent includes the gaps inside the child's span; -1 means it is unknown and the child
    // is measured freely.
    const double other = other_sizes ? span_length(*other_sizes, across.index, across.span, other_gap) : -1;
    const css::Insets m = layout::margins_of(*this, c);
    double need = 0;
    if (direction == 0) {
      need = minimum ? child_min_area_height(grid, c, m, other) : child_pref_area_height(grid, c, m, other);
    } else {
      need = minimum ? child_min_area_width(grid, c, m, other, false) : child_pref_area_width(grid, c, m, other, false);
    }
    if (cell.span == 1) {
      const std::size_t i = cell.index;
      if (!minimum) {
        // Only the preferred size is held to the track's limits here: a child that needs 80 in a
        // track with a maximum of 60 counts as 60.
        need = bounded(t.mins[i] > 0 ? t.mins[i] : 0, need, t.maxes[i] >= 0 ? t.maxes[i] : layout::kUnbounded);
      }
      out.sizes[i] = larger(out.sizes[i], need);
      continue;
    }
    const auto first = static_cast<std::uint32_t>(cell.index);
    const auto end = static_cast<std::uint32_t>(cell.index + cell.span);
    // Children over the same range share one entry with the largest need, so a shortage is not
    // counted twice.
    auto same = std::find_if(out.spanning.begin(), out.spanning.end(),
                             [&](const layout::SpanNeed& s) { return s.first == first && s.end == end; });
    if (same != out.spanning.end()) {
      same->need = larger(same->need, need);
    } else {
      out.spanning.push_back({first, end, need});
    }
  }
  // After the merge each range occurs once, so this order follows the ranges and not the order of
  // the children.
  std::stable_sort(out.spanning.begin(), out.spanning.end(), [](const layout::SpanNeed& a, const layout::SpanNeed& b) {
    return a.first != b.first ? a.first < b.first : a.end < b.end;
  });
  return out;
}

// Fits the tracks to a length that includes the grid's insets. It changes tracks.sizes in place
// and returns the length they then fill with gaps but without insets, which layout_grid_pane needs
// for alignment. The order is percentages, then shortages of spanning children, then grow
// priorities 2 and 1.
double Ui::adjust_grid_tracks(NodeId grid, int direction, layout::GridTrackSizes& tracks, double length) {
  const layout::GridTracks t = grid_tracks(grid, direction);
  const css::Insets in = insets(grid);
  const double near = direction == 0 ? in.top : in.left;
  const double far = direction == 0 ? in.bottom : in.right;
  std::vector<double>& sizes = tracks.sizes;
  const std::size_t n = sizes.size();
  const double gaps = n > 0 ? static_cast<double>(n - 1) * tracks.gap : 0;
  const double content = length - near - far;
  // A length that is no number leaves the tracks as they are.
  if (std::isnan(content)) return track_total(tracks);
  auto percent = [&](std::size_t k) { return k < t.percents.size() ? t.percents[k] : -1.0; };

  double percent_total = 0;
  for (std::size_t k = 0; k < n; ++k) percent_total += percent(k) >= 0 ? percent(k) : 0;
  if (n > 0 && percent_total > 0) {
    // Whole pixels, the fractions carried on so that they add up.
    double remainder = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!(percent(k) >= 0)) continue;
      // Percentages share the content without the gaps. Two tracks of 50 percent over 101 pixels
      // are 50.5 each: the first rounds up to 51 and leaves a remainder of -0.5, the second brings
      // it back to 0 and gets 50.
      const double v = percent(k) / 100 * (content - gaps);
      const double f = std::floor(v);
      remainder += v - f;
      if (remainder >= 0.5) {
        sizes[k] = f + 1;
        remainder -= 1;
      } else {
        sizes[k] = f;
      }
    }
  }
  const double total = track_total(tracks);
  // With 100 percent or more handed out, the other tracks keep their sizes, even if the total then
  // misses the length.
  if (percent_total >= 100) return total;
  // A positive value is room to give away, a negative one is what the tracks must lose; the
  // spanning step applies only to the first.
  const double available = content - total;
  if (available == 0) return total;
  double remaining = available;

  if (available > 0) {
    // Widen the tracks under spanning children that need more: always
    // growing tracks first, then sometimes growing ones, then the last
    // track of each span.
    std::set<std::size_t> always;
    std::set<std::size_t> sometimes;
    std::set<std::size_t> last;
    for (const layout::SpanNeed& e : tracks.spanning) {
      for (std::size_t k = e.first; k < e.end && k < n; ++k) {
        // Tracks with a percentage already have their size and take no part in the later steps.
        if (percent(k) >= 0) continue;
        if (t.grows[k] == 2) always.insert(k);
        if (t.grows[k] == 1) sometimes.insert(k);
      }
      if (e.end - 1 < n && percent(e.end - 1) < 0) last.insert(e.end - 1);
    }
    // Reads the sizes afresh on each call, so growth given to one track at once lowers the
    // shortage seen by the next.
    auto current = [&](const layout::SpanNeed& e) { return span_length(sizes, e.first, e.end - e.first, tracks.gap); };
    for (std::set<std::size_t>* set : {&always, &sometimes, &last}) {
      const bool ends_only = set == &last;
      // Each round needs more than one pixel per track, so the rounded-down portion is at least 1.
      while (!set->empty() && remaining > static_cast<double>(set->size())) {
        const double portion = std::floor(remaining / static_cast<double>(set->size()));
        std::vector<std::size_t> leaving;
        for (std::size_t k : *set) {
          double actual = portion;
          for (const layout::SpanNeed& e : tracks.spanning) {
            // A span that is already long enough has a shortage of 0, which stops its tracks from
            // growing.
            const double short_by = std::max(0.0, e.need - current(e));
            if (ends_only) {
              if (e.end - 1 == k) actual = std::min(actual, short_by);
            } else if (e.first <= k && k < e.end) {
              double c = 0;
              for (std::size_t j = e.first; j < e.end; ++j) c += set->count(j);
              // The shortage is split among the tracks of this set under the span: 25 over two
              // tracks gives 12 each. With several spans over a track, the smallest share holds.
              actual = std::min(actual, std::floor(short_by / std::max(c, 1.0)));
            }
          }
          const double grown = std::max(0.0, sizes[k] + actual);
          double next = sizes[k] + actual;
          if (t.maxes[k] >= 0) {
            // A maximum of the track caps the growth even when the spanning child needs more.
            next = std::min(grown, std::max(t.maxes[k], 0.0));
          } else if (t.maxes[k] == kNegativeInfinity && t.prefs[k] > 0) {
            next = std::min(grown, t.prefs[k]);
          }
          const double used = next - sizes[k];
          remaining -= used;
          sizes[k] = next;
          // A track leaves when a cap cut its share or when it gained nothing. One that took its
          // full share stays for another round.
          if (used != actual || used == 0) leaving.push_back(k);
        }
        // Tracks are removed after the pass, since erasing within it would invalidate the
        // iteration over the set.
        for (std::size_t k : leaving) set->erase(k);
      }
    }
  }
  // Priority 2 takes what it can before priority 1 sees the rest. When shrinking, the first call
  // already works on all tracks without a percentage.
  remaining = grow_or_shrink_tracks(grid, direction, t, sizes, remaining, 2);
  remaining = grow_or_shrink_tracks(grid, direction, t, sizes, remaining, 1);
  // Adds just the part that was used: a total of 200 with 60 available and 10 left over gives 250.
  return total + (available - remaining);
}

// Spreads amount evenly over the tracks that may change, changes sizes in place and returns what
// could not be placed. A positive amount grows the tracks of the given priority; a negative one
// shrinks tracks regardless of priority.
double Ui::grow_or_shrink_tracks(NodeId grid, int direction, const layout::GridTracks& tracks,
                                 std::vector<double>& sizes, double amount, std::uint8_t priority) {
  if (amount == 0) return 0;
  const bool shrinking = amount < 0;
  std::vector<std::size_t> adjusting;
  for (std::size_t k = 0; k < sizes.size() && k < tracks.percents.size(); ++k) {
    if (tracks.percents[k] < 0 && (shrinking || tracks.grows[k] == priority)) adjusting.push_back(k);
  }
  if (adjusting.empty()) return amount;
  std::vector<double> limits(sizes.size(), 0);
  if (shrinking) {
    // Tracks shrink no further than their minimum sizes, measured without regard to the other
    // direction.
    limits = grid_track_sizes(grid, direction, true, nullptr).sizes;
    limits.resize(sizes.size(), 0);
  } else {
    for (std::size_t k : adjusting) {
      const double max = tracks.maxes[k];
      // A maximum that stands for the preferred size stops growth at the present size; -1 sets no
      // limit.
      limits[k] = max == kNegativeInfinity ? sizes[k] : max == -1 ? layout::kUnbounded : max;
    }
  }
  bool remainder_mode = false;
  double portion = 0;
  while (amount != 0 && (amount < 0) == shrinking && !adjusting.empty()) {
    const double count = static_cast<double>(adjusting.size());
    // Rounds towards zero in both directions, so a round does not hand out more than there is: 17
    // over three tracks gives 5 each and leaves 2.
    if (!remainder_mode) portion = amount > 0 ? std::floor(amount / count) : std::ceil(amount / count);
    if (portion == 0) {
      const double whole = std::isnan(amount) ? 0 : std::trunc(amount);
      // Too little is left for a whole pixel per track. The 2 left from 17 do not divide by three,
      // so they go out one pixel at a time; a mere fraction such as 0.6 truncates to 0, ends the
      // loop and is returned.
      if (std::fmod(whole, count) == 0) break;
      remainder_mode = true;
      portion = amount > 0 ? 1 : -1;
      continue;
    }
    std::vector<std::size_t> still;
    for (std::size_t k : adjusting) {
      // The signed distance from the track's size to its limit, negative while shrinking.
      double limit = layout::snap_spacing(*this, grid, limits[k]) - sizes[k];
      // A track already beyond its limit stays put instead of being pulled back.
      if (shrinking ? limit > 0 : limit < 0) limit = 0;
      // The smaller step wins: a track of 80 with a minimum of 74 and a portion of -10 gives up 6.
      const double change = std::abs(limit) <= std::abs(portion) ? limit : portion;
      sizes[k] += change;
      amount -= change;
      // Tracks stopped short by their limit drop out, and the next round shares the rest among the
      // others.
      if (!(std::abs(change) < std::abs(portion))) still.push_back(k);
      // In one-pixel rounds the amount can run out before every track has had a turn.
      if (amount == 0) break;
    }
    adjusting = std::move(still);
  }
  return amount;
}

// Adds up the tracks, then the shortages of spanning children, then raises the result until the
// percentages can hold, and last adds the insets. Nothing is stored on the grid.
double Ui::grid_pane_size(NodeId id, int axis, bool minimum, double other) {
  if (!node(id)) return 0;
  const int direction = axis == 0 ? 1 : 0;
  const css::Insets in = insets(id);
  std::optional<std::vector<double>> cross;
  const std::uint8_t bias = content_bias(id);
  // The other size matters only when the content's width depends on its height or the reverse. The
  // cross tracks are then fitted to it first, so that children are measured in the cells they will
  // get.
  if (other != -1 && ((axis == 0 && bias == node::kBiasVertical) || (axis == 1 && bias == node::kBiasHorizontal))) {
    layout::GridTrackSizes c = grid_track_sizes(id, 1 - direction, false, nullptr);
    adjust_grid_tracks(id, 1 - direction, c, other);
    cross = std::move(c.sizes);
  }
  const layout::GridTrackSizes ts = grid_track_sizes(id, direction, minimum, cross ? &*cross : nullptr);
  double total = track_total(ts);
  for (const layout::SpanNeed& e : ts.spanning) {
    for (std::size_t k = e.first; k < e.end && k < ts.sizes.size(); ++k) {
      // A shortage can be met only by a track that is not fixed. The first such track charges it
      // once for the whole span; a span of fixed tracks adds nothing.
      if (ts.fixed[k]) continue;
      const double spanned = span_length(ts.sizes, e.first, e.end - e.first, ts.gap);
      // A need of 150 over tracks and gaps of 120 adds 30.
      if (e.need > spanned) total += e.need - spanned;
      break;
    }
  }
  const layout::GridTracks t = grid_tracks(id, direction);
  double percent_total = 0;
  double unshared = 0;  // the sizes of the tracks without a percentage
  for (std::size_t k = 0; k < ts.sizes.size(); ++k) {
    if (t.percents[k] >= 0) {
      percent_total += t.percents[k];
    } else {
      unshared += ts.sizes[k];
    }
  }
  if (percent_total > 0) {
    // Takes out the open tracks, which come back through the percentage rules below; gaps and
    // spanning shortages stay in.
    total -= unshared;
    for (std::size_t k = 0; k < ts.sizes.size(); ++k) {
      // The whole must be long enough for this share to cover its track: 50 at 25 percent needs
      // 200.
      if (t.percents[k] > 0) total = larger(total, ts.sizes[k] * 100 / t.percents[k]);
    }
    // The open tracks must fit in what the percentages leave: 60 beside a total of 40 percent
    // needs 100. At 100 percent or more there is no such share, and the test avoids dividing by
    // zero.
    if (percent_total < 100) total = larger(total, unshared * 100 / (100 - percent_total));
  }
  return total + (axis == 0 ? in.left + in.right : in.top + in.bottom);
}

}  // namespace dori_ui::ui

namespace dori_ui::layout {

namespace {

// The constraint's byte, or unset when the track has no constraint.
std::uint8_t constraint_byte(const std::vector<TrackConstraint>& list, std::size_t k,
                             std::uint8_t TrackConstraint::*member) {
  // The member pointer lets one helper serve both bytes, whose roles differ between columns and
  // rows.
  return k < list.size() ? list[k].*member : css::kUnset;
}

bool fills(std::uint8_t own, const std::vector<TrackConstraint>& list, std::size_t k) {
  // A child's value of 2 leaves the choice to the track's constraint, and a track without one
  // fills; any other value decides at once, with 1 meaning fill.
  if (own != 2) return own == 1;
  return k < list.size() ? list[k].fill == 1 : true;
}

}  // namespace

// Sizes the tracks of both directions, aligns the grid as a whole and hands each child its cell.
// The node's width and height must be set before.
void layout_grid_pane(ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n || !n->kind.get<node::GridPaneData>()) return;
  const css::Insets in = ui.insets(id);
  const double w = n->width;
  const double h = n->height;
  const css::Pos alignment = alignment_of(ui, id, css::Pos::TopLeft);
  const std::uint8_t bias = ui.content_bias(id);
  GridTrackSizes columns;
  GridTrackSizes rows;
  double column_total = 0;
  double row_total = 0;
  // The direction that the other depends on comes first and is fully fitted before it is used.
  // Rows measured at unfitted column widths would have the wrong height for wrapped content.
  if (bias != node::kBiasVertical) {
    columns = ui.grid_track_sizes(id, 1, false, nullptr);
    column_total = ui.adjust_grid_tracks(id, 1, columns, w);
    // Without a bias the rows are measured with no widths, as the heights do not depend on them.
    rows = ui.grid_track_sizes(id, 0, false, bias == node::kBiasHorizontal ? &columns.sizes : nullptr);
    row_total = ui.adjust_grid_tracks(id, 0, rows, h);
  } else {
    rows = ui.grid_track_sizes(id, 0, false, nullptr);
    row_total = ui.adjust_grid_tracks(id, 0, rows, h);
    // With a vertical bias the columns always use the fitted row heights.
    columns = ui.grid_track_sizes(id, 1, false, &rows.sizes);
    column_total = ui.adjust_grid_tracks(id, 1, columns, w);
  }
  // The slack is what the fitted tracks leave of the inner size, so the grid moves as one block.
  const double x0 = in.left + horizontal_offset(alignment, w - in.left - in.right - column_total);
  const double y0 = in.top + vertical_offset(alignment, h - in.top - in.bottom - row_total);
  // Copies: layout_in_area may reallocate the arena.
  const auto data = *ui.node(id)->kind.get<node::GridPaneData>();
  for (node::NodeId c : ui.managed_children(id)) {
    // Looked up anew for each child and last read before layout_in_area, since that call may move
    // the nodes.
    const node::Node& child = *ui.node(c);
    const std::size_t col = child.column_index.value_or(0);
    const std::size_t row = child.row_index.value_or(0);
    // With x0 10, columns 30 and 40 and a gap of 5, a child in column 1 starts at 45 and is 40
    // wide; spanning both columns from column 0 it starts at 10 and is 75 wide.
    const Area area{x0 + track_start(columns, col), y0 + track_start(rows, row),
                    span_length(columns.sizes, col, child.column_span.value_or(1), columns.gap),
                    span_length(rows.sizes, row, child.row_span.value_or(1), rows.gap)};
    std::uint8_t hp = child.halignment;
    // The child's own alignment comes first, then the constraint of its first track, then left and
    // middle. A column keeps its alignment in second, a row in first.
    if (hp == css::kUnset) hp = constraint_byte(data.column_constraints, col, &TrackConstraint::second);
    if (hp == css::kUnset) hp = kLeft;
    std::uint8_t vp = child.valignment;
    if (vp == css::kUnset) vp = constraint_byte(data.row_constraints, row, &TrackConstraint::first);
    if (vp == css::kUnset) vp = kMiddle;
    const bool fill_width = fills(child.fill_width, data.column_constraints, col);
    const bool fill_height = fills(child.fill_height, data.row_constraints, row);
    ui.layout_in_area(id, c, area, -1, margins_of(ui, c), fill_width, fill_height, hp, vp);
  }
}

}  // namespace dori_ui::layout
