#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/scroll/glide.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/textinput/scroll.hpp"
#include "scroll/scroll_fixture.hpp"
#include "textinput/input_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::scroll {
namespace {

using namespace std::chrono_literals;
using node::NodeId;
using testing::ScrolledPane;
using testing::SmoothScroll;
using event::EventType;
using event::MouseButton;
namespace key = event::key;

// The pointer over the window at (x, y), then a wheel or trackpad turn.
void turn(ui::Ui& ui, double dy, bool precise, double x = 100, double y = 100) {
  event::handle_pointer_moved(ui, 0, std::pair{x, y});
  event::handle_scroll(ui, 0, {}, precise, 0, dy);
}

TEST(ScrollInput, WheelLinesGlideAndAddUpWhileATrackpadMovesAtOnce) {
  const SmoothScroll smooth(true);
  ScrolledPane s;
  for (int i = 0; i < 3; ++i) turn(s.t.ui, -kWheelLine, false);
  EXPECT_EQ(s.pixels(), 0) << "nothing moves before the next frame";
  s.frame(16);
  EXPECT_NEAR(s.pixels(), 240 * glide_fraction(16), 1e-9);
  s.settle();
  EXPECT_NEAR(s.pixels(), 240, 1e-9) << "three lines of 80 px";
  EXPECT_EQ(s.t.ui.pulse_wake_delay(), std::nullopt);

  turn(s.t.ui, -25, true);
  EXPECT_NEAR(s.pixels(), 265, 1e-9) << "a trackpad's pixels, at once";
  EXPECT_FALSE(glide_state(s.t.ui, s.pane)->active);
}

TEST(ScrollInput, WithoutSmoothScrollingALineMovesAtOnce) {
  const SmoothScroll at_once(false);
  ScrolledPane s;
  turn(s.t.ui, -kWheelLine, false);
  EXPECT_NEAR(s.pixels(), 80, 1e-9);
  EXPECT_EQ(s.t.ui.animation_count(), 0u);
}

TEST(ScrollInput, APaneAtItsEndLetsTheWheelPassToTheOuterPane) {
  const SmoothScroll at_once(false);
  testing::Laid t;
  const NodeId inner = t.ui.scroll_pane(t.fixed(100, 1000));
  t.ui.set_pref_size(inner, 300, 200);
  const NodeId outer = t.ui.scroll_pane(t.ui.vbox({inner, t.fixed(300, 1000)}, 0));
  t.show(outer, 400, 400);
  const auto v = [&](NodeId pane) { return t.ui.node(pane)->kind.get<node::ScrollPaneData>()->v_value; };
  turn(t.ui, -kWheelLine, false);
  EXPECT_GT(v(inner), 0);
  EXPECT_EQ(v(outer), 0);
  t.ui.set_vvalue(inner, 1);
  turn(t.ui, -kWheelLine, false);
  EXPECT_EQ(v(inner), 1);
  EXPECT_GT(v(outer), 0) << "the inner pane cannot move further down";
}

// The pane's vertical bar with 12 px arrow buttons: a 376 px track from
// y = 12 and a thumb of 0.4 of it (the viewport's share), 150.4 snapped
// up to 151 px.
struct BarScene : ScrolledPane {
  BarScene() {
    const auto& bar = *t.ui.node(data().v_bar)->kind.get<node::ScrollBarData>();
    t.ui.set_pref_height(bar.decrement_button, 12);
    t.ui.set_pref_height(bar.increment_button, 12);
    t.ui.layout();
  }
  void press(double x, double y) { testing::Pointer{t.ui, 0}.press(x, y); }
  void move(double x, double y) { testing::Pointer{t.ui, 0}.move(x, y); }
  void release() { testing::Pointer{t.ui, 0}.release(); }
};

TEST(ScrollInput, BarPressesStepByUnitsAndBlocksAndDriveThePane) {
  struct Case {
    const char* name;
    double from;
    double press_y;
    double value;
  };
  const Case cases[] = {
      {"decrement button", 0.5, 6, 0.46},
      {"decrement button at the start", 0.02, 6, 0},
      {"increment button", 0.5, 394, 0.54},
      {"track before the thumb", 0.5, 50, 0.14},  // the thumb spans 124.5 to 275.5
      {"track after the thumb", 0.5, 350, 0.86},
      {"track before the thumb near the start", 0.2, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarScene s;
    s.t.ui.set_vvalue(s.pane, c.from);
    s.press(394, c.press_y);
    s.release();
    EXPECT_NEAR(s.data().v_value, c.value, 1e-12);
    EXPECT_NEAR(s.t.ui.node(s.data().v_bar)->kind.get<node::ScrollBarData>()->value, c.value, 1e-12);
  }
}

TEST(ScrollInput, ThumbDragsFollowThePointerAcrossTheFreeTrack) {
  BarScene s;
  s.t.ui.node(s.pane)->kind.get<node::ScrollPaneData>()->pannable = true;
  const double free = 376 - 151;
  s.press(394, 80);  // on the thumb (12 to 163)
  s.move(394, 80 + free);
  EXPECT_NEAR(s.data().v_value, 1, 1e-12) << "the whole free track is the whole range";
  s.move(394, 80 + free / 2);
  EXPECT_NEAR(s.data().v_value, 0.5, 1e-12) << "the bar's drag, not a pan";
  s.move(394, 2000);
  EXPECT_EQ(s.data().v_value, 1);
  s.release();
  s.move(394, 80);
  EXPECT_EQ(s.data().v_value, 1) << "the drag ended";
}

TEST(ScrollInput, APannablePaneFollowsAPrimaryDragUntilTheRelease) {
  for (const bool pannable : {true, false}) {
    SCOPED_TRACE(pannable);
    BarScene s;
    s.t.ui.node(s.pane)->kind.get<node::ScrollPaneData>()->pannable = pannable;
    s.press(100, 300);
    s.move(100, 150);
    EXPECT_NEAR(s.data().v_value, pannable ? 0.25 : 0, 1e-12) << "150 px up of 600";
    s.move(100, 600);
    EXPECT_EQ(s.data().v_value, 0) << "limited to the range";
    s.release();
    EXPECT_FALSE(s.data().pan);
    s.move(100, 100);
    EXPECT_EQ(s.data().v_value, 0);
  }
}

TEST(ScrollInput, KeysScrollOnlyTheFocusedPaneAndNeverGlide) {
  const SmoothScroll smooth(true);
  ScrolledPane s;
  const auto press = [&](event::Key k) { event::handle_key_event(s.t.ui, 0, k, true, {}); };
  press(key::kDown);
  EXPECT_EQ(s.pixels(), 0) << "not focused";
  s.t.ui.windows()[0].system_focus = true;
  s.t.ui.focus(s.pane);
  ASSERT_EQ(s.t.ui.focused_node(0), s.pane);
  struct Step {
    event::Key key;
    double pixels;
  };
  for (const Step step : {Step{key::kDown, 10}, {key::kPageDown, 410}, {key::kUp, 400}, {key::kEnd, 600},
                          {key::kPageUp, 200}, {key::kHome, 0}, {key::kPageUp, 0}}) {
    press(step.key);
    EXPECT_NEAR(s.pixels(), step.pixels, 1e-9) << static_cast<int>(step.key);
  }
  EXPECT_EQ(s.t.ui.animation_count(), 0u);
  event::InputEvent left;
  left.type = EventType::KeyPressed;
  left.key = key::kLeft;
  EXPECT_FALSE(textinput::handle_input(s.t.ui, s.pane, left).consumed) << "no sideways keys";
  left.key = key::kHome;
  EXPECT_TRUE(textinput::handle_input(s.t.ui, s.pane, left).consumed);
}

TEST(ScrollInput, TextAreasTakeTheWheelsPixelsAndFollowTheirBar) {
  const SmoothScroll smooth(true);
  // 102 px of text in a 52 px area: the wheel, like the caret at the end,
  // scrolls up to 50 px.
  testing::TextInput area("1\n2\n3\n4\n5\n6", true, false, 100, 52);
  textinput::layout_input(area.ui, area.input);
  area.ui.layout_node(area.bar);
  ASSERT_EQ(area.data_of().scroll_y, 50);
  struct Case {
    double dy;
    bool precise;
    bool consumed;
    double scroll_y;
  };
  for (const Case c : {Case{20, false, true, 30}, {-10, false, true, 40}, {-30, true, true, 50}, {-5, false, false, 50},
                       {100, true, true, 0}}) {
    event::InputEvent e;
    e.type = EventType::Scroll;
    e.delta_y = c.dy;
    e.precise = c.precise;
    EXPECT_EQ(textinput::handle_input(area.ui, area.content, e).consumed, c.consumed) << c.dy;
    EXPECT_EQ(area.data_of().scroll_y, c.scroll_y) << c.dy;
    EXPECT_EQ(area.ui.node(area.bar)->kind.get<node::ScrollBarData>()->value, c.scroll_y);
  }
  // A press on the bar's track after the thumb scrolls the text a block on.
  event::InputEvent press;
  press.type = EventType::Pressed;
  press.button = MouseButton::Primary;
  press.scene_y = 50;
  textinput::handle_input(area.ui, area.bar, press);
  EXPECT_EQ(area.data_of().scroll_y, 10);

  testing::TextInput field("one line", false, false, 100, 30);
  event::InputEvent e;
  e.type = EventType::Scroll;
  e.delta_y = -40;
  EXPECT_FALSE(textinput::handle_input(field.ui, field.input, e).consumed);
}

TEST(ScrollInput, AListsBarStopsItsGlideAndSetsItsOffset) {
  const SmoothScroll smooth(true);
  ScrolledPane s;
  std::vector<node::SharedText> items(100, std::make_shared<const std::string>("row"));
  const NodeId list = s.t.ui.list_view(items, [](ui::Ui& u, std::size_t, std::string_view t) { return u.text_node(t); });
  s.t.ui.set_pref_size(list, 200, 100);
  s.t.ui.set_content(s.pane, list);
  s.t.ui.layout();
  turn(s.t.ui, -kWheelLine, false, 50, 50);
  ASSERT_TRUE(glide_state(s.t.ui, list)->active);
  const NodeId bar = s.t.ui.node(list)->kind.get<node::ListViewData>()->scroll_bar;
  event::InputEvent press;
  press.type = EventType::Pressed;
  press.button = MouseButton::Primary;
  press.scene_x = 190;
  press.scene_y = 90;  // after the thumb
  textinput::handle_input(s.t.ui, bar, press);
  EXPECT_FALSE(glide_state(s.t.ui, list)->active);
  EXPECT_EQ(s.t.ui.node(list)->kind.get<node::ListViewData>()->scroll_offset, 10) << "one block of 10 px";
}

}  // namespace
}  // namespace dori_ui::scroll
