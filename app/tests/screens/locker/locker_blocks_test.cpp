// The Locker's pure rules and one kind tab: tab texts and order, picture
// fit, the tooltip, kind summaries, the worn-item count, the column rule
// and the cell glow and fit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using store::view::column_fit;
using store::view::ColumnFit;

TEST(LockerTabs, TextsOrderAndPictureScale) {
  for (const auto& [label, shown] : {std::pair{"KILL EFFECT", "Kill effect"}, std::pair{"NAME STYLE", "Name style"},
                                     std::pair{"SKIN", "Skin"}, std::pair{"A-1B", "A-1b"}, std::pair{"", ""}}) {
    EXPECT_EQ(tab_text(label), shown) << label;
  }
  EXPECT_EQ(tab_order(), (std::vector<std::uint8_t>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 4})) << "NAME STYLE last";
  for (const auto& [width, scale] : {std::pair{40.0, 0.65}, std::pair{26.0, 1.0}, std::pair{12.0, 1.0},
                                     std::pair{52.0, 0.5}}) {
    EXPECT_DOUBLE_EQ(tab_picture_scale(width), scale) << width;
  }
}

// Each kind of picture fits the 26 px box its own way; the tooltip reads
// "{shown}: {summary}".
TEST(LockerTabs, APictureFitsTheBoxByItsType) {
  dori_ui::ui::Ui ui;
  *state() = LockerState{};
  const NodeId page = ui.stack_pane({});
  const auto region_of = [&](double width) {
    const NodeId r = ui.region();
    ui.set_pref_size(r, width, width);
    return r;
  };
  const struct {
    const char* what;
    NodeId picture;
    double scale;
    double max_width;  // -1: left as it was
  } cases[] = {
      {"an ImageView", ui.image_view(std::nullopt), 1, -1},
      {"a Canvas", ui.canvas(40, 40).node, 1, -1},
      {"a 40 px icon", region_of(40), 0.65, 26},
      {"a 12 px icon", region_of(12), 1, 26},
  };
  for (const auto& c : cases) {
    const double max_before = ui.node(c.picture)->max_width;
    kind_tab(ui, page, 6, "KILL EFFECT", "None", c.picture);
    const dori_ui::node::Node* p = ui.node(c.picture);
    EXPECT_DOUBLE_EQ(p->scale_x, c.scale) << c.what;
    EXPECT_DOUBLE_EQ(p->scale_y, c.scale) << c.what;
    EXPECT_EQ(p->max_width, c.max_width < 0 ? max_before : c.max_width) << c.what;
  }
  const auto* view = ui.node(cases[0].picture)->kind.get<dori_ui::node::ImageViewData>();
  EXPECT_EQ(view->fit_width, 26);
  EXPECT_EQ(view->fit_height, 26);
  EXPECT_TRUE(view->preserve_ratio);

  const NodeId tab = kind_tab(ui, page, 5, "EMOTES", "3 on your wheel", region_of(22));
  ASSERT_TRUE(ui.node(tab)->tooltip && ui.node(tab)->tooltip->text);
  EXPECT_EQ(*ui.node(tab)->tooltip->text, "Emotes: 3 on your wheel");
  EXPECT_EQ(ui.node(tab)->tooltip->show_delay_ms, 1000u);
  EXPECT_TRUE(ui.has_class(tab, "locker-kind")) << "SKIN is selected, not EMOTES";
  EXPECT_TRUE(ui.has_class(kind_tab(ui, page, kSkin, "SKIN", "Steve", region_of(22)), "locker-kind-active"));
}

TEST(LockerTabs, KindSummaries) {
  Worn worn;
  worn.player_name = "Steve";
  worn.wings = "Angel";
  worn.wheel_filled = 3;
  worn.kill_effect = "None";
  worn.headwear = 1;
  worn.bodywear = 2;
  worn.pet = "None";
  worn.shield = "Oak";
  worn.own_badge = "og";
  worn.name_style_effect = std::string(effect_title(3));
  const std::pair<std::uint8_t, std::string> cases[] = {
      {0, "Steve"}, {1, "None"},  {2, "Angel"},   {3, "None"},  {4, "Rainbow"}, {5, "3 on your wheel"},
      {6, "None"},  {7, "1 item"}, {8, "2 items"}, {9, "None"}, {10, "Oak"},   {11, "OG"}};
  for (const auto& [kind, text] : cases) EXPECT_EQ(kind_summary(kind, worn), text) << int(kind);
  Worn nobody;
  nobody.own_badge = "dori";
  EXPECT_EQ(kind_summary(0, nobody), "Sign in");
  EXPECT_EQ(kind_summary(5, nobody), "None");
  EXPECT_EQ(kind_summary(7, nobody), "None");
  EXPECT_EQ(kind_summary(11, nobody), "Dori");
  EXPECT_EQ(effect_title(0), "Solid");
  EXPECT_EQ(effect_title(20), "Duo");
}

TEST(LockerTabs, WornItemsCountGloveEffectsOnlyWhenKnown) {
  for (const auto& [id, counts] : {std::pair{"top_hat", true}, std::pair{"fx_voltgloves", true},
                                   std::pair{"fx_galeboots", true}, std::pair{"fx_sparkles", false},
                                   std::pair{"fx_volt", false}, std::pair{"voltgloves", true}, std::pair{"", false}}) {
    EXPECT_EQ(counts_as_worn(id), counts) << id;
  }
}

TEST(LockerGrid, TheColumnRule) {
  EXPECT_EQ(column_fit(600, 10, 118), (ColumnFit{4, 141.5}));
  EXPECT_EQ(column_fit(100, 10, 118), (ColumnFit{1, 99.5})) << "one column at least";
  EXPECT_EQ(column_fit(0, 10, 118), std::nullopt);
  EXPECT_EQ(column_fit(-5, 10, 118), std::nullopt);
  EXPECT_EQ(column_fit(std::numeric_limits<double>::quiet_NaN(), 10, 118), std::nullopt);
  EXPECT_EQ(column_fit(324, 12, 150), (ColumnFit{2, 155.5})) << "the account page's tiles";
}

TEST(LockerCells, GlowAndPictureFit) {
  EXPECT_EQ(cell_glow("#8a8a95"),
            "-fx-background-color: radial-gradient(center 50% 65%, radius 70%, #8a8a9540 0%, transparent 100%), "
            "#171213; -fx-background-radius: 10 10 0 0;");
  EXPECT_EQ(cell_fit_width(150, 150), 140);
  EXPECT_EQ(cell_fit_width(400, 150), 150);
  EXPECT_EQ(cell_fit_width(std::nan(""), 150), 150);
}

}  // namespace
}  // namespace dori_launcher::screens::locker::view
