// Items entering the inventory and their floating texts, the stations, the
// recipe rows with their names and states, the hint line and the table of
// recipes; and the trader panel's rows.

#include <gtest/gtest.h>

#include <algorithm>

#include "dori/world/arcade/ui/hit_test.hpp"
#include "dori/world/world_game/actions.hpp"
#include "dori/world/world_game/inventory.hpp"

namespace dori_world::world_game::inventory_cases {
namespace {

constexpr std::uint32_t kPlanks = 6;
constexpr std::uint32_t kStone = 3;

// GoogleTest builds a new fixture for each test, so slots, popups and placed blocks do not carry
// over from one to the next. No frame is rendered here, which is why the view's fields are set by
// hand.
struct Bag : ::testing::Test {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  WorldGame w{12345};
  Bag() {
    w.px = 500.5;  // in the open sky: no station near
    w.py = 5;
    w.view_w = 640;
    w.view_h = 360;
    w.tile_px = 32;
  }
  // Gives the texts in the popups' own order, so comparing with a whole list also fails on an
  // extra or missing popup.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Popup& p : w.popups) out.push_back(p.text);
    return out;
  }
};

TEST_F(Bag, StacksFillFirstThenEmptySlotsWithOnePopup) {
  w.inventory[3] = {kPlanks, 90};
  w.inventory[2] = {kStone, 5};
  // Leaves slots 0 and 1 as the only empty ones. Of the 130 planks, slot 3 takes 9 to reach 99,
  // slot 0 takes 99 and slot 1 the last 22, so nothing is left to return.
  for (std::size_t i = 4; i < 36; ++i) w.inventory[i] = {kStone, 1};
  EXPECT_EQ(w.pick_up(shared, kPlanks, 130), 0);
  EXPECT_EQ(w.inventory[3], (Slot{kPlanks, 99}));
  EXPECT_EQ(w.inventory[0], (Slot{kPlanks, 99}));
  EXPECT_EQ(w.inventory[1], (Slot{kPlanks, 22}));
  EXPECT_EQ(texts(), (std::vector<std::string>{"+130 Planks"}));
  EXPECT_EQ(w.popups[0].item, kPlanks);
}

TEST_F(Bag, AFullInventoryOnlySaysSo) {
  for (Slot& s : w.inventory) s = {kStone, 99};
  // Cleared first, so the check at the end shows that a refused pick-up sets the flag too, though
  // no slot took anything. The return value is the count that found no room, here all 3.
  w.inventory_changed = false;
  EXPECT_EQ(w.pick_up(shared, kPlanks, 3), 3);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Inventory full"}));
  EXPECT_EQ(w.popups[0].item, 0U);
  EXPECT_TRUE(w.inventory_changed);
}

TEST_F(Bag, EqualPickUpsWithinHalfASecondMakeOnePopupAndOthersStack) {
  w.pick_up(shared, kPlanks, 2);
  w.popups[0].age = 0.49;
  w.pick_up(shared, kPlanks, 2);
  EXPECT_EQ(w.popups.size(), 1U);
  // The limit is exclusive: at 0.49 an equal pick-up joins the popup, at exactly 0.5 it gets its
  // own. The canvas's y grows downwards, so higher means a smaller y.
  w.popups[0].age = 0.5;
  w.pick_up(shared, kPlanks, 2);
  ASSERT_EQ(w.popups.size(), 2U);
  EXPECT_EQ(w.popups[1].y, w.popups[0].y - 14) << "the second one 14 px higher";
}

TEST_F(Bag, AWorkbenchRecipeWorksByAnAnvilAndTheAnvilHintWins) {
  w.inventory[0] = {kStone, 10};
  w.inventory[1] = {64, 10};
  const auto row = [&](std::uint32_t result) {
    // The rows are built anew on each call, so a block placed between two calls shows in the next
    // answer. The row is returned by value because this list ends with the call. The result must
    // be in the table, as the find is dereferenced directly.
    const auto rows = recipe_rows(w);
    return *std::find_if(rows.begin(), rows.end(), [&](const arcade::ui::RecipeRow& r) { return r.result == result; });
  };
  EXPECT_EQ(row(97).station_state, 0);
  EXPECT_FALSE(row(97).craftable);
  EXPECT_EQ(hint_text(false, false), "Tools need a workbench nearby (6 planks)");
  w.overworld.set_block(502, 5, 39);  // an anvil alone
  // The row still names the workbench (10) as its station although only the anvil stands there;
  // the anvil just satisfies it. State 0 means the station is missing, 1 that it is near, and 2,
  // seen on the planks' row below, that none is needed.
  EXPECT_EQ(row(97).station, 10U);
  EXPECT_EQ(row(97).station_state, 1);
  EXPECT_TRUE(row(97).craftable);
  w.overworld.set_block(498, 5, 10);
  // The flags are workbench first, then anvil. They are passed by hand, so these lines test the
  // wording alone; the craft_hint call below takes them from the blocks round the player.
  EXPECT_EQ(hint_text(true, true), "Anvil nearby - everything can be forged");
  EXPECT_EQ(hint_text(true, false), "Workbench nearby \u00B7 metal gear needs an anvil (5 iron)");

  arcade::ui::UiState view;
  craft_hint(view, w);
  EXPECT_TRUE(view.recipes.empty()) << "only while the inventory is open";
  view.panel_stack.push_back(arcade::ui::kInventoryPanel);
  w.selected = 4;
  EXPECT_EQ(craft_hint(view, w), 4U);
  EXPECT_EQ(view.craft_hint, "Anvil nearby - everything can be forged");
  ASSERT_EQ(view.recipes.size(), 31U);
  EXPECT_EQ(view.recipes[3].name, "Torch  x4") << "from Coal";
  EXPECT_EQ(view.recipes[2].name, "Workbench");
  EXPECT_EQ(view.recipes[0].station_state, 2);
  EXPECT_EQ(view.slots.size(), 36U);
}

TEST(Recipes, TheTableOfResultsStationsAndIngredients) {
  struct Row {
    std::uint32_t result;
    std::int32_t count;
    std::uint8_t station;
  };
  // Order matters, since other checks reach recipes by index. Station 0 is by hand, 1 a workbench,
  // 2 an anvil. Torches (11) come twice, 4 or 2 at a time, so a search by result alone stops at
  // the first.
  const std::vector<Row> want = {
      {6, 4, 0},    {64, 4, 0},   {10, 1, 0},   {11, 4, 0},   {11, 2, 0},   {19, 4, 0},   {96, 1, 1},   {104, 1, 1},
      {97, 1, 1},   {105, 1, 1},  {13, 4, 1},   {116, 1, 1},  {73, 10, 1},  {80, 1, 1},   {39, 1, 1},   {98, 1, 2},
      {106, 1, 2},  {120, 1, 2},  {99, 1, 2},   {107, 1, 2},  {121, 1, 2},  {100, 1, 2},  {108, 1, 2},  {122, 1, 2},
      {101, 1, 2},  {109, 1, 2},  {123, 1, 2},  {118, 1, 2},  {110, 1, 2},  {124, 1, 2},  {119, 1, 2},
  };
  const std::vector<Recipe>& got = recipes();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].result, (Slot{want[i].result, want[i].count})) << i + 1;
    EXPECT_EQ(got[i].station, want[i].station) << i + 1;
  }
  EXPECT_EQ(got[0].ingredients, (std::vector<Slot>{{4, 1}}));
  EXPECT_EQ(got[14].ingredients, (std::vector<Slot>{{66, 5}}));
  EXPECT_EQ(got[27].ingredients, (std::vector<Slot>{{70, 3}, {72, 2}, {75, 1}}));
  EXPECT_EQ(got[30].ingredients, (std::vector<Slot>{{71, 4}, {72, 2}, {76, 1}}));
}

TEST_F(Bag, TheTraderRowsNameCountsAndLockTheLaterMaps) {
  // The view is filled from the offers and title held in the world, so both are set before the
  // refresh. Three of item 65 are the whole purse: enough for the arrows, not for the first map.
  w.offers = map_trader_offers(false, false);
  w.trader_title = "MAP TRADER";
  w.inventory[0] = {65, 3};
  arcade::ui::UiState view;
  refresh_trader_view(view, w);
  EXPECT_EQ(view.trader.title, "MAP TRADER");
  ASSERT_EQ(view.trader.offers.size(), 6U);
  EXPECT_EQ(view.trader.offers[5].name, "Arrow  x20");
  EXPECT_TRUE(view.trader.offers[5].affordable);
  EXPECT_EQ(view.trader.offers[1].note, std::optional<std::string>("After the Crypt Warden"));
  EXPECT_FALSE(view.trader.offers[1].affordable);
  EXPECT_FALSE(view.trader.offers[0].affordable) << "no iron";
}

}  // namespace
}  // namespace dori_world::world_game::inventory_cases
