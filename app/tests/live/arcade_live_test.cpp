// Home's arcade card in the real window with a stand-in arcade installed
// before the launcher starts: W opens the card over the window; with a
// window manager, minimising the window closes it; a closed card leaves
// the window idle (no frame callback, no painting, no CPU) once the window
// has seen no input for a while; in the world game a slime hurts on
// contact and dies to the sword.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/arcade/world_arcade.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"
#include "live/live_shell.hpp"
#include "live/real_arcade.hpp"
#include "live/x_window.hpp"
#include "screens/home/fake_arcade.hpp"

namespace dori_launcher::testing {
namespace {

namespace arcade = screens::home::arcade;

using CardStep = std::function<void(const dori_ui::app::Wake&, const std::string& window, FakeArcade& arcade)>;

// The launcher with fake arcades; W opens the card over the window, then
// `step` runs; the card is gone before the window closes.
void with_open_card(const CardStep& step) {
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  FakeArcadeFactory arcades;
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    press_w(window);
    if (until_on_ui(wake, card_over_window)) {
      step(wake, window, *arcades.made);
    } else {
      ADD_FAILURE() << "W never opened the card";
    }
    EXPECT_TRUE(on_ui(wake, [](Ui& u) { arcade::stop_for_launch(u); }));
  });
}

TEST(LiveArcade, WOpensTheCardOverTheWindowAndAClosedCardIsIdle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  with_open_card([](const dori_ui::app::Wake& wake, const std::string&, FakeArcade& made) {
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      made.close();
      arcade::pump(u);
    }));
    // Closed, then idle: no frame callback once the reveal and the last
    // step are over, and nothing painted.
    const auto idle = [&made](Ui& u) {
      for (const auto& t : u.frame_timers()) {
        if (std::string_view(t.name) == "dori_launcher::screens::home::arcade::frame" && t.active) return false;
      }
      return !made.state.ticking;
    };
    ASSERT_TRUE(until_on_ui(wake, idle)) << "the frame callback stays on";
    // Home's own endless animations (the breathing under the figure) pause
    // once the window has seen no input for 30 s: the last input is moved
    // back by that much instead of waiting it out.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      dori_ui::render_gate::gate().last_activity = dori::clock::steady_now() - std::chrono::seconds(31);
      dori_ui::render_gate::tick(u);
      EXPECT_FALSE(dori_ui::render_gate::gate().effective);
    }));
    const AtRest rest = measure_at_rest(wake, std::chrono::seconds(5));
    std::printf("closed arcade card over %.1f s: %.2f%% of one core, %llu frames painted\n", rest.seconds, rest.percent,
                static_cast<unsigned long long>(rest.frames));
    EXPECT_LT(rest.percent, 2.0);
    EXPECT_EQ(rest.frames, 0u);
  });
}

TEST(LiveArcade, MinimisingTheWindowClosesTheArcade) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  WindowManager manager;
  if (!manager.running() || !manager.ready()) GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
  with_open_card([](const dori_ui::app::Wake& wake, const std::string& window, FakeArcade& made) {
    xdotool({"windowminimize", window});
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) { return !arcade::is_active(); })) << "the arcade stays open";
    EXPECT_TRUE(on_ui(wake, [&](Ui&) { EXPECT_EQ(made.closes, 1); }));
  });
}

bool frame_timer_running(Ui& u) {
  for (const auto& t : u.frame_timers()) {
    if (std::string_view(t.name) == "dori_launcher::screens::home::arcade::frame" && t.active) return true;
  }
  return false;
}

// The pause menu open, its pop over (the game under it then stops
// stepping, so its clock stands still from there).
bool menu_settled() {
  const dori_world::arcade::Arcade* game = real_arcade();
  return game && game->ui.pause_open && game->ui.now > game->ui.panel_opened_at &&
         !dori_world::arcade::ui::panel_popping(game->ui);
}

