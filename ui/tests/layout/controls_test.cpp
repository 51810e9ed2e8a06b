#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dori/ui/node/custom.hpp"
#include "dori/ui/scroll/measure.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;

TEST(ControlSize, FixedLengthsWhateverTheContent) {
  Laid t;
  const NodeId list = t.ui.create(node::Kind(node::ListViewData{}), "ListView");
  EXPECT_EQ(t.ui.compute_size(list, 1, 0, -1), 248);
  EXPECT_EQ(t.ui.compute_size(list, 1, 1, -1), 400);
  EXPECT_EQ(t.ui.compute_size(list, 0, 1, -1), 0);
  EXPECT_EQ(t.ui.compute_size(list, 2, 1, -1), layout::kUnbounded);

  for (double value : {-1.0, 0.5}) {
    node::ProgressData spinner;
    spinner.spinner = true;
    spinner.progress = value;
    const NodeId indicator = t.ui.create(node::Kind(spinner), "ProgressIndicator");
    EXPECT_EQ(t.ui.compute_size(indicator, 1, 0, -1), 30);
    EXPECT_EQ(t.ui.compute_size(indicator, 1, 1, -1), 30);
    EXPECT_EQ(t.ui.compute_size(indicator, 0, 0, -1), 0);
  }

  const NodeId slider = t.ui.create(node::Kind(node::SliderData{}), "Slider", {}, {t.fixed(10, 4), t.fixed(16, 12)});
  t.ui.set_style(slider, "-fx-padding: 7");
  t.ui.restyle_subtree(slider, true);
  EXPECT_EQ(t.ui.compute_size(slider, 1, 0, -1), 140);
  EXPECT_EQ(t.ui.compute_size(slider, 1, 1, -1), 12 + 14);
  EXPECT_EQ(t.ui.compute_size(slider, 2, 1, -1), 12 + 14);  // a horizontal slider keeps its height
  EXPECT_EQ(t.ui.compute_size(slider, 2, 0, -1), layout::kUnbounded);
}

TEST(ControlSize, ScrollPaneAroundItsContent) {
  Laid t;
  const NodeId h_bar = t.fixed(100, 12);
  const NodeId v_bar = t.fixed(14, 100);
  const NodeId corner = t.ui.region();
  node::ScrollPaneData data;
  data.h_bar = h_bar;
  data.v_bar = v_bar;
  data.corner = corner;
  const NodeId pane = t.ui.create(node::Kind(std::move(data)), "ScrollPane", {}, {h_bar, v_bar, corner});
  // No content and no viewport sizes.
  EXPECT_EQ(t.ui.compute_size(pane, 1, 0, -1), 100);
  EXPECT_EQ(t.ui.compute_size(pane, 1, 1, -1), 100);
  EXPECT_EQ(t.ui.compute_size(pane, 0, 0, -1), 36);

  const NodeId content = t.fixed(300, 500);
  t.ui.insert_child(pane, Ui::kEnd, content);
  node::ScrollPaneData& d = *t.ui.node(pane)->kind.get<node::ScrollPaneData>();
  d.content = content;
  d.h_policy = d.v_policy = 2;  // never
  t.ui.request_layout(pane);
  EXPECT_EQ(t.ui.compute_size(pane, 1, 0, -1), 300);
  EXPECT_EQ(t.ui.compute_size(pane, 1, 1, -1), 500);
  d.v_policy = 1;  // always
  t.ui.request_layout(pane);
  EXPECT_EQ(scroll::vbar_width(t.ui, pane), 14);
  EXPECT_EQ(t.ui.compute_size(pane, 1, 0, -1), 314);
  EXPECT_EQ(scroll::hbar_height(t.ui, pane), 0);
}

// A row whose height follows its width, as wrapped text does; it counts
// how often it is measured.
struct MeasuredRow : node::Custom {
  std::type_index type_identity() const override { return typeid(MeasuredRow); }
  void layout_children(Ui&, NodeId) override {}
  std::optional<double> pref_width(Ui&, NodeId, double) override { return 100; }
  std::optional<double> pref_height(Ui&, NodeId, double width) override {
    ++measured;
    return width > 0 ? std::ceil(4000 / width) : 40;
  }
  std::optional<double> min_height(Ui&, NodeId, double width) override {
    min_widths.push_back(width);
    return 10;
  }
  std::uint8_t content_bias() const override { return node::kBiasHorizontal; }
  int measured = 0;
  std::vector<double> min_widths;  // where its minimum height was asked
};

