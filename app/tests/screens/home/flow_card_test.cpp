// The flow card over a real node tree: the content fills the card, and the
// outline reaches the picture's overlay and the edge.

#include "dori/launcher/screens/home/flow_card.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_ui::ui::Ui;

// Expected text for width 400, height 600 and a step at 200. The top corners have radius 30. At
// the step each side turns in by two arcs of 18, so the right side moves from 400 to 364 (400 -
// 36) between y 182 and 218. The lower part ends in corners of 22: 578 is 600 - 22, and 342 is 364
// - 22. The tests compare characters, so "0" and "400.0" must keep their exact form.
constexpr const char* kStepped400x600 =
    "M 30.0 0 H 370.0 A 30.0 30.0 0 0 1 400.0 30.0 V 182.0 A 18.0 18.0 0 0 1 382.0 200.0 "
    "A 18.0 18.0 0 0 0 364.0 218.0 V 578.0 A 22.0 22.0 0 0 1 342.0 600.0 H 58.0 A 22.0 22.0 0 0 1 36.0 578.0 "
    "V 218.0 A 18.0 18.0 0 0 0 18.0 200.0 A 18.0 18.0 0 0 1 0 182.0 V 30.0 A 30.0 30.0 0 0 1 30.0 0 Z";
// The same size without a step: four corners of radius 30, hence 370 (400 - 30) and 570 (600 -
// 30).
constexpr const char* kPlain400x600 =
    "M 30.0 0 H 370.0 A 30.0 30.0 0 0 1 400.0 30.0 V 570.0 A 30.0 30.0 0 0 1 370.0 600.0 "
    "H 30.0 A 30.0 30.0 0 0 1 0 570.0 V 30.0 A 30.0 30.0 0 0 1 30.0 0 Z";

// Home's card: a top section 200 high and a lower section in the content
// column, the picture with its outline overlay, and the edge.
struct Card {
  // Must stay the first member: the initialisers below it create nodes in this Ui, and content
  // takes top and lower, so those two come before it.
  Ui ui;
  NodeId top = ui.vbox({}, 0);
  NodeId lower = ui.vbox({}, 0);
  NodeId content = ui.vbox({top, lower}, 0);
  NodeId picture = ui.image_view(std::nullopt);
  NodeId outline = ui.svg_path("");
  NodeId edge = ui.svg_path("");
  NodeId card;

  Card() {
    ui.set_pref_size(top, -1, 200);
    ui.set_managed(picture, false);
    ui.set_overlay(picture, outline);
    ui.set_managed(edge, false);
    // The ids go in twice: to FlowCard, which works on them, and as the node's children. The
    // outline is not among the children because it is already the picture's overlay.
    card = ui.create(dori_ui::node::Kind(std::make_shared<FlowCard>(top, lower, content, picture, outline, edge)),
                     "FlowCard", {"flow-card"}, {picture, content, edge});
  }

  // No window drives the layout here, so the size is set by hand and the pass is run on the card
  // directly.
  void lay_out(double width, double height) {
    ui.resize(card, width, height);
    ui.request_layout(card);
    ui.layout_node(card);
  }
  // Hands out the shared pointer itself, so a test can tell a kept string from an equal new one.
  // The node must be a shape with SVG path geometry.
  std::shared_ptr<const std::string> path_of(NodeId shape) {
    auto* s = ui.node(shape)->kind.get<dori_ui::node::Shape>();
    return std::get<dori_ui::node::SvgPath>(s->geometry).path;
  }
  std::string path(NodeId shape) { return *path_of(shape); }
};

TEST(FlowCard, LowerSectionWithItemsStepsInBelowTheTopSection) {
  Card c;
  // A bare region is enough: having a child, not what the child shows, is what makes the lower
  // section count as filled.
  c.ui.insert_child(c.lower, Ui::kEnd, c.ui.region());
  c.lay_out(400, 600);
  EXPECT_EQ(c.path(c.edge), kStepped400x600);
  EXPECT_EQ(c.path(c.outline), kStepped400x600);
  // The content fills the card; the picture is sized to it.
  const auto* content = c.ui.node(c.content);
  EXPECT_EQ(content->width, 400);
  EXPECT_EQ(content->height, 600);
  const auto* view = c.ui.node(c.picture)->kind.get<dori_ui::node::ImageViewData>();
  EXPECT_EQ(view->fit_width, 400);
  EXPECT_EQ(view->fit_height, 600);
}