// A click, through X, at the point that `pick` gives in the coordinates of
// panel `kind` of the real arcade.
void click_in_panel(const dori_ui::app::Wake& wake, const std::string& window, std::uint8_t kind,
                    const std::function<std::pair<double, double>(const dori_world::arcade::Arcade&)>& pick) {
  int x = 0;
  int y = 0;
  ASSERT_TRUE(on_ui(wake, [&](Ui&) {
    const dori_world::arcade::Arcade* game = real_arcade();
    ASSERT_NE(game, nullptr);
    const dori_world::arcade::ui::PanelFrame f = dori_world::arcade::ui::panel_frame(game->ui, kind, game->width, game->height);
    const auto [px, py] = pick(*game);
    const auto [cx, cy] = dori_world::arcade::ui::from_panel(f, px, py);
    x = static_cast<int>(std::lround(cx));
    y = static_cast<int>(std::lround(cy));
  }));
  xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  xdotool({"click", "1"});
}

// A click at the middle of a rectangle of the pause menu, through X.
void click_in_menu(const dori_ui::app::Wake& wake, const std::string& window,
                   const std::function<dori_world::arcade::ui::Box(const dori_world::arcade::ui::MenuLayout&)>& pick) {
  click_in_panel(wake, window, 0, [&](const dori_world::arcade::Arcade& game) {
    const dori_world::arcade::ui::Box b = pick(dori_world::arcade::ui::menu_layout(game.ui.menu_friendly_fire));
    return std::pair{b.x + b.w / 2, b.y + b.h / 2};
  });
}

TEST(LiveArcade, EscapePausesSnakeSwitchesTheSliderSetsTheMusicAndItsVolumeSurvivesANewArcade) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    press_w(window);
    ASSERT_TRUE(until_on_ui(wake, card_over_window)) << "W never opened the arcade";
    EXPECT_TRUE(on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      ASSERT_NE(game, nullptr) << "the launcher's own arcade";
      EXPECT_TRUE(game->open);
      EXPECT_TRUE(game->fullscreen);
    }));
    // The opening squares run on the window's frames to their end.
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && game->clock > 1.0 && game->shared.progress < 0;
    })) << "the transition never ended";
    EXPECT_TRUE(on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      ASSERT_NE(game, nullptr);
      EXPECT_GE(game->canvas.width(), 2) << "the canvas follows the card";
    }));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return menu_settled(); })) << "Escape never paused";
    click_in_menu(wake, window, [](const dori_world::arcade::ui::MenuLayout& m) { return m.tiles[1]; });
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && !game->ui.pause_open && game->shared.transition == dori_world::arcade::kSwitchGame &&
             game->shared.target == dori_world::arcade::kSnake;
    })) << "Snake started no transition";
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && game->game == dori_world::arcade::kSnake && game->shared.progress < 0;
    })) << "the switch never ended";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return menu_settled(); }));
    // The music slider's bar clicked a fifth of the way along.
    click_in_menu(wake, window, [](const dori_world::arcade::ui::MenuLayout& m) {
      const dori_world::arcade::ui::Box& t = m.music.track;
      return dori_world::arcade::ui::Box{t.x + 1 + 0.2 * (t.w - 8) - 1, t.y + 4, 2, 2};
    });
    float volume = 0;
    EXPECT_TRUE(until_on_ui(wake, [&](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      volume = game ? game->shared.audio.music_volume() : 0;
      return game && std::abs(volume - 0.2F) < 0.02F;
    })) << "the slider set " << volume;
    click_in_menu(wake, window, [](const dori_world::arcade::ui::MenuLayout& m) { return m.buttons.at(4).second; });
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::optional<dori_ui::node::NodeId> root = arcade::tile();
      return !arcade::is_active() && root && u.node(*root) &&
             u.node(*root)->parent != app::app()->shell_handles().window_root && !frame_timer_running(u);
    })) << "Back to the launcher left the arcade over the window or its frames on";
    // A new arcade reads the volume back from arcade.json.
    EXPECT_TRUE(on_ui(wake, [](Ui& u) { arcade::stop_for_launch(u); }));
    press_w(window);
    ASSERT_TRUE(until_on_ui(wake, card_over_window)) << "W opens it again";
    EXPECT_TRUE(until_on_ui(wake, [&](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && game->shared.audio.music_volume() == volume;
    })) << "the volume did not survive";
    EXPECT_TRUE(on_ui(wake, [](Ui& u) {
      arcade::stop_for_launch(u);
      EXPECT_FALSE(arcade::tile()) << "the node is gone";
      EXPECT_FALSE(arcade::current());
      EXPECT_FALSE(frame_timer_running(u));
    }));
  });
}

