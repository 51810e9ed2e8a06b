/*
 * Checks where the parts of progress bars, sliders, scroll bars, labels, titled panes and tab
 * panes end up after layout. Each test builds a control through the Ui of a fresh Laid, gives its
 * parts preferred sizes, shows it at a fixed size and compares the resulting geometry with numbers
 * worked out by hand. Sizes and styles set before show are taken up by its layout pass; a field
 * written directly afterwards needs an explicit layout or positioning call. The expected numbers
 * follow from the window size, so changing one means recomputing the others.
 */
#include <gtest/gtest.h>

#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

// The filled part is cut down, not rounded, to a half pixel: 0.3375 of 100 is 33.75 and gives
// 33.5. A width of 100.7 counts as 100 first. Progress above 1 is limited to the full width, while
// a negative one does not count as 0 but gives a bar of 60.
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
    // Set again because the layout pass in show may have given the bar another size;
    // layout_control then works from exactly c.width.
    t.ui.resize(bar, c.width, 10);
    t.ui.layout_control(bar);
    const NodeId fill = t.ui.node(bar)->children[1];
    EXPECT_EQ(t.ui.node(fill)->width, c.bar) << c.width << " at " << c.progress;
    // The track, the first child, keeps the full width with its fraction, 100.7 included; just the
    // fill is cut to steps.
    EXPECT_EQ(t.ui.node(t.ui.node(bar)->children[0])->width, c.width);
  }
}

TEST(ControlLayout, AProgressBarWhoseTrackWasRemovedStillSizesItsBar) {
  Laid t;
  const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  const NodeId bar = t.ui.progress_bar(0.5);
  t.ui.insert_child(root, Ui::kEnd, bar);
  // Both handles are read before the removal, while the positions in the child list are still
  // track first and thumb or fill second.
  const NodeId track = t.ui.node(bar)->children[0];
  const NodeId fill = t.ui.node(bar)->children[1];
  t.ui.remove(track);  // freed, not detached: the bar keeps its handle
  t.ui.resize(bar, 100, 10);
  t.show(root, 400, 100);
  t.ui.resize(bar, 100, 10);
  t.ui.layout_control(bar);
  EXPECT_EQ(t.ui.node(fill)->width, 50);
}

// A slider whose thumb prefers 16 x 16, shown alone in a window.
struct Sliding {
  Laid t;
  NodeId slider;
  NodeId track;
  NodeId thumb;

  // The value starts at min, so the first thumb position a test sees is the one for the minimum.
  Sliding(double min, double max, bool vertical, double track_width, double track_height) {
    slider = t.ui.slider(min, max, min);
    // Written straight into the slider's data, so it has to happen before show lays the slider
    // out.
    t.ui.node(slider)->kind.get<node::SliderData>()->vertical = vertical;
    track = t.ui.node(slider)->children[0];
    thumb = t.ui.node(slider)->children[1];
    t.ui.set_pref_size(thumb, 16, 16);
    t.ui.set_pref_size(track, track_width, track_height);
  }
};

// Half the 16 px thumb is kept free at both ends, so the track starts at 8 and is 200 - 16 = 184
// long. Across the slider both parts are centred: (20 - 4) / 2 = 8 for the track, (20 - 16) / 2 =
// 2 for the thumb. At 50 the thumb's left edge is 8 + 92 - 8 = 92.
TEST(ControlLayout, SliderTrackAndThumb) {
  Sliding s(0, 100, false, 10, 4);
  // Binds by declaration order, so Sliding has to keep exactly these four members in this order.
  auto& [t, slider, track, thumb] = s;
  t.show(slider, 200, 20);
  EXPECT_EQ(t.ui.slider_track(slider), (SliderTrack{8, 184, 2}));
  EXPECT_EQ(t.at(track), (Rect{8, 8, 184, 4}));
  EXPECT_EQ(t.at(thumb), (Rect{0, 2, 16, 16})) << "the minimum centres the thumb on the track start";
  t.ui.set_slider_value(slider, 100);
  EXPECT_EQ(t.at(thumb).x, 184);
  t.ui.set_slider_value(slider, 50);
  EXPECT_EQ(t.at(thumb).x, 92);
}

// The radius of 3 widens the drawn track on both sides, from 8 to 5 and from 184 to 190, while
// slider_track, which the thumb follows, stays at 8 and 184. With min equal to max the value has
// no share of the range, and the thumb must still get a usable position.
TEST(ControlLayout, SliderTrackReachesPastItsEndsByTheRadius) {
  Sliding s(5, 5, false, 10, 6);
  auto& [t, slider, track, thumb] = s;
  t.ui.set_style(track, "-fx-background-color: red; -fx-background-radius: 3");
  t.show(slider, 200, 20);
  EXPECT_EQ(t.ui.slider_track(slider), (SliderTrack{8, 184, 2}));
  EXPECT_EQ(t.at(track), (Rect{5, 7, 190, 6}));
  EXPECT_EQ(t.at(thumb).x, 0) << "a slider without a range keeps its thumb at the minimum";
}

