#include "dori/launcher/shell/scroll_keeper.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_launcher::shell::scroll_keeper {
namespace {

using namespace std::chrono_literals;

struct Host {
  dori::testsupport::FakeClock clock;
  dori_ui::testing::Laid t;
  NodeId host = t.ui.stack_pane({});

  Host() {
    restore(t.ui, host);  // records are per thread: none left from an earlier Ui
    t.ui.replace_children(host, {page(1000)});
    t.show(host, 400, 400);
  }
  // A page of one scroll pane over content of the height.
  NodeId page(double height) { return t.ui.scroll_pane(t.fixed(300, height)); }
  NodeId pane() { return scroll_panes(t.ui, host).at(0); }
  double pixels() { return measure(t.ui, host).at(0).first; }
  void scroll_to(double px) {
    widgets::apply_scroll_offset(t.ui, pane(), {px, 0});
    t.ui.layout();
  }
  void settle() {
    t.ui.run_posted_tasks();
    t.ui.layout();
  }
  void rebuild(double height) {
    keep(t.ui, host, page(height));
    t.ui.layout();
    settle();
  }
};

TEST(ScrollKeeper, RebuiltContentReturnsToThePositionAndClampsAtTheEnd) {
  Host h;
  h.scroll_to(300);
  EXPECT_NEAR(h.pixels(), 300, 1e-6);
  h.rebuild(1000);
  EXPECT_NEAR(h.pixels(), 300, 1e-6);
  h.clock.advance(4s);  // the record is old: measured afresh
  h.scroll_to(500);
  h.rebuild(600);  // 200 px taller than the viewport: 500 px ends at the bottom
  EXPECT_NEAR(h.pixels(), 200, 1e-6);
}

TEST(ScrollKeeper, ASecondKeepWithinThreeSecondsReusesTheFirstPositions) {
  Host h;
  h.scroll_to(300);
  keep(h.t.ui, h.host, h.page(1000));  // not yet restored: the new pane is at the top
  h.t.ui.layout();
  h.clock.advance(1s);
  h.rebuild(1000);
  EXPECT_NEAR(h.pixels(), 300, 1e-6);
}

TEST(ScrollKeeper, ContentThatGrowsIsFollowedUntilTheHoldEnds) {
  Host h;
  h.scroll_to(500);
  keep(h.t.ui, h.host, h.page(600));
  h.t.ui.layout();
  h.settle();
  EXPECT_NEAR(h.pixels(), 200, 1e-6);
  const NodeId content = *h.t.ui.node(h.pane())->kind.get<dori_ui::node::ScrollPaneData>()->content;
  h.t.ui.set_pref_size(content, 300, 1200);
  h.t.ui.layout();
  EXPECT_NEAR(h.pixels(), 500, 1e-6);
  for (int i = 0; i < 170; ++i) {  // past 2.5 s
    h.clock.advance(16ms);
    dori_ui::anim::pulse(h.t.ui, false);
  }
  h.t.ui.set_pref_size(content, 300, 2000);
  h.t.ui.layout();
  EXPECT_GT(h.pixels(), 500 + 1);  // no longer held: the pane keeps its value, not its pixels
}

TEST(ScrollKeeper, PanesAtTheTopPostNothingAndRestoreScrollsToTheTop) {
  Host h;
  h.rebuild(1000);
  EXPECT_NEAR(h.pixels(), 0, 1e-6);
  h.scroll_to(300);
  restore(h.t.ui, h.host);
  h.t.ui.layout();
  EXPECT_NEAR(h.pixels(), 0, 1e-6);
}

TEST(ScrollKeeper, PageKeyIsTheFirstNonBlankLabelBreadthFirst) {
  dori_ui::ui::Ui ui;
  const NodeId blank = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "  ");
  const NodeId deep = ui.vbox({ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Deep")}, 0);
  const NodeId root = ui.vbox({blank, deep, ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Servers")}, 0);
  EXPECT_EQ(page_key(ui, root), "Servers");
  std::vector<NodeId> many;
  for (int i = 0; i < 450; ++i) many.push_back(ui.region());
  many.push_back(ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Too far"));
  EXPECT_EQ(page_key(ui, ui.vbox(many, 0)), std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::shell::scroll_keeper