// Escape, then the pause menu's tile of `game`; true when that game shows
// with its transition over.
bool switch_to(const dori_ui::app::Wake& wake, const std::string& window, std::uint64_t game) {
  xdotool({"key", "Escape"});
  if (!until_on_ui(wake, [](Ui&) { return menu_settled(); })) return false;
  click_in_menu(wake, window, [game](const dori_world::arcade::ui::MenuLayout& m) { return m.tiles[game]; });
  return until_arcade(wake, [game](dori_world::arcade::Arcade& a) { return a.game == game && a.shared.progress < 0; });
}

// The launcher with its real arcade, opened by W and past its opening; then
// `step` runs and the arcade stops for a launch.
void with_real_arcade(const std::function<void(const dori_ui::app::Wake&, const std::string&)>& step) {
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    press_w(window);
    ASSERT_TRUE(until_on_ui(wake, card_over_window)) << "W never opened the arcade";
    ASSERT_TRUE(until_arcade(wake, [](dori_world::arcade::Arcade& a) { return a.clock > 1.0 && a.shared.progress < 0; }));
    step(wake, window);
    EXPECT_TRUE(on_ui(wake, [](Ui& u) { arcade::stop_for_launch(u); }));
  });
}

TEST(LiveArcade, SnakeMovesAndEatsOnTheArrowKeysAndSpaceDropsABlockfallPiece) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  with_real_arcade([](const dori_ui::app::Wake& wake, const std::string& window) {
    namespace arcade_game = dori_world::arcade;
    ASSERT_TRUE(switch_to(wake, window, arcade_game::kSnake)) << "Snake never showed";
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) { return a.snake.cols > 0; })) << "no grid";
    // A ruby two cells ahead of the waiting snake.
    dori_world::shared::Cell head;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      arcade_game::Arcade& a = *real_arcade();
      head = a.snake.body.front();
      a.snake.ruby = head + dori_world::shared::Cell{2, 0};
    }));
    xdotool({"key", "Right"});
    EXPECT_TRUE(until_arcade(wake, [&](arcade_game::Arcade& a) {
      return a.snake.started && a.snake.score == 1 && a.snake.body.front().x > head.x + 1;
    })) << "the snake never ate the ruby";
    ASSERT_TRUE(switch_to(wake, window, arcade_game::kBlocks)) << "Blockfall never showed";
    xdotool({"key", "space"});
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) { return a.blocks.started; }))
        << "Space never started it";
    xdotool({"key", "space"});
    EXPECT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) {
      const auto& board = a.blocks.board;
      return std::count_if(board.begin(), board.end(), [](std::int32_t v) { return v != 0; }) == 4 &&
             a.blocks.score > 0;
    })) << "Space dropped no piece";
  });
}

// The world game on screen, switched to from the menu when another game
// shows.
bool show_world(const dori_ui::app::Wake& wake, const std::string& window) {
  bool on_world = false;
  if (!on_ui(wake, [&](Ui&) { on_world = real_arcade()->game == dori_world::arcade::kWorld; })) return false;
  return on_world || switch_to(wake, window, dori_world::arcade::kWorld);
}

TEST(LiveArcade, TheWorldTileShowsTheTerrainAroundTheSpawnAndTheArrowKeysScrollIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  with_real_arcade([](const dori_ui::app::Wake& wake, const std::string& window) {
    namespace arcade_game = dori_world::arcade;
    ASSERT_TRUE(show_world(wake, window)) << "the world never showed";
    // Drawn: the view fields follow the canvas and the darkness picture
    // covers the cells on screen.
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) {
      const auto& w = a.world;
      return w.view_w == a.canvas.width() && (w.tile_px == 32 || w.tile_px == 48) && w.dark_cache &&
             w.dark_cache->width() >= static_cast<std::uint32_t>(w.view_w / w.tile_px);
    })) << "no world frame";
    double start_x = 0;
    double start_cam = 0;
    // A long stone floor high in the sky, above every seed's hills and
    // trees, so that nothing stops the walk.
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      dori_world::world_game::WorldGame& w = real_arcade()->world;
      for (std::int32_t x = -20; x <= 80; ++x) w.overworld.set_block(x, 12, 3);
      w.px = 5.5;
      w.py = 12 - 0.0001;
      w.vy = 0;
      w.camera_placed = false;
      start_x = w.px;
      start_cam = w.px + 1.2;
    }));
    xdotool({"keydown", "Right"});
    const bool walked = until_arcade(wake, [&](arcade_game::Arcade& a) {
      return a.world.px > start_x + 2 && a.world.cam_x > start_cam + 1;
    });
    xdotool({"keyup", "Right"});
    EXPECT_TRUE(walked) << "the player never walked right with the view";
  });
}

