// The arcade's keys, pointer and wheel: the panels take them first, the
// pause menu's buttons and sliders, the inventory's slots and the crafting
// list's scrollbar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_support.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"

namespace dori_world::arcade::input_cases {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr double kW = 800;
constexpr double kH = 600;

// The arcade is shown, but no step has run, so its opening transition still stands at 0. Tests
// that need it gone set progress to -1 or step it to the end.
struct Input : ::testing::Test {
  explicit Input(bool silent = true) : a{"/nonexistent", 0xFF121015, 0xFFD7262D, silent} {
    testing::register_arcade_fonts();
    a.resize(kW, kH);
    a.show();
    // Panels are placed by the time since they opened, and one still popping in would shift the
    // points computed from its layout. A panel opened after this line needs the time moved on
    // again, as `open_menu` does.
    a.ui.now = 10'000 * kMs;  // every panel opened long ago: no pop
  }

  // A panel point of the topmost panel on the canvas.
  std::pair<double, double> on_screen(double px, double py) const {
    return ui::from_panel(ui::panel_frame(a.ui, *ui::topmost_panel(a.ui), kW, kH), px, py);
  }
  void pointer(std::uint8_t kind, double px, double py, std::uint8_t button = kPrimary) {
    const auto [x, y] = on_screen(px, py);
    a.on_pointer({x, y, kind, button});
  }
  // A press and release at the middle of a panel rectangle.
  void click(const ui::Box& b, std::uint8_t button = kPrimary) {
    pointer(kPress, b.x + b.w / 2, b.y + b.h / 2, button);
    pointer(kRelease, b.x + b.w / 2, b.y + b.h / 2, button);
  }
  // The buttons depend on the friendly-fire state, so the layout is asked for with the state the
  // interface holds now. An id not on the menu gives an empty box at 0, 0.
  ui::Box button(std::uint8_t id) const {
    for (const auto& [i, box] : ui::menu_layout(a.ui.menu_friendly_fire).buttons) {
      if (i == id) return box;
    }
    return {};
  }
  void open_menu() {
    a.toggle_menu();
    a.ui.now = 20'000 * kMs;
  }