TEST(FlowCard, EmptyLowerSectionGivesThePlainRectangle) {
  Card c;
  c.lay_out(400, 600);
  EXPECT_EQ(c.path(c.edge), kPlain400x600);
  EXPECT_EQ(c.path(c.outline), kPlain400x600);
}

TEST(FlowCard, SameSizeKeepsThePathText) {
  Card c;
  c.ui.insert_child(c.lower, Ui::kEnd, c.ui.region());
  c.lay_out(400, 600);
  // Holding this pointer also keeps the old string alive, so a newly stored string could not turn
  // up at the same address and pass for it.
  const auto first = c.path_of(c.edge);
  c.lay_out(400, 600);
  EXPECT_EQ(c.path_of(c.edge), first);  // not stored again, so no new layout
  // The size stays 400 by 600 and only the child goes, so the outline has to be renewed for a
  // changed step as well as for a changed size.
  c.ui.destroy(c.ui.children(c.lower).front());
  c.lay_out(400, 600);
  EXPECT_EQ(c.path(c.edge), kPlain400x600);
}

TEST(FlowCard, SizesAreTheContentColumns) {
  Card c;
  c.ui.set_pref_size(c.top, 320, 200);
  // The expected sizes are asked of the content column itself, so the picture and the edge must
  // add nothing to the card's own answer.
  EXPECT_EQ(c.ui.compute_size(c.card, 1, 0, -1), c.ui.compute_size(c.content, 1, 0, -1));
  EXPECT_EQ(c.ui.compute_size(c.card, 1, 1, 320), c.ui.compute_size(c.content, 1, 1, 320));
  EXPECT_EQ(c.ui.compute_size(c.card, 0, 1, 320), c.ui.compute_size(c.content, 0, 1, 320));
}

TEST(FlowCardOutline, StepOnlyAboveTheLastPixel) {
  // The step is drawn only while it is less than height - 1: at height 600, 599 is already plain.
  // For 0 by 0 the limit is -1, so step 0 is plain; for 0 by 100 it is 99, so step 0 is drawn.
  // Nothing is clamped, which is why -30.0 (0 - 30) appears in the last two texts.
  const struct {
    double width, height, step;
    const char* want;
  } cases[] = {
      {400, 600, 200, kStepped400x600},
      {400, 600, 599, kPlain400x600},
      {400, 600, 600, kPlain400x600},
      {400, 600, 1000, kPlain400x600},
      {0, 0, 0,
       "M 30.0 0 H -30.0 A 30.0 30.0 0 0 1 0.0 30.0 V -30.0 A 30.0 30.0 0 0 1 -30.0 0.0 "
       "H 30.0 A 30.0 30.0 0 0 1 0 -30.0 V 30.0 A 30.0 30.0 0 0 1 30.0 0 Z"},
      {0, 100, 0,
       "M 30.0 0 H -30.0 A 30.0 30.0 0 0 1 0.0 30.0 V -18.0 A 18.0 18.0 0 0 1 -18.0 0.0 "
       "A 18.0 18.0 0 0 0 -36.0 18.0 V 78.0 A 22.0 22.0 0 0 1 -58.0 100.0 H 58.0 A 22.0 22.0 0 0 1 36.0 78.0 "
       "V 18.0 A 18.0 18.0 0 0 0 18.0 0.0 A 18.0 18.0 0 0 1 0 -18.0 V 30.0 A 30.0 30.0 0 0 1 30.0 0 Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flow_card_outline(c.width, c.height, c.step), c.want) << c.width << "x" << c.height << " step " << c.step;
  }
  // Just under the limit of 599 the step is back. Only the difference from the plain outline is
  // checked, not the exact text.
  EXPECT_NE(flow_card_outline(400, 600, 598.9), kPlain400x600);
}

}  // namespace
}  // namespace dori_launcher::screens::home
