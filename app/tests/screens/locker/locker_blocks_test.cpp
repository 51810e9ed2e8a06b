// The Locker's pure rules: tab texts and order, picture fit, kind summaries,
// the worn-item count, the column rule and the cell glow and fit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/grid.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using store::view::column_fit;
using store::view::ColumnFit;

// Checks the Locker's view helpers by passing plain values and comparing the results, with no
// window or scene. The kind numbers 0 to 11 tie the tab order to the summaries, whose texts come
// from a Worn record. Widths that are not a number still get a defined answer: no fit for columns,
// the cap for a picture.
TEST(LockerTabs, TextsOrderAndPictureScale) {
  for (const auto& [label, shown] : {std::pair{"KILL EFFECT", "Kill effect"}, std::pair{"NAME STYLE", "Name style"},
                                     std::pair{"SKIN", "Skin"}, std::pair{"A-1B", "A-1b"}, std::pair{"", ""}}) {
    EXPECT_EQ(tab_text(label), shown) << label;
  }
  EXPECT_EQ(tab_order(), (std::vector<std::uint8_t>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 4})) << "NAME STYLE last";
  // A picture wider than 26 is shrunk to 26 and a narrower one is not enlarged: 26 / 40 = 0.65 and
  // 26 / 52 = 0.5, while 12 keeps scale 1.
  for (const auto& [width, scale] : {std::pair{40.0, 0.65}, std::pair{26.0, 1.0}, std::pair{12.0, 1.0},
                                     std::pair{52.0, 0.5}}) {
    EXPECT_DOUBLE_EQ(tab_picture_scale(width), scale) << width;
  }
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
  // With nothing worn, zero counts must read as None, not as 0 items.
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
  // The fx_ prefix alone does not decide: fx_voltgloves counts but fx_volt does not.
  for (const auto& [id, counts] : {std::pair{"top_hat", true}, std::pair{"fx_voltgloves", true},
                                   std::pair{"fx_galeboots", true}, std::pair{"fx_sparkles", false},
                                   std::pair{"fx_volt", false}, std::pair{"voltgloves", true}, std::pair{"", false}}) {
    EXPECT_EQ(counts_as_worn(id), counts) << id;
  }
}

TEST(LockerGrid, TheColumnRule) {
  // (600 + 10) / (118 + 10) gives 4 whole columns. Each gets (600 - 3 * 10) / 4 = 142.5, cut to
  // 142 and then lessened by 0.5.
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
  // The picture gets the cell's width less 10, up to the cap: 400 would give 390 and so becomes
  // 150.
  EXPECT_EQ(cell_fit_width(150, 150), 140);
  EXPECT_EQ(cell_fit_width(400, 150), 150);
  EXPECT_EQ(cell_fit_width(std::nan(""), 150), 150);
}

}  // namespace
}  // namespace dori_launcher::screens::locker::view
