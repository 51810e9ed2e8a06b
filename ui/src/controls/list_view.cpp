// The ListView's virtual flow: cells only for the rows in view, kept while
// their row stays in view, made by the cell builder when it comes in and
// destroyed when it leaves.

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/layout_steps.hpp"
#include "controls/pixels.hpp"
#include "dori/ui/css/cascade.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/scroll/arithmetic.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_ui::controls {

namespace {

using layout::kUnbounded;
using node::NodeId;
// The least height a row is counted with when bounding the cells of a view:
// rows that measure less never make a layout build more cells than this.
constexpr double kLeastRowHeight = 1.0;

// A cell the builder made, with its classes, limits, state and handlers.
NodeId new_cell(ui::Ui& ui, NodeId list, NodeId sheet, const node::ListViewData& data, std::size_t row) {
  NodeId cell = (*data.cell_builder)(ui, row, *(*data.items)[row]);
  const node::Node* made = ui.node(cell);
  if (!made || made->kind.tag() != node::KindTag::Label) {
    const NodeId wrapper = ui.label(node::kLabel, "Label", {"label"}, "");
    ui.set_graphic(wrapper, cell);
    cell = wrapper;
  }
  for (const char* cls : {"cell", "indexed-cell", "list-cell"}) {
    if (!ui.has_class(cell, cls)) ui.add_class(cell, cls);
  }
  if (ui.node(cell)->max_width != kUnbounded) ui.set_max_width(cell, kUnbounded);
  ui.insert_child(sheet, ui::Ui::kEnd, cell);
  ui.node(cell)->managed = false;
  ui.set_pseudo_class(cell, "filled", true);
  ui.set_pseudo_class(cell, row % 2 ? "odd" : "even", true);
  ui.set_pseudo_class(cell, "selected", data.selected == row);
  ui.set_event_handler(cell, event::EventType::Pressed, [list, row](ui::Ui& u, event::InputEvent&) {
    const node::Node* l = u.node(list);
    if (l && l->kind.get<node::ListViewData>()) u.set_list_selection(list, row);
  });
  ui.set_event_handler(cell, event::EventType::Released, [list, row](ui::Ui& u, event::InputEvent& e) {
    const node::Node* l = u.node(list);
    const auto* d = l ? l->kind.get<node::ListViewData>() : nullptr;
    if (!d || e.button != event::MouseButton::Primary || !d->on_select) return;
    const auto on_select = d->on_select;
    (*on_select)(u, row);
  });
  return cell;
}

}  // namespace