// The axis is turned round: the minimum puts the thumb's top at 8 + 184 - 8 = 184 and the maximum
// at 0. The preferred track size is swapped too, since the thickness is now the width of 4.
TEST(ControlLayout, VerticalSliderHasItsMinimumAtTheBottom) {
  Sliding s(0, 100, true, 4, 10);
  auto& [t, slider, track, thumb] = s;
  t.show(slider, 20, 200);
  EXPECT_EQ(t.ui.slider_track(slider), (SliderTrack{8, 184, 2}));
  EXPECT_EQ(t.at(track), (Rect{8, 8, 4, 184}));
  EXPECT_EQ(t.at(thumb), (Rect{2, 184, 16, 16}));
  t.ui.set_slider_value(slider, 100);
  EXPECT_EQ(t.at(thumb).y, 0);
}

// The two 16 px buttons leave 200 - 32 = 168 for the track, and the thumb takes 0.15 of that,
// 25.2, snapped to 26. At the far end the thumb's bottom edge meets the increment button, so its
// top is at 16 + 168 - 26 = 158.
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
  // Writing the field moves nothing by itself; position_thumb then places the thumb from the
  // stored track and thumb lengths.
  t.ui.node(bar)->kind.get<node::ScrollBarData>()->value = 100;
  t.ui.position_thumb(bar);
  EXPECT_EQ(t.at(data->thumb).y, 16 + 168 - 26);
}

// Geist 13 px: "Play" is 27 x 17 once snapped; the check box's box is 16 x 16.
struct LabelCase {
  std::uint8_t flavour;
  const char* style;
  double text_x, text_y;
  // Compared for check boxes alone; the zeros in the other rows are fillers.
  double box_x, box_y;
};

// All cases are 100 x 40. Centred text starts at (100 - 27) / 2 = 36.5, snapped to 37, and at
// 11.5, snapped to 12. In a centred check box the block of 43 starts at 28.5, snapped to 29, and
// the text follows the 16 px box at 45.
TEST(ControlLayout, LabelsAndCheckBoxesByTheirAlignment) {
  const LabelCase cases[] = {
      {node::kLabel, "", 0, 12, 0, 0},  // a plain label is CENTER_LEFT
      {node::kButton, "", 37, 12, 0, 0},  // a button CENTER
      {node::kLabel, "-fx-alignment: bottom-right", 73, 23, 0, 0},
      {node::kCheckBox, "", 16, 12, 0, 12},
      {node::kCheckBox, "-fx-alignment: top-left", 16, 0, 0, 0},
      // Box and text centred as one block of 43 x 17.
      {node::kCheckBox, "-fx-alignment: center", 45, 12, 29, 12},
      // The label's own width (26.065) counts unsnapped: the box lands on 57.935.
      {node::kCheckBox, "-fx-alignment: bottom-right", 73, 23, 58, 24},
      {node::kCheckBox, "-fx-alignment: baseline-center", 45, 12, 29, 12},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " flavour " + std::to_string(c.flavour));
    Laid t;
    const NodeId label = c.flavour == node::kCheckBox ? t.ui.check_box("Play")
                         : c.flavour == node::kButton ? t.ui.button("Play")
                                                      : t.ui.label(node::kLabel, "Label", {"label"}, "Play");
    t.ui.set_font(label, css::Font::make("Geist", 13.0));
    t.ui.set_style(label, c.style);
    // Fixes the box at 16 x 16, on which the expected text positions rest.
    if (c.flavour == node::kCheckBox) t.ui.set_pref_size(t.ui.node(label)->children[0], 16, 16);
    t.show(label, 100, 40);
    const auto placed = t.ui.data_of<controls::LabelledLayout>(label);
    ASSERT_NE(placed, nullptr) << "the layout pass lays labels out";
    EXPECT_EQ(placed->text_x, c.text_x);
    EXPECT_EQ(placed->text_y, c.text_y);
    // The whole text fits in each case, so nothing of it may be cut.
    EXPECT_EQ(placed->display_text, "Play");
    if (c.flavour == node::kCheckBox) {
      EXPECT_EQ(t.at(t.ui.node(label)->children[0]), (Rect{c.box_x, c.box_y, 16, 16}));
    }
  }
}

// A titled pane 200 wide and 300 high whose title bar prefers 20 px and
// whose content prefers 200 px.
struct Titled {
  Laid t;
  NodeId pane;
  NodeId content_pane;
  NodeId arrow;

