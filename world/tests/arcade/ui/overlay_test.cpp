// The overlay over the game picture: corner buttons, panels over their
// scrims, tooltips and the carried stack, at scale 1.

#include "dori/world/arcade/ui/overlay.hpp"

#include <gtest/gtest.h>

#include "canvas_support.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"
#include "dori/world/world_game/actions.hpp"
#include "dori/world/world_game/inventory.hpp"

namespace dori_world::arcade::ui::overlay_cases {
namespace {

namespace ctx = dori_canvas::context;
// Draws the overlay from hand-set Arcade state and checks it against golden pictures, single
// pixels or the numbers of panel_frame. The fixture owns the Arcade; size, open and settle only
// write its fields, and each paint starts a new canvas, so a test can change one field and paint
// again to compare. Time is the field ui.now in nanoseconds, so fades and tooltips are placed at
// exact moments without waiting. Set the size before painting, and settle before a golden picture,
// or the newest panel may be caught halfway through its fade.
constexpr std::uint64_t kSecond = 1'000'000'000;

struct Overlay : ::testing::Test {
  Overlay() {
    testing::register_arcade_fonts();
    a.shared.skin = shared::default_skin();
  }
  // paint takes its canvas size from here, but panel_frame gets the size as arguments, so tests
  // that use both must pass the same numbers.
  void size(double w, double h) {
    a.width = w;
    a.height = h;
  }
  // The overlay over an opaque night-coloured game picture.
  ctx::Context paint() {
    ctx::Context c(a.width, a.height);
    // The opaque fill gives untouched pixels one known value, 0xFF2A2236, which the tooltip test
    // compares against.
    c.state.fill = Colour::web("#2a2236", 1);
    ctx::Context::fill_rect(*c.canvas(), c.state, 0, 0, a.width, a.height);
    draw(a, *c.canvas());
    return c;
  }
  // Keeps three records in step: the stack of panels, the panel's own open flag, and which panel
  // is newest with its start time. It only adds, so a test that wants a panel gone must clear the
  // state itself.
  void open(std::uint8_t kind) {
    a.ui.panel_stack.push_back(kind);
    if (kind == kPausePanel) a.ui.pause_open = true;
    if (kind == kInventoryPanel) a.ui.inventory_open = true;
    if (kind == kTraderPanel) a.ui.trader_open = true;
    a.ui.panel_opened = kind;
    a.ui.panel_opened_at = 0;
  }
  // Settled: every fade and pop is over.
  void settle() { a.ui.now = 100 * kSecond; }