void layout_list_view(ui::Ui& ui, NodeId list) {
  const node::Node* n = ui.node(list);
  if (!n || n->children.empty()) return;
  const css::Insets in = ui.insets(list);
  const double W = std::max(n->width - in.left - in.right, 0.0);
  const double H = std::max(n->height - in.top - in.bottom, 0.0);
  const NodeId flow = n->children.front();
  auto* record = ui.node(list)->kind.get<node::ListViewData>();
  if (!record) return;
  // Cells and heights are worked on outside the record: builders may touch
  // the arena. The other fields are copied, the heights moved.
  std::vector<std::pair<std::size_t, NodeId>> old_cells = std::move(record->cells);
  record->cells.clear();
  node::ListViewData data;
  data.row_heights = std::move(record->row_heights);
  data.selected = record->selected;
  data.cell_builder = record->cell_builder;
  data.items = record->items;
  data.item_count = record->item_count;
  data.cell_size = record->cell_size;
  data.scroll_offset = record->scroll_offset;
  data.scroll_bar = record->scroll_bar;
  data.sheet = record->sheet;
  data.row_heights.resize(data.item_count, 0.0);

  // With a fixed cell size every row has that height, so the sums and the
  // first row in view need no walk over the rows.
  const bool fixed = data.cell_size > 0;
  auto content_height = [&] {
    return fixed ? static_cast<double>(data.item_count) * data.cell_size : scroll::list_content_height(data);
  };
  const double bar_width = ui.snap_to_pixels(list, ui.compute_size(data.scroll_bar, 1, 0, -1));
  double total = content_height();
  const double w = total > H ? W - bar_width : W;
  const double offset = std::min(std::max(data.scroll_offset, 0.0), std::max(total - H, 0.0));

  std::size_t row = 0;
  double top = 0;
  if (fixed) {
    row = std::min(data.item_count, static_cast<std::size_t>(std::floor(offset / data.cell_size)));
    top = static_cast<double>(row) * data.cell_size;
  } else {
    while (row < data.item_count && top + scroll::list_row_height(data, row) <= offset) {
      top += scroll::list_row_height(data, row);
      ++row;
    }
  }
  std::vector<std::pair<std::size_t, NodeId>> cells;
  css::ChildRestyles restyles(ui);
  const double most_cells = std::floor(H / kLeastRowHeight) + 1;
  for (double p = top - offset; row < data.item_count && p < H && static_cast<double>(cells.size()) < most_cells;
       ++row) {
    auto kept = std::find_if(old_cells.begin(), old_cells.end(), [&](const auto& c) { return c.first == row; });
    NodeId cell;
    if (kept != old_cells.end() && ui.live(kept->second)) {
      cell = kept->second;
      old_cells.erase(kept);
    } else {
      cell = new_cell(ui, list, data.sheet, data, row);
    }
    restyles.apply(cell);
    data.row_heights[row] = fixed ? data.cell_size : ui.snap_to_pixels(list, ui.compute_size(cell, 1, 1, w));
    // A cell that measures nothing leaves its row the default height.
    const double h = scroll::list_row_height(data, row);
    const double y = snap_position(ui, list, p);
    ui.resize(cell, w, h);
    ui.relocate(cell, 0, y);
    ui.layout_node(cell);
    cells.emplace_back(row, cell);
    p += h;
  }
  for (const auto& [gone_row, cell] : old_cells) {
    if (ui.live(cell)) ui.destroy(cell);
  }

  ui.resize(flow, W, H);
  ui.relocate(flow, in.left, in.top);
  const node::Node* f = ui.node(flow);
  if (f && !f->children.empty()) {
    const NodeId clipped = f->children.front();
    ui.resize(clipped, w, H);
    ui.relocate(clipped, 0, 0);
  }
  ui.resize(data.sheet, w, H);
  ui.relocate(data.sheet, 0, 0);
  clip_to(ui, data.sheet, w, H);

  total = content_height();
  if (node::Node* bar = ui.node(data.scroll_bar)) {
    bar->visible = total > H;
    if (bar->visible) {
      ui.resize(data.scroll_bar, bar_width, H);
      ui.relocate(data.scroll_bar, W - bar_width, 0);
      set_bar_range(ui, data.scroll_bar, 0, std::max(total - H, 1.0), H / total * std::max(total - H, 1.0));
      set_bar_value(ui, data.scroll_bar, offset);
      ui.layout_node(data.scroll_bar);
    }
  }
  if (auto* again = ui.node(list) ? ui.node(list)->kind.get<node::ListViewData>() : nullptr) {
    again->cells = std::move(cells);
    again->row_heights = std::move(data.row_heights);
    again->scroll_offset = offset;
  }
}

}  // namespace dori_ui::controls

namespace dori_ui::ui {

NodeId Ui::list_view(std::vector<node::SharedText> items, node::CellFactory cells) {
  const NodeId sheet = create_part(node::Kind::plain(node::KindTag::Pane), "Pane", {"sheet"});
  const NodeId clipped = create_part(node::Kind::plain(node::KindTag::Pane), "Pane", {"clipped-container"}, {sheet});
  const NodeId bar = scroll_bar(true);
  node(bar)->internal = true;
  node(bar)->visible = false;
  const NodeId flow = create_part(node::Kind::plain(node::KindTag::Pane), "Pane", {"virtual-flow"}, {clipped, bar});
  node::ListViewData data;
  data.item_count = items.size();
  data.items = std::make_shared<const std::vector<node::SharedText>>(std::move(items));
  data.cell_builder = std::make_shared<const node::CellFactory>(std::move(cells));
  data.scroll_bar = bar;
  data.sheet = sheet;
  // The flow's layout places these; the panes holding them leave them be.
  for (NodeId part : {sheet, clipped, bar}) node(part)->managed = false;
  return create(node::Kind(std::move(data)), "ListView", {"list-view"}, {flow});
}

}  // namespace dori_ui::ui
