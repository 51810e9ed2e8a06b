// The built-in controls in the base sheet, laid out by the layout pass and
// painted at scale 1, against golden images.

#include <gtest/gtest.h>

#include "dori/ui/css/sheets.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Scene;

// A window root in the base sheet's palette.
struct Controls : Scene {
  Controls(double width, double height) : Scene(width, height) {
    ui.set_base_sheet(css::default_stylesheet());
    ui.add_class(root, "root");
    // The backdrop is set on the root itself, so the controls are painted over one opaque colour.
    ui.set_style(root, "-fx-background-color: #18181b;");
  }
  // Hands the id back so that a control can be made, placed and kept in one expression.
  NodeId at(NodeId id, double x, double y) {
    ui.insert_child(root, Ui::kEnd, id);
    ui.relocate(id, x, y);
    return id;
  }
  // Layout has to come before the paint, and both after the last change of a size or state;
  // otherwise the picture would show boxes not yet computed.
  dori_canvas::gfx::Image laid_out() {
    ui.layout();
    return paint();
  }
};

// Two tabs in a header over the first tab's content.
NodeId tab_pane(Ui& ui) {
  // Items and buttons are filled in step: the button at an index belongs to the item at the same
  // index, which carries the text and the content label.
  node::ChoiceListData data;
  for (const char* text : {"General", "Java"}) {
    data.items.push_back({std::make_shared<const std::string>(text), ui.label(node::kLabel, "Label", {"label"}, text)});
    data.buttons.push_back(ui.button(text));
  }
  data.header = ui.hbox(data.buttons, 4);
  data.holder = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {"tab-content-area"});
  // The two handles are copied out first because `data` is moved from in the very call that also
  // lists them as children.
  const NodeId header = data.header;
  const NodeId holder = data.holder;
  const NodeId tabs = ui.create(node::Kind(std::move(data)), "TabPane", {"tab-pane"}, {header, holder});
  // The holder was created without children and the content labels sit only in the data, so the
  // choice is refreshed once the pane has a handle to pass.
  ui.refresh_choice(tabs);
  ui.set_pref_size(tabs, 150, 70);
  return tabs;
}

TEST(ControlGolden, ButtonsAndRanges) {
  Controls s(280, 110);
  s.at(s.ui.button("Play"), 8, 8);
  const NodeId check = s.at(s.ui.check_box("Fullscreen"), 80, 12);
  // One box is ticked and the other left clear, so a single picture covers both states.
  s.ui.set_selected(check, true);
  s.at(s.ui.check_box("Snapshots"), 170, 12);
  const NodeId combo = s.at(s.ui.combo_box({"Fabric", "Forge"}), 8, 48);
  s.ui.select(combo, 0);
  s.at(s.ui.slider(0, 100, 30), 110, 52);
  s.at(s.ui.progress_bar(0.6), 110, 92);
  EXPECT_TRUE(testing::matches_golden(s.laid_out(), "controls_x1"));
}

TEST(ControlGolden, TitledAndTabPanes) {
  Controls s(340, 120);
  const NodeId pane = s.at(s.ui.titled_pane("Memory", s.ui.label(node::kLabel, "Label", {"label"}, "4 GB")), 8, 8);
  s.ui.set_pref_size(pane, 150, 80);
  const NodeId collapsed = s.at(s.ui.titled_pane("Collapsed", s.ui.region()), 8, 92);
  // Animation goes off before the collapse. Left on, the picture could catch the pane partly
  // closed, and the golden would depend on timing.
  s.ui.node(collapsed)->kind.get<node::TitledPaneData>()->animated = false;
  s.ui.set_expanded(collapsed, false);
  s.at(tab_pane(s.ui), 176, 8);
  EXPECT_TRUE(testing::matches_golden(s.laid_out(), "panes_x1"));
}

}  // namespace
}  // namespace dori_ui::ui
