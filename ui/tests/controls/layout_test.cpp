#include <gtest/gtest.h>

#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

TEST(ControlLayout, ProgressBarsStepInHalfPixelsOfWholePixelWidths) {
  const struct {
    double width;
    double progress;
    double bar;
  } cases[] = {{100, 0.333, 33}, {100, 0.3375, 33.5}, {100, 1.5, 100}, {100, -1, 60}, {100.7, 1, 100}, {100, 0, 0}};
  for (const auto& c : cases) {
    Laid t;
    const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
    const NodeId bar = t.ui.progress_bar(c.progress);
    t.ui.insert_child(root, Ui::kEnd, bar);
    t.ui.resize(bar, c.width, 10);
    t.show(root, 400, 100);
    t.ui.resize(bar, c.width, 10);
    t.ui.layout_control(bar);
    const NodeId fill = t.ui.node(bar)->children[1];
    EXPECT_EQ(t.ui.node(fill)->width, c.bar) << c.width << " at " << c.progress;
    EXPECT_EQ(t.ui.node(t.ui.node(bar)->children[0])->width, c.width);
  }
}

TEST(ControlLayout, SliderTrackAndThumb) {
  Laid t;
  const NodeId slider = t.ui.slider(0, 100, 0);
  const NodeId track = t.ui.node(slider)->children[0];
  const NodeId thumb = t.ui.node(slider)->children[1];
  t.ui.set_pref_size(thumb, 16, 16);
  t.ui.set_pref_size(track, 10, 4);
  t.show(slider, 200, 20);
  EXPECT_EQ(t.ui.slider_track(slider), (SliderTrack{8, 184, 2}));
  EXPECT_EQ(t.at(track), (Rect{8, 8, 184, 4}));
  EXPECT_EQ(t.at(thumb), (Rect{0, 2, 16, 16})) << "the minimum centres the thumb on the track start";
  t.ui.set_slider_value(slider, 100);
  EXPECT_EQ(t.at(thumb).x, 184);
  t.ui.set_slider_value(slider, 50);
  EXPECT_EQ(t.at(thumb).x, 92);
}

TEST(ControlLayout, VerticalSliderHasItsMinimumAtTheBottom) {
  Laid t;
  const NodeId slider = t.ui.slider(0, 100, 0);
  t.ui.node(slider)->kind.get<node::SliderData>()->vertical = true;
  const NodeId track = t.ui.node(slider)->children[0];
  const NodeId thumb = t.ui.node(slider)->children[1];
  t.ui.set_pref_size(thumb, 16, 16);
  t.ui.set_pref_size(track, 4, 10);
  t.show(slider, 20, 200);
  EXPECT_EQ(t.ui.slider_track(slider), (SliderTrack{8, 184, 2}));
  EXPECT_EQ(t.at(track), (Rect{8, 8, 4, 184}));
  EXPECT_EQ(t.at(thumb), (Rect{2, 184, 16, 16}));
  t.ui.set_slider_value(slider, 100);
  EXPECT_EQ(t.at(thumb).y, 0);
}

TEST(ControlLayout, ScrollBarThumbFollowsTheVisibleShare) {
  Laid t;
  const NodeId bar = t.ui.scroll_bar(true);
  const auto* data = t.ui.node(bar)->kind.get<node::ScrollBarData>();
  t.ui.set_pref_size(data->decrement_button, 16, 16);
  t.ui.set_pref_size(data->increment_button, 16, 16);
  t.show(bar, 16, 200);
  EXPECT_EQ(data->track_length, 168);
  EXPECT_EQ(data->thumb_length, 26) << "25.2 snapped up";
  EXPECT_EQ(t.at(data->track), (Rect{0, 16, 16, 168}));
  EXPECT_EQ(t.at(data->increment_button), (Rect{0, 184, 16, 16}));
  EXPECT_EQ(t.at(data->thumb), (Rect{0, 16, 16, 26}));
  t.ui.node(bar)->kind.get<node::ScrollBarData>()->value = 100;
  t.ui.position_thumb(bar);
  EXPECT_EQ(t.at(data->thumb).y, 16 + 168 - 26);
}

}  // namespace
}  // namespace dori_ui::ui