  // The expansion is set before show, so the first layout already sees it and no animation or
  // second pass is involved in the expected numbers.
  explicit Titled(double expansion) {
    pane = t.ui.titled_pane("Title", t.fixed(50, 200));
    auto* data = t.ui.node(pane)->kind.get<node::TitledPaneData>();
    data->expansion = expansion;
    t.ui.set_pref_size(data->title_bar, 100, 20);
    content_pane = data->content_pane;
    arrow = t.ui.node(data->arrow)->children[0];
    t.show(pane, 200, 300);
  }
  // Gives the clip's rectangle in its own coordinates, or nothing when the content pane has no
  // clip. It expects the clip to be a rectangle shape; std::get throws on another geometry.
  std::optional<Rect> clip() const {
    const node::Node* c = t.ui.node(content_pane);
    if (!c->clip) return std::nullopt;
    const auto& r = std::get<node::Rectangle>(t.ui.node(*c->clip)->kind.get<node::Shape>()->geometry);
    return Rect{r.x, r.y, r.width, r.height};
  }
};

// Fully open, the content fills the 300 - 20 = 280 px below the title bar and needs no clip.
// Partly open, it keeps its preferred 200 and the clip uncovers a share: 0.5 of 200 is 100.
// Squeezing the content instead would lay it out anew at each step. The arrow turns by -90 times
// the closed share, so -45 at one half.
TEST(ControlLayout, TitledPaneClipsItsContentByTheExpansion) {
  const struct {
    double expansion;
    Rect content;
    bool shown;
    std::optional<Rect> clip;
    double rotation;
  } cases[] = {
      {1, {0, 20, 200, 280}, true, std::nullopt, 0},
      {0.5, {0, 20, 200, 200}, true, Rect{0, 0, 200, 100}, -45},
      {0, {0, 20, 200, 200}, false, Rect{0, 0, 200, 0}, -90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expansion);
    Titled p(c.expansion);
    EXPECT_EQ(p.t.at(p.t.ui.node(p.pane)->kind.get<node::TitledPaneData>()->title_bar), (Rect{0, 0, 200, 20}));
    EXPECT_EQ(p.t.at(p.content_pane), c.content);
    EXPECT_EQ(p.t.ui.node(p.content_pane)->visible, c.shown);
    EXPECT_EQ(p.clip(), c.clip);
    EXPECT_EQ(p.t.ui.node(p.arrow)->rotate, c.rotation);
  }
}

TEST(ControlLayout, AnOpenedTitledPaneDropsItsClip) {
  Titled p(0.25);
  ASSERT_EQ(p.clip(), (Rect{0, 0, 200, 50}));
  // Copied out now, because the content pane's clip is empty after the last layout and the handle
  // is still needed to ask whether the node lives.
  const NodeId clip = *p.t.ui.node(p.content_pane)->clip;
  auto* data = p.t.ui.node(p.pane)->kind.get<node::TitledPaneData>();
  data->expansion = 0.75;
  // The expansion was written directly into the data, so the pane has to be marked for layout by
  // hand.
  p.t.ui.request_layout(p.pane);
  p.t.ui.layout();
  EXPECT_EQ(p.clip(), (Rect{0, 0, 200, 150}));
  EXPECT_EQ(*p.t.ui.node(p.content_pane)->clip, clip) << "the clip is made once";
  data->expansion = 1;
  p.t.ui.request_layout(p.pane);
  p.t.ui.layout();
  EXPECT_EQ(p.clip(), std::nullopt);
  EXPECT_FALSE(p.t.ui.live(clip));
  EXPECT_EQ(p.t.at(p.content_pane), (Rect{0, 20, 200, 280}));
}

// Padding of 4 leaves 192 x 142. The header takes its preferred 30 across the full width, and the
// content area starts at 4 + 30 = 34 with the remaining 112.
TEST(ControlLayout, TabPaneHeaderOverItsContentArea) {
  Laid t;
  const NodeId header = t.fixed(80, 30);
  const NodeId holder = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane");
  node::ChoiceListData data;
  // The two nodes are named in the data and also passed as children below; the data tells the
  // layout which child plays which part.
  data.header = header;
  data.holder = holder;
  const NodeId tabs = t.ui.create(node::Kind(std::move(data)), "TabPane", {"tab-pane"}, {header, holder});
  t.ui.set_style(tabs, "-fx-padding: 4");
  t.show(tabs, 200, 150);
  EXPECT_EQ(t.at(header), (Rect{4, 4, 192, 30}));
  EXPECT_EQ(t.at(holder), (Rect{4, 34, 192, 112}));
  // The header now wants more than the 142 px inside the padding; a plain subtraction would give
  // the holder 142 - 200 = -58.
  t.ui.set_pref_size(header, 80, 200);
  t.ui.layout();
  EXPECT_EQ(t.at(holder).height, 0) << "a header taller than the pane leaves no room, never less";
}

}  // namespace
}  // namespace dori_ui::ui