// The window point of a world cell's middle as the arcade draws it now.
std::pair<int, int> cell_on_screen(const dori_world::world_game::WorldGame& w, std::int32_t x, std::int32_t y) {
  return {static_cast<int>(std::lround(w.view_w / 2 + w.tile_px * (x + 0.5 - w.cam_x))),
          static_cast<int>(std::lround(w.view_h / 2 + w.tile_px * (y + 0.5 - w.cam_y)))};
}

// A long stone floor on row 12, high in the sky, with the player standing
// on it at column 5 and an empty inventory but for `held` in slot `slot`;
// the hint already seen.
void stand_on_sky_floor(dori_world::world_game::WorldGame& w, dori_world::world_game::Slot held, std::uint64_t slot) {
  for (std::int32_t x = -20; x <= 80; ++x) w.overworld.set_block(x, 12, 3);
  w.px = 5.5;
  w.py = 12 - 0.0001;
  w.vy = 0;
  w.camera_placed = false;
  w.inventory = {};
  w.inventory[0] = held;
  w.selected = slot;
  w.hint_seen = true;
}

// A click on recipe row `row` of the open inventory, through X.
void click_recipe(const dori_ui::app::Wake& wake, const std::string& window, std::size_t row) {
  click_in_panel(wake, window, dori_world::arcade::ui::kInventoryPanel, [row](const dori_world::arcade::Arcade& game) {
    const auto list = dori_world::arcade::ui::inventory_layout(game.ui.craft_hint).list;
    return std::pair{list.x + 50, list.y + 1 + 54 * static_cast<double>(row) + 10};
  });
}

TEST(LiveArcade, MiningDirtCraftingAWorkbenchFromLogsAndPlacingIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  with_real_arcade([](const dori_ui::app::Wake& wake, const std::string& window) {
    namespace arcade_game = dori_world::arcade;
    ASSERT_TRUE(show_world(wake, window)) << "the world never showed";
    // A stone floor in the sky, a dirt block beside the player and two logs
    // in the first slot.
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      dori_world::world_game::WorldGame& w = real_arcade()->world;
      stand_on_sky_floor(w, {4, 2}, 8);
      w.overworld.set_block(7, 11, 2);
    }));
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) {
      return a.world.camera_placed && std::abs(a.world.cam_x - (a.world.px + 1.2)) < 0.01;
    }));
    std::pair<int, int> at;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) { at = cell_on_screen(real_arcade()->world, 7, 11); }));
    xdotool({"mousemove", "--window", window, std::to_string(at.first), std::to_string(at.second)});
    xdotool({"mousedown", "1"});
    const bool mined = until_arcade(wake, [](arcade_game::Arcade& a) { return a.world.overworld.block_at(7, 11) == 0; });
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(mined) << "the dirt was never mined";
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) { return dori_world::world_game::count_item(a.world, 2) == 1; }))
        << "the dirt never came to the inventory";

    xdotool({"key", "e"});
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) {
      return a.ui.inventory_open && a.ui.recipes.size() == 31 && a.ui.now > a.ui.panel_opened_at + 400'000'000;
    })) << "E never opened the inventory with its recipes";
    for (const std::int32_t planks : {4, 8}) {
      click_recipe(wake, window, 0);
      ASSERT_TRUE(until_arcade(wake, [planks](arcade_game::Arcade& a) {
        return dori_world::world_game::count_item(a.world, 6) == planks;
      })) << "no planks";
    }
    click_recipe(wake, window, 2);
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) { return dori_world::world_game::count_item(a.world, 10) == 1; }))
        << "no workbench";
    xdotool({"key", "e"});
    ASSERT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) { return !a.ui.inventory_open; }));

    std::size_t slot = 0;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      const auto& inv = real_arcade()->world.inventory;
      slot = static_cast<std::size_t>(std::find_if(inv.begin(), inv.end(), [](const auto& s) { return s.first == 10; }) -
                                      inv.begin());
      at = cell_on_screen(real_arcade()->world, 4, 11);
    }));
    ASSERT_LT(slot, 9U) << "the workbench is on the hot bar";
    xdotool({"key", std::to_string(slot + 1)});
    ASSERT_TRUE(until_arcade(wake, [slot](arcade_game::Arcade& a) { return a.world.selected == slot; }));
    xdotool({"mousemove", "--window", window, std::to_string(at.first), std::to_string(at.second)});
    xdotool({"mousedown", "3"});
    EXPECT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) { return a.world.overworld.block_at(4, 11) == 10; }))
        << "the workbench was never placed";
    xdotool({"mouseup", "3"});
  });
}

