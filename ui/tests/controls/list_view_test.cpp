/*
 * Checks that a list view builds cells just for the rows in view, keeps or drops them as it
 * scrolls, and gives them the right place, state and style. The tests pass a cell factory to
 * list_view, show the list and then read its ListViewData, where the cells are stored as pairs of
 * row and node. Scrolling goes through scroll_to, which writes the offset and runs a layout; that
 * layout limits the offset and renews the cells. A counter in the factory tells how many cells
 * were really built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "css/style_difference.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;

std::vector<node::SharedText> rows(std::size_t count) {
  std::vector<node::SharedText> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(std::make_shared<const std::string>("row " + std::to_string(i)));
  return out;
}

// Counts each call through the pointer, so the counter has to outlive the list that holds the
// factory.
node::CellFactory label_cells(int* made) {
  return [made](Ui& ui, std::size_t, std::string_view text) {
    ++*made;
    return ui.label(node::kLabel, "Label", {"label"}, text);
  };
}

// Gives the list's own data, not a copy, so tests can change it. The node has to be a live list
// view, since the pointer is used unchecked.
node::ListViewData& record(Ui& ui, NodeId list) { return *ui.node(list)->kind.get<node::ListViewData>(); }

// Keeps the order in which the flow stores its cells, so comparing with an ascending vector checks
// that order as well.
std::vector<std::size_t> rows_in_view(Ui& ui, NodeId list) {
  std::vector<std::size_t> out;
  for (const auto& [row, cell] : record(ui, list).cells) out.push_back(row);
  return out;
}

// Gives an empty id when the row has no cell at present.
NodeId cell_of(Ui& ui, NodeId list, std::size_t row) {
  for (const auto& [r, cell] : record(ui, list).cells) {
    if (r == row) return cell;
  }
  return {};
}

// The offset is written without any limit; the layout run here brings it into range and replaces
// the cells. Without request_layout the direct write would go unnoticed.
void scroll_to(Laid& t, NodeId list, double offset) {
  record(t.ui, list).scroll_offset = offset;
  t.ui.request_layout(list);
  t.ui.layout();
}

// With rows of 24 px a 200 px view reaches 200 / 24 = 8.33 rows, so rows 0 to 8 get cells. At
// offset 1000 the first row is 1000 / 24 = 41.67, hence 41, and the view ends at 1200, exactly
// where row 50 would start, so 49 is the last.
TEST(VirtualFlow, MakesCellsOnlyForTheRowsInView) {
  Laid t;
  int made = 0;
  const NodeId list = t.ui.list_view(rows(10'000), label_cells(&made));
  record(t.ui, list).cell_size = 24;
  t.show(list, 300, 200);

  EXPECT_EQ(rows_in_view(t.ui, list), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(made, 9);
  const NodeId sheet = record(t.ui, list).sheet;
  EXPECT_EQ(t.ui.node(sheet)->children.size(), 9u);
  const NodeId third = cell_of(t.ui, list, 2);
  EXPECT_EQ(t.ui.classes(third), (std::vector<std::string>{"label", "cell", "indexed-cell", "list-cell"}));
  EXPECT_FALSE(t.ui.node(third)->managed);
  // Parity counts from row 0, so row 2 is even.
  EXPECT_TRUE(t.ui.node(third)->state & node::kEven);
  EXPECT_TRUE(t.ui.node(cell_of(t.ui, list, 3))->state & node::kOdd);
  EXPECT_TRUE(t.ui.node(third)->state & node::kFilled);
  EXPECT_EQ(t.at(third), (testing::Rect{0, 48, 300, 24}));

  const NodeId bar = record(t.ui, list).scroll_bar;
  ASSERT_TRUE(t.ui.node(bar)->visible);
  // The bar's range is the distance the rows can travel: 10,000 rows of 24 px less the 200 px in
  // view.
  EXPECT_EQ(t.ui.node(bar)->kind.get<node::ScrollBarData>()->max, 240'000 - 200);

  // Far down: only the rows now in view have cells; the old ones are gone.
  scroll_to(t, list, 1000);
  EXPECT_EQ(rows_in_view(t.ui, list), (std::vector<std::size_t>{41, 42, 43, 44, 45, 46, 47, 48, 49}));
  EXPECT_FALSE(t.ui.live(third));
  // Row 41 starts at 984, so it begins 16 px above the top of the view.
  EXPECT_EQ(t.ui.node(cell_of(t.ui, list, 41))->layout_y, 41 * 24 - 1000);
  EXPECT_EQ(t.ui.node(bar)->kind.get<node::ScrollBarData>()->value, 1000);

  // One row further: the rows that stay keep their cells, one is made.
  const NodeId kept = cell_of(t.ui, list, 45);
  // Reset so that the count below covers this scroll alone: the view moves from rows 41 to 49 on
  // to 42 to 50, which drops one cell and makes one.
  made = 0;
  scroll_to(t, list, 1024);
  EXPECT_EQ(cell_of(t.ui, list, 45), kept);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(t.ui.node(sheet)->children.size(), 9u);

  // Past the end the offset is limited.
  scroll_to(t, list, 1e9);
  EXPECT_EQ(record(t.ui, list).scroll_offset, 240'000 - 200);
  EXPECT_EQ(rows_in_view(t.ui, list).back(), 9'999u);
}

// Three rows take 72 of the 100 px, so no row is left out and the bar is hidden. The selection
// must reach a cell that already exists, not just cells made later.
TEST(VirtualFlow, SelectionAndRowsThatFit) {
  Laid t;
  int made = 0;
  const NodeId list = t.ui.list_view(rows(3), label_cells(&made));
  record(t.ui, list).cell_size = 24;
  t.show(list, 300, 100);
  EXPECT_EQ(rows_in_view(t.ui, list).size(), 3u);
  EXPECT_FALSE(t.ui.node(record(t.ui, list).scroll_bar)->visible) << "3 rows fit";
  t.ui.set_list_selection(list, 1);
  EXPECT_TRUE(t.ui.node(cell_of(t.ui, list, 1))->state & node::kSelected);
  EXPECT_FALSE(t.ui.node(cell_of(t.ui, list, 0))->state & node::kSelected);
}

// The factory returns plain regions; the flow puts each into a label, so the cell classes land on
// the label. With no cell_size set, rows are measured one by one, and each starts where the
// measured heights before it end.
TEST(VirtualFlow, WrapsOtherNodesInALabelAndMeasuresRowsWithoutACellSize) {
  Laid t;
  const NodeId list = t.ui.list_view(rows(50), [](Ui& ui, std::size_t row, std::string_view) {
    const NodeId box = ui.region();
    ui.set_pref_size(box, 100, row % 2 ? 40 : 30);
    // The minimum equals the preferred height, so the region cannot be squeezed below it.
    ui.set_min_size(box, 100, row % 2 ? 40 : 30);
    return box;
  });
  t.show(list, 300, 200);
  const auto& data = record(t.ui, list);
  ASSERT_FALSE(data.cells.empty());
  const NodeId first = data.cells.front().second;
  EXPECT_EQ(t.ui.node(first)->type_name, "Label");
  EXPECT_EQ(t.ui.classes(first), (std::vector<std::string>{"label", "cell", "indexed-cell", "list-cell"}));
  ASSERT_EQ(data.row_heights.size(), 50u);
  double y = 0;
  for (const auto& [row, cell] : data.cells) {
    EXPECT_GT(data.row_heights[row], 0) << row;
    EXPECT_EQ(t.ui.node(cell)->layout_y, y) << row;
    EXPECT_EQ(t.ui.node(cell)->height, data.row_heights[row]) << row;
    y += data.row_heights[row];
  }
  EXPECT_GE(y, 200) << "rows fill the view";
  // A height of 0 stands for a row not yet measured; the last of 50 rows is far below the view.
  EXPECT_EQ(data.row_heights.back(), 0) << "rows not shown are not measured";
}

// Cells that measure (next to) nothing: a row without a height of its own
// is as high as the default, and no layout builds more cells than rows of
// a pixel could fill the view.
TEST(VirtualFlow, CellsThatMeasureNothingBuildOnlyWhatFillsTheView) {
  struct Case {
    const char* name;
    double cell_height;
    bool snapped;
    std::size_t at_most;
    double row_step;
  };
  // A cell of height 0 falls back to 24 px, so 200 / 24 gives at most 9 cells. A height of 0.01 is
  // kept as it is and would need 20,000 rows to fill the view; the limit is 200 rows plus one.
  const Case cases[] = {
      {"0 high", 0, true, 9, 24},
      {"0.01 high, unsnapped", 0.01, false, 201, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Laid t;
    int made = 0;
    const NodeId list = t.ui.list_view(rows(5'000), [&made, &c](Ui& ui, std::size_t, std::string_view text) {
      ++made;
      const NodeId cell = ui.label(node::kLabel, "Label", {"label"}, text);
      // Takes away the minimum the text would otherwise give, so the tiny preferred height can
      // hold.
      ui.set_min_height(cell, 0);
      ui.set_pref_height(cell, c.cell_height);
      ui.node(cell)->snap_to_pixel = c.snapped;
      return cell;
    });
    // Snapping is switched off on the list as well as on the cell, since rounding to whole pixels
    // would lose a height of 0.01.
    t.ui.node(list)->snap_to_pixel = c.snapped;
    t.show(list, 300, 200);
    EXPECT_LE(static_cast<std::size_t>(made), c.at_most);
    const auto& data = record(t.ui, list);
    // As many cells are kept as were made, so none was built just to be thrown away.
    EXPECT_EQ(data.cells.size(), static_cast<std::size_t>(made));
    ASSERT_GE(data.cells.size(), 2u);
    EXPECT_NEAR(t.ui.node(data.cells[1].second)->layout_y - t.ui.node(data.cells[0].second)->layout_y, c.row_step,
                1e-9);
  }
}

// Cells coming into view are restyled together as the flow makes them;
// through a scroll each ends with the style a whole restyle gives it: its
// own row's parity, the list's class, a builder's inline style.
TEST(VirtualFlow, CellsComingIntoViewTakeTheStylesOfAWholeRestyle) {
  Laid t;
  t.ui.add_stylesheet("rows.css",
                      ".list-cell:odd { -fx-background-color: #203040; }\n"
                      ".list-cell:even { -fx-background-color: #405060; -fx-padding: 2; }\n"
                      ".dark .list-cell { -fx-text-fill: white; }\n");
  const NodeId list = t.ui.list_view(rows(200), [](Ui& ui, std::size_t row, std::string_view text) {
    const NodeId cell = ui.label(node::kLabel, "Label", {"label"}, text);
    if (row % 5 == 0) ui.set_style(cell, "-fx-font-size: 18px;");
    return cell;
  });
  t.show(list, 300, 200);
  // Small steps first, where part of the cells can stay, then long jumps that bring new rows into
  // view. The class is added between the two, so it has to reach cells made after it.
  for (const double offset : {0.0, 30.0, 95.0, 400.0, 1000.0}) {
    SCOPED_TRACE(offset);
    if (offset == 400.0) t.ui.add_class(list, "dark");
    scroll_to(t, list, offset);
    std::vector<std::pair<std::size_t, std::shared_ptr<const style::Style>>> made;
    // Holds on to the style records the flow computed, because the whole restyle below replaces
    // them on the nodes.
    for (const auto& [row, cell] : record(t.ui, list).cells) made.emplace_back(row, t.ui.node(cell)->computed);
    // Guards the comparison below, which would pass without checking anything if no cells were
    // there.
    ASSERT_GT(made.size(), 5u);
    t.ui.restyle_subtree(list, true);
    for (const auto& [row, style] : made) {
      EXPECT_EQ(testing::difference(*style, *t.ui.node(cell_of(t.ui, list, row))->computed), "") << "row " << row;
    }
  }
}

}  // namespace
}  // namespace dori_ui::ui
