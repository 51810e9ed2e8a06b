#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/scroll/glide.hpp"
#include "scroll/scroll_fixture.hpp"

namespace dori_ui::scroll {
namespace {

using namespace std::chrono_literals;
using node::NodeId;
using testing::ScrolledPane;

TEST(ScrollGlide, CoversItsShareOfTheDistanceEachFrameAndEndsWithinHalfAPixel) {
  ScrolledPane s;
  s.t.ui.glide_to(s.pane, 0, 0.5);  // 300 px down
  const std::size_t slot = glide_state(s.t.ui, s.pane)->slot;
  struct Frame {
    double advance_ms;
    double pixels;
    bool running;
  };
  // 1 - exp(-min(dt, 50) / 32) of the remaining distance per frame; the
  // first frame counts 16 ms whatever the clock says.
  const Frame frames[] = {
      {5, 118.04080208620998, true},  {16, 189.63616764856732, true}, {16, 233.06095195547107, true},
      {100, 285.9688132848123, true}, {33, 294.99702630495375, true}, {8, 296.10368016861236, true},
      {50, 299.1832869953585, true},  {50, 299.82880765419276, true}, {50, 300, false},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(std::to_string(f.pixels));
    s.frame(f.advance_ms);
    EXPECT_NEAR(s.pixels(), f.pixels, 1e-9);
    EXPECT_EQ(s.t.ui.pulse_wake_delay(), f.running ? std::optional{16ms} : std::nullopt);
  }
  EXPECT_EQ(s.data().v_value, 0.5) << "ends on the target";
  EXPECT_EQ(s.t.ui.animation(slot), nullptr) << "the slot is free again";
  const std::shared_ptr<Glide> glide = glide_state(s.t.ui, s.pane);
  ASSERT_TRUE(glide) << "the state stays for the next glide";
  EXPECT_FALSE(glide->active || glide->registered);
}

TEST(ScrollGlide, RetargetingKeepsTheMotionAndOnlyOutsideSettersStopIt) {
  ScrolledPane s;
  int v_events = 0;
  s.t.ui.on(s.pane, event::kVScrollChanged, [&](ui::Ui&, NodeId) { ++v_events; });
  s.t.ui.glide_to(s.pane, 0, 0.5);
  s.frame(16);
  const std::size_t animations = s.t.ui.animation_count();
  s.t.ui.glide_to(s.pane, 0, 1.0);
  EXPECT_EQ(s.t.ui.animation_count(), animations) << "one slot per node";
  s.frame(16);
  const double f = glide_fraction(16);
  EXPECT_NEAR(s.pixels(), 300 * f + (600 - 300 * f) * f, 1e-9) << "on from where it was";
  EXPECT_EQ(v_events, 2);

  s.t.ui.apply_vvalue(s.pane, 0.25);
  EXPECT_TRUE(glide_state(s.t.ui, s.pane)->active) << "the glide's own way of applying";
  s.t.ui.set_vvalue(s.pane, 0.25);
  EXPECT_TRUE(glide_state(s.t.ui, s.pane)->active) << "no change, no stop";
  s.t.ui.set_vvalue(s.pane, 0.1);
  EXPECT_FALSE(glide_state(s.t.ui, s.pane)->active);
  s.frame(16);
  EXPECT_EQ(s.data().v_value, 0.1);
  EXPECT_EQ(s.t.ui.pulse_wake_delay(), std::nullopt) << "an idle window sleeps";
}

TEST(ScrollGlide, ListViewsGlideTheirOffsetAndARemovedNodeFreesItsSlot) {
  ScrolledPane s;
  std::vector<node::SharedText> items(100, std::make_shared<const std::string>("row"));
  const NodeId list = s.t.ui.list_view(items, [](ui::Ui& u, std::size_t, std::string_view t) { return u.text_node(t); });
  s.t.ui.set_pref_size(list, 200, 100);
  s.t.ui.set_content(s.pane, list);
  s.t.ui.glide_to(list, 0, 200);
  s.frame(16);
  EXPECT_NEAR(s.t.ui.node(list)->kind.get<node::ListViewData>()->scroll_offset, 200 * glide_fraction(16), 1e-9);
  s.settle();
  EXPECT_EQ(s.t.ui.node(list)->kind.get<node::ListViewData>()->scroll_offset, 200);

  s.t.ui.glide_to(s.pane, 0, 1.0);
  const std::size_t slot = glide_state(s.t.ui, s.pane)->slot;
  s.t.ui.destroy(s.pane);
  s.frame(16);
  EXPECT_EQ(s.t.ui.animation(slot), nullptr);
  EXPECT_EQ(s.t.ui.pulse_wake_delay(), std::nullopt);
}

}  // namespace
}  // namespace dori_ui::scroll