// The slime of `id` in the world's area, if it lives.
const dori_world::sim::Mob* slime_of(const dori_world::world_game::WorldGame& w, std::int32_t id) {
  const auto it = w.sims.find(w.level.key());
  if (it == w.sims.end()) return nullptr;
  for (const dori_world::sim::Mob& m : it->second.mobs) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

TEST(LiveArcade, ASlimeNearTheSpawnHurtsOnContactAndDiesToTheSword) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  with_real_arcade([](const dori_ui::app::Wake& wake, const std::string& window) {
    namespace arcade_game = dori_world::arcade;
    ASSERT_TRUE(show_world(wake, window)) << "the world never showed";
    // A stone floor in the sky, an Iron Sword in hand and a slime four
    // tiles to the right that waits on the floor.
    std::int32_t id = 0;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      dori_world::world_game::WorldGame& w = real_arcade()->world;
      stand_on_sky_floor(w, {106, 1}, 0);
      w.health = w.max_health;
      dori_world::sim::Sim& s = w.ensure_sim(w.level);
      s.mobs.clear();
      s.spawn_timer = 1e9;
      s.structure_timer = 1e9;
      dori_world::sim::Mob slime(s.next_id++, 0, 9.5, 12 - 0.0001);
      slime.on_ground = true;
      slime.attack_timer = 1e9;
      id = slime.id;
      s.push_mob(slime);
    }));
    xdotool({"keydown", "Right"});
    const bool hurt = until_arcade(wake, [](arcade_game::Arcade& a) { return a.world.health < a.world.max_health; });
    xdotool({"keyup", "Right"});
    ASSERT_TRUE(hurt) << "walking into the slime never cost a heart";
    bool dead = false;
    for (int attempt = 0; attempt < 12 && !dead; ++attempt) {
      std::pair<int, int> at;
      std::int32_t health = 0;
      ASSERT_TRUE(on_ui(wake, [&](Ui&) {
        dori_world::world_game::WorldGame& w = real_arcade()->world;
        const dori_world::sim::Mob* m = slime_of(w, id);
        dead = m == nullptr;
        if (dead) return;
        health = m->health;
        w.health = w.max_health;
        if (std::abs(m->x - w.px) > 3) w.px = m->x - 2;  // within a sword's reach again
        at = {static_cast<int>(std::lround(w.view_w / 2 + w.tile_px * (m->x - w.cam_x))),
              static_cast<int>(std::lround(w.view_h / 2 + w.tile_px * (m->y - 0.35 - w.cam_y)))};
      }));
      if (dead) break;
      xdotool({"mousemove", "--window", window, std::to_string(at.first), std::to_string(at.second)});
      // A hit knocks the slime on: a swing that missed is aimed again.
      xdotool({"mousedown", "1"});
      until_on_ui(
          wake,
          [&](Ui&) {
            const dori_world::sim::Mob* m = slime_of(real_arcade()->world, id);
            return m == nullptr || m->health < health;
          },
          std::chrono::seconds(5));
      xdotool({"mouseup", "1"});
    }
    EXPECT_TRUE(dead) << "the sword never killed the slime";
    EXPECT_TRUE(until_arcade(wake, [](arcade_game::Arcade& a) {
      return dori_world::world_game::count_item(a.world, 68) > 0 ||
             std::any_of(a.world.drops.begin(), a.world.drops.end(), [](const auto& d) { return d.item == 68; });
    })) << "no Gel from the slime";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
