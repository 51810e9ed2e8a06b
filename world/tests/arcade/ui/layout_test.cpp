// The panel layouts and the word wrapping, measured with the arcade's
// fonts.

#include "dori/world/arcade/ui/layout.hpp"

#include <gtest/gtest.h>

#include "canvas_support.hpp"

namespace dori_world::arcade::ui {
namespace {

// Checks the geometry that menu_layout, inventory_layout and trader_layout return, and the lines
// wrap_text makes, as plain numbers without painting. The fixture registers the fonts in its
// constructor, which gtest runs anew before each test body, because the text widths depend on
// them. Some expected values are fixed pixels; the others are rebuilt with text_width, so they
// follow the fonts' measurements.
struct Layouts : ::testing::Test {
  Layouts() { testing::register_arcade_fonts(); }
};

TEST_F(Layouts, TheMenuLinesUpInThreeColumnsWhenItsRowsAreNarrow) {
  const MenuLayout m = menu_layout(1, 0, 0);
  EXPECT_EQ(m.content_width, 472);
  EXPECT_EQ(m.width, 522);
  // Tiles are 152 wide with a gap of 8, hence the step of 160: x is 25, 185 and 345, and the last
  // tile ends at 497, which is 25 + 472.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(m.tiles[i], (Box{25 + 160.0 * static_cast<double>(i), 92, 152, 127}));
  // Buttons use the tiles' columns. Button 5 spans two of them, 152 + 8 + 152 = 312, and button 10
  // all three. The first two rows are 45 apart (37 high and 8 between), and the last row ends at
  // 400, 23 above the bottom.
  const std::vector<std::pair<std::uint8_t, Box>> buttons = {{5, {25, 233, 312, 37}},  {6, {345, 233, 152, 37}},
                                                             {7, {25, 278, 152, 37}},  {8, {185, 278, 152, 37}},
                                                             {9, {345, 278, 152, 37}}, {10, {25, 363, 472, 37}}};
  EXPECT_EQ(m.buttons, buttons);
  EXPECT_EQ(m.height, 423);
  EXPECT_EQ(m.music.row.x, 25);
  EXPECT_EQ(m.sounds.row.x + m.sounds.row.w, 25 + 472) << "the two rows and their gap span the column";
  EXPECT_EQ(m.sounds.row.x - (m.music.row.x + m.music.row.w), 14);
  // The 46 is the left edge 25, an inset of 11 and a gap of 10 after the label, the same offsets
  // the next test adds up for the sounds row.
  EXPECT_EQ(m.music.track.x, m.music.label_width + 46);
}

TEST_F(Layouts, WiderRowsWidenTheMenuAndShareTheSlack) {
  const dori_canvas::font::Font labels{"Monocraft", 12, false};
  const double tm = std::ceil(text_width(labels, "Music"));
  const double ts = std::ceil(text_width(labels, "Sounds"));
  const MenuLayout m = menu_layout(2);
  EXPECT_EQ(m.music.label_width, tm);
  EXPECT_EQ(m.sounds.label_width, ts);
  // Both rows need 454 plus their labels, so the column outgrows 472 only once the two labels
  // together pass 18.
  EXPECT_EQ(m.content_width, std::max(14 + tm + ts + 440, 472.0));
  EXPECT_EQ(m.width, m.content_width + 50);
  EXPECT_EQ(m.sounds.row.x + m.sounds.row.w, 25 + m.content_width);
  EXPECT_EQ(m.sounds.track.x, m.sounds.row.x + 11 + ts + 10);
  // The floor keeps the tiles on whole pixels: a content width of 501 leaves 29 of slack, of which
  // 14 goes to the left, so the first tile starts at 39.
  EXPECT_EQ(m.tiles[0].x, std::floor((m.content_width - 472) / 2) + 25) << "the tiles stay centred";
  EXPECT_EQ(m.buttons.back().second.x + m.buttons.back().second.w, 25 + m.content_width);
}

TEST_F(Layouts, FriendlyFireStateSetsTheRowAndTheHeight) {
  // State 2 has one button fewer, and its height is less by 45, one button row with its gap.
  const struct {
    std::uint8_t state;
    std::size_t buttons;
    double height;
  } cases[] = {{0, 6, 423}, {1, 6, 423}, {2, 5, 378}};
  for (const auto& c : cases) {
    const MenuLayout m = menu_layout(c.state);
    EXPECT_EQ(m.buttons.size(), c.buttons) << int(c.state);
    EXPECT_EQ(m.height, c.height) << int(c.state);
  }
}

TEST_F(Layouts, AnEmptyHintStillCountsOneLine) {
  const InventoryLayout inv = inventory_layout("");
  EXPECT_EQ(inv.hint_lines, std::vector<std::string>{""});
  // One hint line puts the list at 17 * 1 + 64 = 81, the formula the longer hint is checked with
  // below.
  EXPECT_EQ(inv.list, (Box{488, 81, 270, 252}));
  const double b = static_cast<double>(inv.help_lines.size());
  EXPECT_GE(b, 2) << "the help wraps at 441";
  // The taller column decides. The list side is fixed at 310, so with up to four help lines the
  // height is 356; five lines give 17 * 5 + 232 = 317 and take over.
  EXPECT_EQ(inv.height, std::max(17 * b + 232, 31 + 17 + 10 + 252.0) + 46);
  EXPECT_EQ(inv.width, 783);
  const InventoryLayout longer = inventory_layout("Stand near a Workbench to craft this, and bring two more Planks with you");
  EXPECT_GT(longer.hint_lines.size(), 1u);
  EXPECT_EQ(longer.list.y, 17 * static_cast<double>(longer.hint_lines.size()) + 64);
}

TEST_F(Layouts, TheTradersLeaveButtonFollowsItsOffers) {
  TraderView view;
  view.description = "Maps to the dungeons";
  const double n = 1;
  TraderLayout t = trader_layout(view);
  // The formulas below use n = 1, so a description that wrapped would make each of them wrong;
  // stop here instead.
  ASSERT_EQ(t.description_lines.size(), 1u);
  EXPECT_EQ(t.leave.y, 17 * n + 78) << "no offers";
  EXPECT_EQ(t.height, 17 * n + 138);
  for (std::size_t k = 1; k <= 3; ++k) {
    // The last flag alternates, so rows with either value must follow the same spacing.
    view.offers.push_back({"Map", {}, std::nullopt, 1, k % 2 == 1});
    t = trader_layout(view);
    // The first offer moves the button by 49, each later one by 55. With one offer the row covers
    // 83 to 132 and the button starts at 144, leaving 12 between them.
    EXPECT_EQ(t.leave.y, 17 * n + 72 + 55 * static_cast<double>(k)) << k;
    ASSERT_EQ(t.rows.size(), k);
    EXPECT_EQ(t.rows.back(), (Box{25, 17 * n + 66 + 55 * static_cast<double>(k - 1), 400, 49}));
  }
  const Box& buy = t.buy_buttons[0];
  EXPECT_EQ(buy.w, std::ceil(text_width(button_font(true), "Buy") + 34));
  EXPECT_EQ(buy.x + buy.w, 415) << "right-aligned in the row";
  EXPECT_EQ(t.width, 450);
}

TEST_F(Layouts, WrappingSplitsAtSingleSpacesOnly) {
  const dori_canvas::font::Font font{"Geist", 12, false};
  const double one = text_width(font, "alpha");
  // Two spaces make an empty middle word: "alpha" + " " + "" is one
  // candidate, then " beta" joins it.
  EXPECT_EQ(wrap_text("alpha  beta", font, 1000), std::vector<std::string>{"alpha  beta"});
  // This width admits "alpha" with its space and the empty word, but not "beta" after it, so the
  // trailing space stays on the first line.
  const std::vector<std::string> narrow = wrap_text("alpha  beta", font, text_width(font, "alpha ") + 1);
  EXPECT_EQ(narrow, (std::vector<std::string>{"alpha ", "beta"})) << "the candidate line ends in a space";
  EXPECT_EQ(wrap_text("alpha  beta", font, one + 1), (std::vector<std::string>{"alpha", "beta"}))
      << "the empty word starts a line of its own, which beta joins";
  EXPECT_EQ(wrap_text("", font, 100), std::vector<std::string>{""});
  // A word wider than the limit neither breaks nor leaves an empty line before it.
  EXPECT_EQ(wrap_text("unbreakable", font, 1), std::vector<std::string>{"unbreakable"}) << "stays whole";
  EXPECT_EQ(wrap_text("a\tb c", font, 1), (std::vector<std::string>{"a\tb", "c"})) << "a tab does not split";
  EXPECT_EQ(text_width(font, ""), 0) << "no runs measure 0";
}

}  // namespace
}  // namespace dori_world::arcade::ui