  Arcade a;
};

TEST_F(Input, EveryKeyIsTakenWhileActiveAndNoneAfterStop) {
  // True means that the arcade took the key, not that the key did something. While active it takes
  // unknown keys as well.
  EXPECT_TRUE(a.on_key(21, 0, kPressed, false)) << "an unmapped key";
  EXPECT_TRUE(a.on_key(9, 0, kReleased, false));
  EXPECT_TRUE(a.on_key(kEscapeKey, 0, 2, false)) << "state 2 is taken";
  EXPECT_FALSE(a.ui.pause_open) << "and ignored";
  a.stop();
  EXPECT_FALSE(a.on_key(21, 0, kPressed, false));
  EXPECT_FALSE(a.on_key(kEscapeKey, 0, kPressed, false));
}

TEST_F(Input, WithTheMenuOpenOnlyEscapeWorks) {
  ASSERT_TRUE(a.fullscreen);
  EXPECT_TRUE(a.on_key(kEscapeKey, 0, kPressed, false));
  ASSERT_TRUE(a.ui.pause_open);
  // The return value can't tell whether F worked, so the state is checked below: fullscreen stays
  // on and the inventory stays shut.
  EXPECT_TRUE(a.on_key(kKeyF, 0, kPressed, false));
  EXPECT_TRUE(a.on_key(kKeyE, 0, kPressed, false));
  EXPECT_TRUE(a.fullscreen) << "F does nothing under the menu";
  EXPECT_FALSE(a.ui.inventory_open);
  EXPECT_TRUE(a.on_key(kEscapeKey, 0, kPressed, false));
  EXPECT_FALSE(a.ui.pause_open);
  EXPECT_TRUE(a.on_key(kKeyF, 0, kPressed, false));
  EXPECT_FALSE(a.fullscreen) << "and toggles it with the menu closed";
}

TEST_F(Input, EscapeClosesTheTraderThenTheInventoryThenOpensTheMenu) {
  // One request for the trader opens the inventory too, and the inventory goes below it in the
  // stack.
  a.shared.requests = {1, 0};
  a.open_requested_panels();
  ASSERT_TRUE(a.ui.inventory_open);
  ASSERT_TRUE(a.ui.trader_open);
  EXPECT_EQ(a.ui.panel_stack, (std::vector<std::uint8_t>{1, 2}));
  a.on_key(kEscapeKey, 0, kPressed, false);
  EXPECT_FALSE(a.ui.trader_open);
  EXPECT_TRUE(a.ui.inventory_open);
  a.on_key(kEscapeKey, 0, kPressed, false);
  EXPECT_FALSE(a.ui.inventory_open);
  EXPECT_FALSE(a.ui.pause_open);
  a.on_key(kEscapeKey, 0, kPressed, false);
  EXPECT_TRUE(a.ui.pause_open);
  // Closing a panel leaves its number in the stack: 1 and 2 are both closed here. The stack gives
  // the order only, and the open flags say which panels count.
  EXPECT_EQ(a.ui.panel_stack, (std::vector<std::uint8_t>{1, 2, 0}));
}

TEST_F(Input, TheMenuIsHitAtItsLayoutsRectanglesAndTheCornersOnlyWithTheChrome) {
  // Ends the opening by hand, so that only the chrome flag decides about the corners.
  a.shared.progress = -1;
  a.ui.chrome = false;
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, kW - 30, 20).id, ui::kNothing);
  a.ui.chrome = true;
  // Each corner button is 34 wide and high and half open. At a width of 800 the menu's covers x
  // from 754 up to but not including 788 and y from 12 up to 46; the fullscreen one covers x from
  // 714 up to 748, leaving 6 between them.
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, kW - 46, 12).id, ui::kMenuCorner);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, kW - 12.01, 45.99).id, ui::kMenuCorner);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, kW - 12, 20).id, ui::kNothing);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, kW - 86, 20).id, ui::kFullscreenCorner);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, kW - 52, 20).id, ui::kNothing) << "between the two";
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, kW - 30, 46).id, ui::kNothing);

  open_menu();
  a.ui.menu_friendly_fire = 1;
  const ui::MenuLayout layout = ui::menu_layout(1);
  ASSERT_EQ(layout.buttons.size(), 6u);
  // The first point inside and the last one just short of the far corner must hit, while the far
  // edge itself must not. Neighbouring rectangles can then never both claim a point.
  for (const auto& [id, b] : layout.buttons) {
    const auto [x0, y0] = on_screen(b.x, b.y);
    const auto [x1, y1] = on_screen(b.x + b.w, b.y + b.h);
    EXPECT_EQ(ui::hit_test(a.ui, kW, kH, x0, y0).id, id);
    EXPECT_EQ(ui::hit_test(a.ui, kW, kH, x1 - 0.01, y1 - 0.01).id, id);
    EXPECT_NE(ui::hit_test(a.ui, kW, kH, x1, y1 - 0.01).id, id) << "half open";
  }
  const auto [tx, ty] = on_screen(layout.tiles[2].x + 5, layout.tiles[2].y + 5);
  // The third member is the index within a group of like elements, here the third tile.
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, tx, ty), (ui::Element{ui::kTile, 0, 2}));
  const auto [mx, my] = on_screen(layout.music.track.x + 1, layout.music.track.y + 1);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, mx, my).id, ui::kMusicSlider);
  const auto [ix, iy] = on_screen(10, 10);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, ix, iy), (ui::Element{ui::kInside, 0, 0}));
  const auto [ox, oy] = on_screen(-51, 10);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, ox, oy), (ui::Element{ui::kOutside, 0, 0}));
}

TEST_F(Input, APressOnTheGroundAndAReleaseOnAButtonDoesNotClick) {
  open_menu();
  // A negative panel x lies to the left of the panel.
  pointer(kPress, -60, 10);
  EXPECT_EQ(a.ui.pressed.id, ui::kOutside);
  const ui::Box resume = button(ui::kResume);
  pointer(kRelease, resume.x + 5, resume.y + 5);
  EXPECT_TRUE(a.ui.pause_open) << "the press was elsewhere";
  click(resume);
  EXPECT_FALSE(a.ui.pause_open);
}

TEST_F(Input, ThePointerOverTheWorldIsTheWorldsPointer) {
  // Ends the opening, so that the pointer reaches the game itself. With no panel open the world
  // gets plain canvas coordinates.
  a.shared.progress = -1;
  a.game = kWorld;
  a.on_pointer({300, 200, kMove, 0});
  EXPECT_EQ(a.world.mouse_x, 300);
  EXPECT_EQ(a.world.mouse_y, 200);
  a.on_pointer({320, 210, kPress, kPrimary});
  EXPECT_TRUE(a.world.mouse_left);
  EXPECT_EQ(a.world.mouse_x, 320);
}

