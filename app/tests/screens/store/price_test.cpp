// The store's coin picture and price row.

#include "dori/launcher/screens/store/price.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store {
namespace {

using dori_ui::node::NodeId;

// A node without an inline style gives an empty string, so the caller's comparison fails with
// readable text instead of dereferencing an empty optional.
std::string style_of(const dori_ui::ui::Ui& ui, NodeId id) {
  const auto& style = ui.node(id)->inline_style;
  return style ? *style : "";
}

// The coin's Label box, its picture's fitted size and the picture's pixels.
struct Coin {
  double box = 0;
  double fit = 0;
  double pixels = 0;
};

// Walks from the Label to its graphic node and on to that node's image. The function returns a
// value, so gtest's ASSERT macros can't be used here; each broken link is reported by EXPECT and a
// zero Coin is returned before anything null is dereferenced.
Coin coin_of(const dori_ui::ui::Ui& ui, NodeId icon) {
  const dori_ui::node::Node* label = ui.node(icon);
  const auto* data = label->kind.get<dori_ui::node::LabelData>();
  EXPECT_TRUE(data && data->graphic);
  if (!data || !data->graphic) return {};
  // Together with max_width, which is returned as the box, these pin the label's size so that a
  // layout can't stretch or squeeze the coin.
  EXPECT_EQ(label->min_width, label->pref_width);
  EXPECT_EQ(label->max_height, label->pref_width);
  EXPECT_EQ(ui.text(icon), "");
  const auto* view = ui.node(*data->graphic)->kind.get<dori_ui::node::ImageViewData>();
  EXPECT_TRUE(view && view->image && view->smooth);
  if (!view || !view->image) return {};
  EXPECT_EQ(view->fit_width, view->fit_height);
  return {label->max_width, view->fit_width, view->image->width()};
}

// The coin is 3 larger than the font size and its picture has twice that many pixels, up to 96:
// size 12.5 gives 15.5 and 31, while size 60 gives 63 and 96 instead of 126.
TEST(StorePriceRow, CoinPriceAndTheOldPriceOnlyWhenItIsAbove) {
  const struct {
    std::int64_t price;
    std::optional<std::int64_t> old;
    double size;
    double coin, pixels;
    // The expected texts start with an empty one because the coin label is the row's first child
    // and carries only a graphic.
    std::vector<std::string> texts;
  } cases[] = {
      {1500, std::nullopt, 14, 17, 34, {"", "1,500"}},
      {1500, 2000, 14, 17, 34, {"", "1,500", "2,000"}},
      // On sale but not dearer before: no struck price.
      {1500, 1500, 14, 17, 34, {"", "1,500"}},
      {1500, 900, 14, 17, 34, {"", "1,500"}},
      // A large row: the coin grows past the 96 px picture.
      {1234567, 2000000, 60, 63, 96, {"", "1,234,567", "2,000,000"}},
      {0, std::nullopt, 12.5, 15.5, 31, {"", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    dori_ui::ui::Ui ui;
    const NodeId row = price_label(ui, c.price, c.old, c.size);
    const std::vector<NodeId> kids = ui.children(row);
    std::vector<std::string> texts;
    for (const NodeId k : kids) texts.push_back(ui.text(k));
    EXPECT_EQ(texts, c.texts);
    // The text comparison above doesn't stop the test, so this guard keeps kids[0] and kids[1] in
    // range when the row came out too short.
    if (kids.size() < 2) continue;
    const Coin coin = coin_of(ui, kids[0]);
    EXPECT_EQ(coin.box, c.coin);
    EXPECT_EQ(coin.fit, c.coin);
    EXPECT_EQ(coin.pixels, c.pixels);
    EXPECT_EQ(ui.node(row)->style.get().spacing, 6);
    EXPECT_EQ(ui.node(row)->style.get().alignment, dori_ui::css::Pos::CenterLeft);
    // Spelled out by hand because std::to_string would write 14.000000, while the style carries
    // the number without trailing zeros.
    const std::string font = c.size == 14 ? "14" : c.size == 60 ? "60" : "12.5";
    EXPECT_EQ(style_of(ui, kids[1]), "-fx-text-fill: -dori-gold; -fx-font-family: 'Geist'; -fx-font-weight: bold; "
                                     "-fx-font-size: " + font + "px;");
    if (kids.size() == 3) {
      // The old price is set 2 smaller than the price. Only the cases of size 14 and 60 expect a
      // third child, so two outcomes are enough.
      const std::string old_font = c.size == 14 ? "12" : "58";
      EXPECT_EQ(style_of(ui, kids[2]),
                "-fx-text-fill: -dori-text-3; -fx-strikethrough: true; -fx-font-size: " + old_font + "px;");
    }
  }
}

TEST(StoreCoinIcon, ASquareLabelWithThePictureAtTwiceTheSizeUpTo96) {
  dori_ui::ui::Ui ui;
  const Coin small = coin_of(ui, coin_icon(ui, 20));
  EXPECT_EQ(small.box, 20);
  EXPECT_EQ(small.fit, 20);
  EXPECT_EQ(small.pixels, 40);
  // 48.5 doubled would be 97, so the pixel limit takes effect while the box keeps its full 48.5.
  const Coin big = coin_of(ui, coin_icon(ui, 48.5));
  EXPECT_EQ(big.box, 48.5);
  EXPECT_EQ(big.pixels, 96);
}

}  // namespace
}  // namespace dori_launcher::screens::store