  Arcade a{"/nonexistent", 0xFF121015, 0xFFD7262D, true};
};

TEST_F(Overlay, PauseMenuWithWorldSelectedInFullscreen) {
  size(760, 440);
  a.fullscreen = true;
  a.ui.chrome = true;
  a.ui.fade_to = 1;
  open(kPausePanel);
  a.ui.menu_fullscreen = true;
  a.ui.menu_world = true;
  settle();
  testing::expect_golden(paint(), "arcade_pause_menu");
}

TEST_F(Overlay, PauseMenuAskingToConfirmTheReset) {
  size(640, 440);
  open(kPausePanel);
  a.ui.menu_world = true;
  a.ui.confirm_reset = true;
  a.ui.menu_game = 0;
  a.ui.hover = {kTile, 0, 2};
  settle();
  testing::expect_golden(paint(), "arcade_pause_menu_confirm");
}

// Station 10 is the same for each row, so the rows differ in station_state, ingredients and
// craftable alone.
RecipeRow recipe(std::string name, std::uint32_t result, std::vector<CostEntry> costs, std::uint8_t station_state,
                 bool craftable) {
  RecipeRow r;
  r.name = std::move(name);
  r.result = result;
  r.ingredients = std::move(costs);
  r.station = 10;
  r.station_state = station_state;
  r.craftable = craftable;
  return r;
}

TEST_F(Overlay, InventoryWithFiveRecipes) {
  size(820, 440);
  // The slots must exist before they are written by index below; {0, 0} stands for an empty one.
  a.ui.slots.assign(36, {0, 0});
  a.ui.slots[0] = {97, 1};
  a.ui.slots[1] = {3, 42};
  a.ui.slots[2] = {14, 7};
  a.ui.slots[12] = {67, 3};
  a.ui.selected_slot = 1;
  a.ui.craft_hint = "Stand near a workbench to craft tools.";
  // The five rows mix station states 0, 1 and 2 with met and unmet costs. Stone Pickaxe has one of
  // each cost, and Stone Bricks has its cost met but is still not craftable.
  a.ui.recipes = {recipe("Planks", 6, {{14, 1, true}}, 2, true),
                  recipe("Workbench", 10, {{6, 4, false}}, 2, false),
                  recipe("Stone Pickaxe", 97, {{3, 3, true}, {6, 2, false}}, 1, false),
                  recipe("Torch", 11, {{7, 1, false}}, 2, false),
                  recipe("Stone Bricks", 13, {{3, 4, true}}, 0, false)};
  a.ui.hover = {kRecipe, 0, 0};
  open(kInventoryPanel);
  settle();
  testing::expect_golden(paint(), "arcade_inventory");
}

TEST_F(Overlay, InventoryWithTheRealRecipesAtAWorkbench) {
  size(760, 520);
  world_game::WorldGame& w = a.world;
  w.px = 500.5;
  w.py = 5;
  w.overworld.set_block(498, 5, 10);
  w.inventory[0] = {4, 3};
  w.inventory[1] = {6, 8};
  w.inventory[2] = {64, 4};
  w.inventory[3] = {3, 12};
  open(kInventoryPanel);
  // Runs after the block and the inventory are in place, since the recipe rows are worked out from
  // the world as it stands at this call.
  world_game::craft_hint(a.ui, w);
  // A wrong number of recipes fails here with a count, rather than as a picture that differs.
  ASSERT_EQ(a.ui.recipes.size(), 31U);
  settle();
  testing::expect_golden(paint(), "arcade_inventory_recipes");
}

TEST_F(Overlay, TheMapTraderPanel) {
  size(760, 520);
  world_game::WorldGame& w = a.world;
  w.offers = world_game::map_trader_offers(false, false);
  w.trader_title = "MAP TRADER";
  w.trader_quote = "\"Maps to the old places, friend. They don't come cheap.\"";
  w.inventory[0] = {66, 6};
  w.inventory[1] = {65, 4};
  open(kTraderPanel);
  // The panel is drawn from a.ui.trader, so the world's offers, title and quote must be carried
  // over first. The next test fills a.ui.trader directly and needs no world.
  world_game::refresh_trader_view(a.ui, w);
  settle();
  testing::expect_golden(paint(), "arcade_map_trader");
}

TEST_F(Overlay, TraderWithTwoOffers) {
  size(500, 400);
  a.ui.trader.title = "MERCHANT";
  a.ui.trader.description = "Ores for rubies, and a map for the brave.";
  Offer pick{"Stone Pickaxe", {{67, 2, true}}, std::nullopt, 97, true};
  Offer map{"Map: Void Spire", {{67, 9, false}}, std::string("After the Furnace Golem"), 6, false};
  a.ui.trader.offers = {pick, map};
  open(kTraderPanel);
  settle();
  testing::expect_golden(paint(), "arcade_trader");
}

// Whether anything of the corner buttons shows at the menu button.
bool corners_shown(const ctx::Context& c, double w) {
  return testing::pixel(c, static_cast<int>(w) - 30, 14) != testing::pixel(c, static_cast<int>(w) - 30, 60);
}

TEST_F(Overlay, TheCornerButtonsFadeWithTheArcadeWhilePanelsStillDraw) {
  size(900, 440);
  a.ui.chrome = true;
  a.ui.fade = 0;
  a.ui.fade_to = 1;
  a.ui.fade_ms = 260;
  settle();
  EXPECT_TRUE(corners_shown(paint(), 900));
  // Start and target are set alike, so the fade stays at 0.001 whatever the time is.
  a.ui.fade = 0.001;
  a.ui.fade_to = 0.001;
  const ctx::Context faded = paint();
  EXPECT_FALSE(corners_shown(faded, 900)) << "a fade of 0.001";
  open(kPausePanel);
  const ctx::Context menu = paint();
  EXPECT_FALSE(corners_shown(menu, 900));
  EXPECT_NE(testing::pixel(menu, 450, 60), testing::pixel(faded, 450, 60)) << "the menu is drawn";
  a.ui.fade = a.ui.fade_to = 1;
  a.ui.chrome = false;
  EXPECT_FALSE(corners_shown(paint(), 900)) << "no chrome";
}

TEST_F(Overlay, APanelLargerThanTheCanvasFitsAndOnlyTheNewestAnimates) {
  size(400, 300);
  open(kPausePanel);
  settle();
  const PanelFrame f = panel_frame(a.ui, kPausePanel, 400, 300);
  const auto [pw, ph] = panel_size(a.ui, kPausePanel);
  // The rest is only meaningful for a panel that does not fit, so make sure this one is too wide.
  ASSERT_GT(pw, 400);
  // The panel keeps 32 free across and 36 down. For a panel of 522 by 423 the ratios are 0.705 and
  // 0.624, so the height decides, and the centre lies 18 * 0.624 = 11.2 above the middle.
  const double fit = std::min(368.0 / pw, 264.0 / ph);
  EXPECT_DOUBLE_EQ(f.fit, fit);
  EXPECT_DOUBLE_EQ(f.scale, fit);
  EXPECT_DOUBLE_EQ(f.cy, 150 - 18 * fit);
  // The left edge is rounded to a whole pixel before half the width is added back: a width of 523
  // gives -61 and a centre of 200.5.
  EXPECT_DOUBLE_EQ(f.cx, std::floor((400 - pw) / 2 + 0.5) + pw / 2);
  size(1000, 800);
  EXPECT_DOUBLE_EQ(panel_frame(a.ui, kPausePanel, 1000, 800).scale, 1) << "never enlarged";

  // The pause menu has to go entirely, or its scrim would be counted along with the two below.
  a.ui.pause_open = false;
  a.ui.panel_stack.clear();
  open(kInventoryPanel);
  open(kTraderPanel);
  // 90 ms after both panels opened. Only the one recorded in panel_opened is animated, so the
  // inventory below it is already at full alpha.
  a.ui.now = 90'000'000;
  EXPECT_EQ(panel_frame(a.ui, kInventoryPanel, 1000, 800).alpha, 1);
  EXPECT_LT(panel_frame(a.ui, kTraderPanel, 1000, 800).alpha, 1) << "the newest fades in";
  settle();
  // The corner lies outside both panels and shows the scrims alone. The low byte of a pixel is its
  // blue.
  const std::uint32_t two = testing::pixel(paint(), 2, 2);
  // kTraderPanel stays in panel_stack; clearing the flag is enough to take the panel and its scrim
  // away.
  a.ui.trader_open = false;
  const std::uint32_t one = testing::pixel(paint(), 2, 2);
  EXPECT_LT(two & 0xFF, one & 0xFF) << "two scrims darken twice";
}

TEST_F(Overlay, TooltipsShowFromOneToSixSecondsAndNotWhileASliderIsDragged) {
  size(600, 440);
  a.ui.chrome = true;
  a.ui.fade = a.ui.fade_to = 1;
  a.ui.hover = {kMenuCorner, 0, 0};
  a.ui.hover_since = 10 * kSecond;
  a.ui.pointer = {300, 200};
  // Samples a point 18 right of and 14 below the pointer, inside the tooltip's box. It counts as
  // shown when the pixel is neither blank nor the background.
  const auto shown = [&] { return testing::pixel(paint(), 318, 214) != testing::pixel(ctx::Context(1, 1), 0, 0) &&
                                  testing::pixel(paint(), 318, 214) != 0xFF2A2236u; };
  // The window includes its start and excludes its end: one nanosecond before 1 s shows nothing, 1
  // s does, and 6 s no longer does.
  a.ui.now = a.ui.hover_since + kSecond - 1;
  EXPECT_FALSE(shown());
  a.ui.now = a.ui.hover_since + kSecond;
  EXPECT_TRUE(shown());
  a.ui.now = a.ui.hover_since + 6 * kSecond;
  EXPECT_FALSE(shown());
  // At 2 s the tooltip would show, so the pressed slider alone must be what hides it.
  a.ui.now = a.ui.hover_since + 2 * kSecond;
  a.ui.pressed = {kMusicSlider, 0, 0};
  EXPECT_FALSE(shown());
}

TEST_F(Overlay, ACountOf1DrawsNoNumber) {
  size(820, 440);
  a.ui.slots.assign(36, {0, 0});
  open(kInventoryPanel);
  settle();
  const PanelFrame f = panel_frame(a.ui, kInventoryPanel, 820, 440);
  // Right of the icon, where the count's last digit and its shadow lie.
  const auto count_area = [&](std::int32_t count) {
    a.ui.slots[0] = {3, count};
    const ctx::Context c = paint();
    std::vector<std::uint32_t> out;
    for (int y = 28; y < 41; ++y) {
      for (int x = 38; x < 42; ++x) {
        // The slot starts at (25, 54) in panel coordinates; from_panel applies the frame's scale
        // and position to find the canvas pixel.
        const auto [cx, cy] = from_panel(f, 25 + x, 54 + y);
        out.push_back(testing::pixel(c, static_cast<int>(cx), static_cast<int>(cy)));
      }
    }
    return out;
  };
  const std::vector<std::uint32_t> none = count_area(0);
  EXPECT_EQ(count_area(1), none);
  // The control: a count of 12 must change these pixels, otherwise the equality above could hold
  // merely because the area misses the number.
  EXPECT_NE(count_area(12), none);
}

}  // namespace
}  // namespace dori_world::arcade::ui::overlay_cases