TEST_F(Input, SlidersSetTheVolumeAndZeroSwitchesItsSoundOff) {
  open_menu();
  // A negative delay means no save is waiting, so the 0.5 found below must come from the slider.
  a.shared.save_in = -1;
  const ui::MenuLayout layout = ui::menu_layout(2);
  const ui::Box t = layout.music.track;
  a.shared.audio.set_music_volume(0.5F);
  // A click on the bar sets the volume where it was clicked.
  pointer(kPress, t.x + 1 + 0.25 * (t.w - 8), t.y + 5);
  EXPECT_EQ(a.ui.slider_mode, 1u);
  EXPECT_NEAR(a.shared.audio.music_volume(), 0.25, 1e-6);
  EXPECT_DOUBLE_EQ(a.shared.save_in, 0.5);
  pointer(kRelease, t.x + 1 + 0.25 * (t.w - 8), t.y + 5);
  // The knob dragged by its own width's worth of the track.
  const double knob = t.x + 0.25 * (t.w - 8) + 4;
  pointer(kPress, knob, t.y + 6);
  EXPECT_EQ(a.ui.slider_mode, 0u);
  // A drag moves the knob by the distance from where it was gripped: half the travel added to 0.25
  // gives 0.75. The knob doesn't jump to the pointer when it is pressed.
  pointer(kDrag, knob + 0.5 * (t.w - 8), t.y + 6);
  EXPECT_NEAR(a.shared.audio.music_volume(), 0.75, 1e-6);
  EXPECT_TRUE(a.shared.audio.music_enabled());
  // Far left of the track and 100 below it. The drag goes on once begun, wherever the pointer is,
  // and the volume stops at 0.
  pointer(kDrag, knob - t.w, t.y + 100);
  EXPECT_EQ(a.shared.audio.music_volume(), 0.0F);
  EXPECT_FALSE(a.shared.audio.music_enabled()) << "0 switches the music off";
  EXPECT_TRUE(a.shared.audio.sounds_enabled());
  pointer(kRelease, knob - t.w, t.y + 100);
  // Mode 0 is a gripped knob, 1 a press on the bar and 2 no slider in use.
  EXPECT_EQ(a.ui.slider_mode, 2u);
  EXPECT_EQ(a.ui.pressed.id, ui::kNothing);
}

TEST_F(Input, ResetWorldNeedsTwoClicksAndAFullscreenToggleDisarmsTheFirst) {
  // Marks the old world, so that an emptied slot proves it was replaced.
  a.world.inventory[0] = {3, 5};
  open_menu();
  click(button(ui::kNewRound));
  EXPECT_TRUE(a.ui.confirm_reset);
  EXPECT_TRUE(a.ui.pause_open);
  a.toggle_fullscreen();
  EXPECT_FALSE(a.ui.confirm_reset) << "a new snapshot";
  // The first click only arms again, since the toggle dropped the earlier one. Were it still
  // armed, this click would already throw the world away.
  click(button(ui::kNewRound));
  ASSERT_TRUE(a.ui.confirm_reset);
  const std::int64_t seed = a.world.overworld.seed;
  click(button(ui::kNewRound));
  EXPECT_NE(a.world.overworld.seed, seed);
  EXPECT_EQ(a.world.inventory[0].second, 0) << "a new world";
  EXPECT_FALSE(a.ui.pause_open);
  EXPECT_GE(a.shared.progress, 0);
  EXPECT_DOUBLE_EQ(a.shared.save_in, 0.5);
}

