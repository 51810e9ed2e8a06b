// The cards of a scroll pane whose pictures come as they near the view:
// those within a view's height of it come, those more than three views'
// heights away go, those between keep what they had, and removed cards
// are forgotten.

#include "dori/launcher/widgets/near_view.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;

// A 300 x 400 window over 500 cards of 100 high, one under the other.
struct Cards {
  dori_ui::testing::Laid t;
  NodeId content = t.ui.vbox({}, 0);
  NodeId pane = t.ui.scroll_pane(content);
  std::size_t window = dori_ui::testing::add_window(t.ui, pane);
  std::shared_ptr<NearView> near = NearView::make();
  std::vector<NodeId> cards;
  std::vector<int> pictures = std::vector<int>(500, 0);  // +1 a come, -1 a go

  Cards() {
    t.ui.windows()[window].width = 300;
    t.ui.windows()[window].height = 400;
    near->watch(t.ui, pane, content);
    for (std::size_t i = 0; i < 500; ++i) {
      cards.push_back(t.fixed(200, 100));
      t.ui.insert_child(content, dori_ui::ui::Ui::kEnd, cards.back());
      near->add(t.ui, cards.back(), [this, i](dori_ui::ui::Ui&) { ++pictures[i]; },
                [this, i](dori_ui::ui::Ui&) { --pictures[i]; });
    }
    frame();
  }
  void frame() {
    for (int i = 0; i < 3; ++i) {
      t.ui.layout();
      t.ui.run_posted_tasks();
    }
  }
  void scroll_to(double y) {
    apply_scroll_offset(t.ui, pane, {y, 0});
    frame();
  }
  std::vector<std::size_t> shown() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_TRUE(pictures[i] == 0 || pictures[i] == 1) << i;
      if (pictures[i] == 1) out.push_back(i);
    }
    return out;
  }
};

std::vector<std::size_t> range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i <= to; ++i) out.push_back(i);
  return out;
}

TEST(NearView, OnlyTheCardsNearTheViewHaveTheirPictures) {
  Cards c;
  EXPECT_EQ(c.shown(), range(0, 8)) << "the view's 4 cards and the 4 below, the ninth touching that edge";
  EXPECT_EQ(c.near->near_count(), 9u);

  c.scroll_to(20'000);  // cards 200-203 in the view
  EXPECT_EQ(c.shown(), range(195, 208)) << "the first ones went, more than three views away";

  c.scroll_to(19'400);  // 194-197 in the view: 205-208 are less than three views below
  EXPECT_EQ(c.shown(), range(189, 208)) << "the near ones came, the ones between kept theirs";

  c.scroll_to(0);
  EXPECT_EQ(c.shown(), range(0, 8));
}

TEST(NearView, RemovedCardsAreForgotten) {
  Cards c;
  for (std::size_t i = 0; i < 4; ++i) c.t.ui.destroy(c.cards[i]);
  c.frame();
  EXPECT_EQ(c.shown(), range(0, 12)) << "the cards below moved up and came; the gone ones never went";
  EXPECT_EQ(c.near->near_count(), 9u);

  // The page closes: the watch goes with its pane, no step runs.
  const std::weak_ptr<NearView> watch = c.near;
  c.near.reset();
  c.t.ui.destroy(c.pane);
  c.frame();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(c.shown(), range(0, 12));
}

}  // namespace
}  // namespace dori_launcher::widgets