TEST(ScrollPaneLayout, ARowAddedToItsContentMeasuresNoOtherRowAgain) {
  // Rows taller than the pane together: each layout measures the content at
  // the pane's width and again at the width its bar leaves.
  Laid t;
  std::vector<std::shared_ptr<MeasuredRow>> rows;
  const NodeId list = t.ui.vbox({}, 0);
  const auto add_on_top = [&] {
    rows.push_back(std::make_shared<MeasuredRow>());
    t.ui.insert_child(list, 0, t.ui.create(node::Kind(std::shared_ptr<node::Custom>(rows.back())), "Custom"));
  };
  for (int i = 0; i < 20; ++i) add_on_top();
  const NodeId pane = t.ui.scroll_pane(list);
  t.ui.set_fit_to_width(pane);
  t.show(pane, 200, 100);
  ASSERT_TRUE(t.ui.node(pane)->kind.get<node::ScrollPaneData>()->v_bar_shown);
  std::vector<int> measured, min_measured;
  for (const auto& row : rows) {
    measured.push_back(row->measured);
    min_measured.push_back(static_cast<int>(row->min_widths.size()));
  }
  for (int frame = 0; frame < 3; ++frame) {
    add_on_top();
    t.ui.layout();
  }
  for (std::size_t i = 0; i < measured.size(); ++i) {
    EXPECT_EQ(rows[i]->measured, measured[i]) << "row " << i;
    EXPECT_EQ(static_cast<int>(rows[i]->min_widths.size()), min_measured[i]) << "row " << i;
  }
  EXPECT_GT(rows.back()->measured, 0);
  // Each row stands at the width the bar leaves, as tall as it is there.
  const double width = t.ui.node(list)->width;
  EXPECT_LT(width, 200);
  EXPECT_EQ(t.ui.node(list)->height, 23 * std::ceil(4000 / width));
}

TEST(ScrollPaneLayout, TheContentsMinimumIsAskedOnlyOnAFittedAxis) {
  // The minimum decides a bar only on an axis the content is fitted to;
  // asked on the other, without a width, a list's every row would be
  // measured once more a layout (at its widest).
  for (const bool fit_height : {false, true}) {
    Laid t;
    auto content = std::make_shared<MeasuredRow>();
    const NodeId pane = t.ui.scroll_pane(t.ui.create(node::Kind(std::shared_ptr<node::Custom>(content)), "Custom"));
    t.ui.set_fit_to_width(pane);
    if (fit_height) t.ui.set_fit_to_height(pane);
    t.show(pane, 200, 16);  // 20 tall at 200 wide
    const std::vector<double>& asked = content->min_widths;
    EXPECT_EQ(std::count(asked.begin(), asked.end(), -1.0), fit_height ? 1 : 0) << fit_height;
    // Fitted to its height, the content's minimum of 10 fits: no bar.
    EXPECT_EQ(t.ui.node(pane)->kind.get<node::ScrollPaneData>()->v_bar_shown, !fit_height) << fit_height;
  }
}

TEST(ControlSize, TitledPaneGrowsWithItsExpansion) {
  Laid t;
  node::TitledPaneData data;
  data.title_bar = t.fixed(80, 24);
  data.content_pane = t.fixed(60, 100);
  const NodeId pane = t.ui.create(node::Kind(data), "TitledPane", {}, {data.title_bar, data.content_pane});
  for (auto [fraction, height] : {std::pair{0.0, 24.0}, std::pair{0.5, 74.0}, std::pair{1.0, 124.0}}) {
    t.ui.node(pane)->kind.get<node::TitledPaneData>()->expansion = fraction;
    t.ui.request_layout(pane);
    EXPECT_EQ(t.ui.compute_size(pane, 1, 1, -1), height) << fraction;
  }
  EXPECT_EQ(t.ui.compute_size(pane, 1, 0, -1), 80);
  EXPECT_EQ(t.ui.compute_size(pane, 0, 1, -1), 24);
}

}  // namespace
}  // namespace dori_ui::ui

namespace dori_ui::ui {
namespace {

TEST(LabelledSize, GraphicAndCheckIndicatorWithoutText) {
  Laid t;
  const NodeId label = t.ui.label(node::kLabel, "Label", {}, "");
  t.ui.set_graphic(label, t.fixed(32, 24));
  t.ui.set_style(label, "-fx-padding: 2; -fx-label-padding: 5");
  t.ui.restyle_subtree(label, true);
  // No text: the label padding does not count.
  EXPECT_EQ(t.ui.compute_size(label, 1, 0, -1), 32 + 4);
  EXPECT_EQ(t.ui.compute_size(label, 1, 1, -1), 24 + 4);
  EXPECT_EQ(t.ui.compute_size(label, 2, 0, -1), 32 + 4);  // a label's maximum is its preferred size

  const NodeId check = t.ui.label(node::kCheckBox, "CheckBox", {}, "");
  const NodeId mark = t.fixed(16, 18);
  t.ui.insert_child(check, Ui::kEnd, mark);
  t.ui.node(mark)->internal = true;
  EXPECT_EQ(t.ui.compute_size(check, 1, 0, -1), 16);
  EXPECT_EQ(t.ui.compute_size(check, 1, 1, -1), 18);
}

}  // namespace
}  // namespace dori_ui::ui