TEST_F(Input, NewRoundNeverAsksAndKeepsTheBestScore) {
  a.game = kSnake;
  // The running score beats the best, so the new round must keep the larger, 9, before it clears
  // the score. Further down the best of 40 beats a score of 30 and stays.
  a.snake.snake_best = 4;
  a.snake.score = 9;
  a.snake.cols = 12;  // laid out
  open_menu();
  click(button(ui::kNewRound));
  EXPECT_FALSE(a.ui.pause_open);
  EXPECT_EQ(a.snake.score, 0);
  EXPECT_EQ(a.snake.snake_best, 9);
  EXPECT_EQ(a.snake.cols, 0) << "a fresh record sizes its grid again";
  EXPECT_EQ(a.shared.title, std::optional<std::string>("SNAKE"));
  // Runs the transition begun by the new round to its end before the test puts another game in its
  // place.
  for (std::uint64_t now = 30'000 * kMs; a.shared.progress >= 0; now += 16 * kMs) a.step(now);
  a.game = kBlocks;
  a.blocks.blocks_best = 40;
  a.blocks.score = 30;
  a.blocks.started = true;
  // A filled cell, so that the new round can be seen to clear the field.
  a.blocks.at(0, 19) = 1;
  open_menu();
  click(button(ui::kNewRound));
  EXPECT_EQ(a.blocks.blocks_best, 40);
  EXPECT_EQ(a.blocks.score, 0);
  EXPECT_FALSE(a.blocks.started);
  EXPECT_EQ(a.blocks.at(0, 19), 0);
  EXPECT_EQ(a.blocks.piece.size(), 4u) << "its first piece waits";
  EXPECT_EQ(a.shared.title, std::optional<std::string>("BLOCKFALL"));
}

TEST_F(Input, TheGamesTakeTheirKeysPressedAndReleased) {
  for (std::uint64_t now = 30'000 * kMs; a.shared.progress >= 0; now += 16 * kMs) a.step(now);  // the opening
  a.game = kSnake;
  a.snake.cols = 20;
  a.snake.rows = 10;
  // The size is set first because the reset lays the snake out on the grid as it then stands.
  a.snake.reset();
  EXPECT_TRUE(a.on_key(14, 0, kPressed, false));  // Right
  EXPECT_TRUE(a.snake.started);
  // The reverse arrow, pressed, repeated and released, is dropped: the
  // snake runs on to the right.
  std::uint64_t now = 40'000 * kMs;
  // Steps run after each state so that the snake gets time to act on the key. A reverse that was
  // taken would show as a changed direction or a dead snake.
  for (const std::uint8_t state : {kPressed, std::uint8_t{2}, kReleased}) {
    EXPECT_TRUE(a.on_key(13, 0, state, false));  // Left
    for (int i = 0; i < 5; ++i) a.step(now += 16 * kMs);
  }
  EXPECT_TRUE(a.snake.alive);
  EXPECT_EQ(a.snake.dir, (snake::Cell{1, 0}));
  a.game = kBlocks;
  EXPECT_TRUE(a.on_key(0, 0, kPressed, false));  // A
  EXPECT_TRUE(a.blocks.left_held);
  EXPECT_TRUE(a.on_key(0, 0, kReleased, false));
  EXPECT_FALSE(a.blocks.left_held);
}

TEST_F(Input, LauncherSettingsAndBackToTheLauncherLeaveTheArcade) {
  open_menu();
  a.events.clear();
  click(button(ui::kSettings));
  EXPECT_FALSE(a.shared.active);
  // Settings leaves like any other way out, fullscreen off and then hidden, and only afterwards
  // reports event 2, the request for the launcher's settings.
  EXPECT_EQ(a.events, (std::vector<Event>{{1, 0}, {0, 0}, {2, 0}}));
  a.show();
  open_menu();
  a.events.clear();
  click(button(ui::kLeave));
  EXPECT_FALSE(a.shared.active);
  EXPECT_FALSE(a.ui.pause_open);
  EXPECT_EQ(a.events, (std::vector<Event>{{1, 0}, {0, 0}}));
}

TEST_F(Input, ARightClickTakesHalfRoundedUpAndAStackOfOneWhole) {
  a.world.inventory[0] = {3, 5};
  a.world.inventory[1] = {6, 1};
  a.toggle_inventory();
  a.ui.now = 20'000 * kMs;
  // From a stack of 5 the click takes (5 + 1) / 2 = 3 and leaves 2.
  a.click_slot(0, true);
  EXPECT_EQ(a.ui.held_count, 3);
  EXPECT_EQ(a.ui.held_item, 3u);
  EXPECT_EQ(a.world.inventory[0], (std::pair<std::uint32_t, std::int32_t>{3, 2}));
  EXPECT_EQ(a.ui.slots[0].second, 2) << "the view follows";
  a.click_slot(1, true);
  EXPECT_EQ(a.ui.held_count, 3) << "carrying another item: a right click changes nothing";
  // A left click on a slot with the same item puts the whole carried stack down: 2 + 3 = 5.
  a.click_slot(0, false);
  EXPECT_EQ(a.world.inventory[0].second, 5);
  EXPECT_EQ(a.ui.held_count, 0);
  a.click_slot(1, true);
  EXPECT_EQ(a.ui.held_count, 1);
  // An emptied slot loses its item number along with its count, so no slot holds an item with a
  // count of 0.
  EXPECT_EQ(a.world.inventory[1], (std::pair<std::uint32_t, std::int32_t>{0, 0}));
  a.toggle_inventory();
  EXPECT_EQ(a.ui.held_count, 0) << "closing puts the carried stack back";
  EXPECT_EQ(a.world.inventory[1], (std::pair<std::uint32_t, std::int32_t>{6, 1}));
}

TEST_F(Input, TheWheelWrapsTheHotbar) {
  a.shared.progress = -1;
  a.world.selected = 8;
  // The hotbar has nine slots, 0 to 8. A negative turn goes to the next and a positive one to the
  // previous, wrapping at both ends; a turn of 0 changes nothing.
  a.on_wheel(10, 10, -1);
  EXPECT_EQ(a.world.selected, 0u);
  a.on_wheel(10, 10, 1);
  EXPECT_EQ(a.world.selected, 8u);
  a.on_wheel(10, 10, 0);
  EXPECT_EQ(a.world.selected, 8u);
}

TEST_F(Input, FiveRecipesScrollAndFourDoNot) {
  EXPECT_FALSE(ui::scrollbar(0).shown());
  EXPECT_EQ(ui::scrollbar(0).content, 0);
  EXPECT_FALSE(ui::scrollbar(4).shown());
  // The rows repeat every 54 and the last one has no gap of 6 after it: 4 * 54 - 6 = 210 fits the
  // view of 250, while 5 * 54 - 6 = 264 doesn't. No rows give 0, not -6.
  EXPECT_EQ(ui::scrollbar(4).content, 210);
  ASSERT_TRUE(ui::scrollbar(5).shown());
  EXPECT_EQ(ui::scrollbar(5).content, 264);

  a.toggle_inventory();
  a.ui.recipes.resize(5);  // five rows in place of the real list
  a.ui.now = 20'000 * kMs;
  const ui::Box list = ui::inventory_layout(a.ui.craft_hint).list;
  const auto [x, y] = on_screen(list.x + 100, list.y + 100);
  // A turn far larger than the list, to meet the limit at its end.
  a.on_wheel(x, y, -100);
  EXPECT_DOUBLE_EQ(a.ui.recipe_scroll, 14) << "at most 264 - 250";
  const auto [tx, ty] = on_screen(list.x + 263, list.y + 3);
  a.on_pointer({tx, ty, kPress, kPrimary});
  EXPECT_DOUBLE_EQ(a.ui.recipe_scroll, 0) << "a press on the track above the thumb pages up";
  // With the list back at the top the fifth row starts at 54 * 4 = 216, so this point lies 10 into
  // it and still inside the view.
  const auto [rx, ry] = on_screen(list.x + 50, list.y + 1 + 54 * 4 + 10);
  EXPECT_EQ(ui::hit_test(a.ui, kW, kH, rx, ry), (ui::Element{ui::kRecipe, 0, 4}));
}

// The base has already shown the arcade with sound, so the voices of the opening are dropped here.
// The theme is set so that the world's music counts as playing.
struct InputSound : Input {
  InputSound() : Input(false) {
    a.shared.audio.mixer->mixer.theme = "world";
    a.shared.audio.mixer->mixer.voices.clear();
  }
  ~InputSound() override { a.stop(); }
  // Counts the voices that share the named sound's samples. A name the mixer doesn't know gives 0,
  // so a count of 0 alone doesn't prove that the sound exists.
  std::size_t played(std::string_view name) const {
    const auto& m = a.shared.audio.mixer->mixer;
    const auto it = m.sounds.find(name);
    std::size_t n = 0;
    for (const audio::Voice& v : m.voices) n += it != m.sounds.end() && v.samples == it->second ? 1 : 0;
    return n;
  }
};

TEST_F(InputSound, HoveringATilePlaysTurnOncePerEntry) {
  open_menu();
  const ui::Box tile = ui::menu_layout(2).tiles[1];
  pointer(kMove, tile.x + 5, tile.y + 5);
  pointer(kMove, tile.x + 9, tile.y + 9);
  pointer(kMove, tile.x + 20, tile.y + 30);
  EXPECT_EQ(played("turn"), 1u);
  // Leaving the tile is what lets it sound again. The voices are not cleared between the two
  // checks, so the second count includes the first.
  pointer(kMove, 10, 10);
  pointer(kMove, tile.x + 5, tile.y + 5);
  EXPECT_EQ(played("turn"), 2u);
}

}  // namespace
}  // namespace dori_world::arcade::input_cases
