// The world's figures and heads-up display from hand-made records: mob
// frames and mirroring, the shield crystal, the Herald's blink, mist bands,
// the player's pose and swing, health bars, bubbles, drops and eruptions;
// hearts, timers, the boss bar, the compass, the fades; and golden frames.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "canvas_support.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::figure_cases {
namespace {

namespace ctx = dori_canvas::context;

TEST(MobDrawing, FramesByKindAndVillagerLooks) {
  sim::Mob hopper(1, 0, 0, 0);
  hopper.on_ground = false;
  // Being in the air decides the frame first; the attack timer is looked at once the mob is on the
  // ground.
  EXPECT_EQ(draw::mob_frame(hopper), 2);
  hopper.on_ground = true;
  // The limit itself belongs to frame 1: 0.3 shows it and 0.29 no longer does.
  hopper.attack_timer = 0.3;
  EXPECT_EQ(draw::mob_frame(hopper), 1);
  hopper.attack_timer = 0.29;
  EXPECT_EQ(draw::mob_frame(hopper), 0);
  // The look is ten times the id modulo 3: 4 gives 10 and 5 gives 20. The id -1 must wrap to 2 and
  // so to 20, where a plain % would give -1.
  for (const auto& [id, look] : {std::pair{3, 0}, std::pair{4, 10}, std::pair{5, 20}, std::pair{-1, 20}}) {
    const sim::Mob villager(id, 12, 0, 0);
    EXPECT_EQ(draw::mob_frame(villager), look) << id;
  }
  sim::Mob walker(1, 4, 0, 0);
  walker.vx = 1;
  walker.age = 0.2;  // trunc(1.4) = 1
  EXPECT_EQ(draw::mob_frame(walker), 2);
  // Exactly 0.3 still gets the standing frame.
  walker.vx = 0.3;
  EXPECT_EQ(draw::mob_frame(walker), 0) << "standing below 0.3 a second";
}

TEST(MobDrawing, AMobFacingLeftIsMirroredAboutItsFeetGlowIncluded) {
  ctx::Context right(200, 120);
  ctx::Context left(200, 120);
  sim::Mob trader(1, 11, 0, 0);
  draw::draw_mob(*right.canvas(), right.state, trader, 100, 100, 2, 0);
  trader.facing = -1;
  draw::draw_mob(*left.canvas(), left.state, trader, 100, 100, 2, 0);
  const std::vector<std::uint32_t> a = right.read_pixels();
  const std::vector<std::uint32_t> b = left.read_pixels();
  std::size_t differ = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 200; ++x) {
      const std::uint32_t p = a[static_cast<std::size_t>(y * 200 + x)];
      // The feet stand at x = 100, the border between columns 99 and 100, so column x pairs with
      // 199 - x: 100 with 99, and 0 with 199.
      const std::uint32_t q = b[static_cast<std::size_t>(y * 200 + 199 - x)];
      for (const int shift : {0, 8, 16, 24}) {
        // Each of the four channels may be off by 2 for rounding; the break counts a pixel once
        // however many channels differ.
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 2) {
          ++differ;
          break;
        }
      }
    }
  }
  EXPECT_LE(differ, 2U) << "all but the rounding of an edge pixel or two";
  // The lantern's glow sits 7 picture pixels ahead: to the right, then left.
  const auto alpha = [](std::uint32_t p) { return p >> 24; };
  // At scale 2 the glow's centre is 14 pixels from the feet, at 114. Columns 154 and 46 are both
  // 54 from the feet, but 40 and 68 from that centre, so in the picture facing right the first
  // must be the stronger.
  EXPECT_GT(alpha(a[static_cast<std::size_t>(72 * 200 + 114 + 40)]), alpha(a[static_cast<std::size_t>(72 * 200 + 86 - 40)]));
}

TEST(MobDrawing, TheShieldCrystalsMainSpireAndItsHurtWhite) {
  std::map<std::int32_t, int> main_rows;
  for (const draw::CrystalSquare& q : draw::crystal_squares(false, 2)) {
    // Counts the squares in each row of the main spire, so the checks below pin its outline: 1
    // wide at the top, 9 in row 12, 5 in row 21.
    if (q.spire == 0) ++main_rows[q.row];
    // Pure white is kept for the hurt crystal, so no square of the unhurt one may have it.
    EXPECT_NE(q.colour, 0xFFFFFFU);
  }
  EXPECT_EQ(main_rows[0], 1);
  EXPECT_EQ(main_rows[12], 9);
  EXPECT_EQ(main_rows[21], 5);
  for (const draw::CrystalSquare& q : draw::crystal_squares(true, 2)) EXPECT_EQ(q.colour, 0xFFFFFFU);
}

TEST(MobDrawing, TheHeraldFadesWhileItBlinks) {
  sim::Mob herald(1, 22, 0, 0);
  herald.state = 7;
  // Halfway through the 0.9 seconds of the blink the figure is down to 0.15, not gone, and at the
  // end it is back to 1.
  herald.state_time = 0.45;
  EXPECT_DOUBLE_EQ(draw::herald_alpha(herald), 0.15);
  herald.state_time = 0.9;
  EXPECT_DOUBLE_EQ(draw::herald_alpha(herald), 1.0);
  // The same time in another state must not fade anything.
  herald.state = 0;
  herald.state_time = 0.45;
  EXPECT_DOUBLE_EQ(draw::herald_alpha(herald), 1.0);
}

TEST(Weather, MistBandsStartAtTheWrappedOffsetAndMotesPickTheirLayer) {
  // Both results fit an offset wrapped at 40 and negated: 37.9 is cut to 37, and -5 wraps to 35.
  EXPECT_EQ(draw::mist_start(10, 37.9), -37);
  EXPECT_EQ(draw::mist_start(10, -5), -35);
  for (const std::uint32_t front : {0U, 3U, 6U, 7U, 8U}) EXPECT_TRUE(draw::ambient_in_layer(front, 1)) << front;
  for (const std::uint32_t back : {1U, 2U, 4U, 5U, 9U}) EXPECT_TRUE(draw::ambient_in_layer(back, 0)) << back;
  WorldGame w(12345);
  ctx::Context c(320, 180);
  w.view_w = 320;
  draw::draw_mist_band(w, *c.canvas(), c.state, shared::unpack(0x8A7AA0), 10, 40, 0, 0.5);
  draw::draw_mist_band(w, *c.canvas(), c.state, shared::unpack(0x8A7AA0), 60, 20, 3, 0.5);
  EXPECT_EQ(w.mist_textures.size(), 1U) << "one picture per colour";
  // The sky's tint moving through many colours keeps only the latest few.
  const auto* first = w.mist_textures.front().second.get();
  for (std::uint32_t step = 1; step <= 40; ++step) {
    draw::draw_mist_band(w, *c.canvas(), c.state, shared::unpack(0x8A7AA0 + step), 10, 40, 0, 0.5);
    // Drawing the first colour again after each new one keeps it the most recently used. A cache
    // that dropped whatever was made first would lose it.
    draw::draw_mist_band(w, *c.canvas(), c.state, shared::unpack(0x8A7AA0), 60, 20, 3, 0.5);
  }
  EXPECT_EQ(w.mist_textures.size(), WorldGame::kMistTextures);
  EXPECT_EQ(w.mist_textures.front().second.get(), first) << "a colour drawn every frame is kept";
  // The drawing state is shared with whatever is drawn next, so the bands must not leave their
  // alpha or smoothing behind.
  EXPECT_EQ(c.state.global_alpha, 1);
  EXPECT_FALSE(c.state.image_smoothing);
}

TEST(PlayerFigure, HalfTurnedUsesTheSideViewAtZeroWidthAndJumpsSwingBySpeed) {
  WorldGame w(12345);
  // The sixth argument is the turn. At exactly 0.5 the side view is used with width 0; just past
  // it the front view starts out wider than 0.3 and not as a thin line.
  const draw::FigurePose half = draw::figure_pose(w, 1, 0, 0, 1, 0.5, 1, true);
  EXPECT_FALSE(half.front);
  EXPECT_EQ(half.pose.width, 0);
  EXPECT_GT(draw::figure_pose(w, 1, 0, 0, 1, 0.51, 1, true).front_width, 0.3);
  // With the bow 116 the fifth argument moves the arm: 1 is at rest with -80, 0.5 is aiming with
  // -90.
  EXPECT_EQ(draw::figure_pose(w, 1, 116, 0, 1, 0, 1, true).pose.front_arm, -80) << "a bow at rest";
  EXPECT_EQ(draw::figure_pose(w, 1, 116, 0, 0.5, 0, 1, true).pose.front_arm, -90) << "aiming";
  EXPECT_EQ(draw::figure_pose(w, 1, 0, 0, 1, 0, 1, true).pose.front_arm, 0);
  w.grounded = false;
  // The walk values stay set while the player is in the air, so the 22 and 12 below show that a
  // jump does not use them; back on the ground they give 38.
  w.walk_phase = 0.5;
  w.walk_blend = 1;
  // Negative is upwards: rising swings by 22, falling by 12.
  w.vy = -3;
  EXPECT_EQ(draw::player_swing(w), 22);
  w.vy = 2;
  EXPECT_EQ(draw::player_swing(w), 12);
  w.grounded = true;
  EXPECT_NEAR(draw::player_swing(w), 38, 1e-9);
}

TEST(Creatures, HealthBarsBubblesDropsAndEruptions) {
  WorldGame w(12345);
  w.tile_px = 32;
  w.view_w = 640;
  w.view_h = 360;
  sim::Mob slime(1, 0, 10, 10);
  EXPECT_FALSE(draw::health_bar(w, slime)) << "full health";
  // A mob without health still gets a bar, with nothing filled.
  slime.health = 0;
  const auto bar = draw::health_bar(w, slime);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->filled, 0);
  // 0.9 tiles at 32 pixels is 28.8 pixels.
  EXPECT_DOUBLE_EQ(bar->width, 2 * 0.45 * 32);
  for (const std::uint32_t kind : {11U, 12U, 20U}) {
    sim::Mob m(2, kind, 10, 10);
    // Hurt on purpose: at full health no mob has a bar, and the check would prove nothing about
    // these kinds.
    m.health = 1;
    EXPECT_FALSE(draw::health_bar(w, m)) << kind;
  }
  const double b = 200;
  // The bubble stays 6 pixels inside the canvas: wanted at 637 with a width of 200, its right edge
  // may reach 634, so the centre moves to 534.
  EXPECT_EQ(draw::bubble_centre(640 - 3, b, 640) + b / 2, 640 - 6);
  EXPECT_EQ(draw::bubble_centre(300, b, 640), 300);
  // On a canvas of 150 the left limit is 106 and the right one 44. They cross, and the left one
  // wins, so the start of the text stays visible.
  EXPECT_EQ(draw::bubble_centre(300, b, 150), b / 2 + 6) << "a canvas narrower than the bubble";
  EXPECT_DOUBLE_EQ(draw::drop_bob(-3, 0), 3 * std::sin(-3.0));
  EXPECT_DOUBLE_EQ(draw::eruption_height(0.075, 32), 1.6 * 32);
  EXPECT_EQ(draw::rumour_text(6), "Forge iron at an anvil - a workbench won't do.");
}

TEST(Hud, RowsTimersBossBarCompassAndFades) {
  EXPECT_EQ(draw::status_row_y(20), 50);
  EXPECT_EQ(draw::status_row_y(15), 36);
  EXPECT_EQ(draw::status_row_y(10), 36);
  // Cut, not rounded: 9.99 shows 9 and not 10.
  EXPECT_EQ(draw::seconds_text(9.99), "9s");
  EXPECT_DOUBLE_EQ(draw::label_alpha(0.25), 0.5);
  EXPECT_DOUBLE_EQ(draw::help_alpha(13.5), 0.425);
  // Popup and banner take an age that counts up: the popup is solid at 1.0 and gone at 1.4, the
  // banner solid at 1.6 and gone at 3.2.
  EXPECT_DOUBLE_EQ(draw::popup_alpha(1.4), 0);
  EXPECT_DOUBLE_EQ(draw::popup_alpha(1.0), 1);
  EXPECT_DOUBLE_EQ(draw::banner_alpha(3.2), 0);
  EXPECT_DOUBLE_EQ(draw::banner_alpha(1.6), 1);

  WorldGame w(12345);
  w.enter_dungeon(2);
  sim::Sim& s = w.ensure_sim(w.level);
  // A dungeon's simulation starts with its own mobs; without them the boss pushed below is the
  // sole one to find.
  s.mobs.clear();
  sim::Mob herald(40, 22, 100, 30);
  herald.max_health = 200;
  herald.health = 100;
  herald.phase = 2;
  s.push_mob(herald);
  s.boss_active = 1;
  s.boss_id = 40;
  const auto boss = draw::boss_bar_of(w);
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->title, "Void Herald  \u00B7  ENRAGED");
  EXPECT_TRUE(boss->enraged);
  EXPECT_DOUBLE_EQ(boss->fraction, 0.5);
  // boss_active is still set, so the bar has to find the creature by id and cope when there is
  // none.
  s.boss_id = 41;
  EXPECT_FALSE(draw::boss_bar_of(w)) << "no creature of that id";

  w.set_level(Level::world());
  w.inventory[3] = {77, 1};
  w.inventory[4] = {78, 1};
  w.inventory[5] = {79, 1};
  const std::int32_t g = draw::gate_column(w.overworld.seed, 0);
  // The entrance lies 30 rows under the surface but no deeper than row 114: a surface at 70 gives
  // 100, one at 90 gives 114.
  const auto entrance = std::min<std::int64_t>(world::surface_height(w.overworld, g) + 30, 114);
  // Two columns off still reads "here"; the 40 rows up from the entrance become the arrow down
  // with 40.
  w.px = g + 2;
  w.py = static_cast<double>(entrance) - 40;
  w.ensure_dungeon(1).boss_defeated = true;
  const std::vector<draw::CompassLine> lines = draw::compass_lines(w);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0].text, "Crimson Crypt  here  \u2193 40");
  // Finding the text at position 0 is a test for a prefix, so the distance that follows is left
  // open.
  EXPECT_EQ(lines[1].text.rfind("Sunken Foundry  \u2192 ", 0), 0U) << lines[1].text;
  EXPECT_TRUE(lines[1].text.ends_with("  \u2713")) << lines[1].text;
  EXPECT_FALSE(lines[2].text.ends_with("  \u2713"));
  EXPECT_EQ(lines[0].colour, draw::wall_colour(0).derive_color(1, 3, 1));

  EXPECT_EQ(draw::party_line(w, 0), "");
  w.party_status = "Hosting";
  EXPECT_EQ(draw::party_line(w, 0), "Hosting");
  w.friendly_fire = true;
  // The argument counts the others, so 2 gives "3 players" with the player included.
  EXPECT_EQ(draw::party_line(w, 2), "Hosting  \u00B7  3 players  \u00B7  friendly fire");
}

TEST(Hud, EmptyHeartsAreFaintWhite) {
  testing::register_arcade_fonts();
  WorldGame w(12345);
  w.view_w = 640;
  w.view_h = 360;
  ctx::Context c(640, 360);
  w.max_health = 10;
  w.health = 0;
  draw::draw_hud(w, *c.canvas(), c.state);
  // A pixel inside the tenth heart: hearts are 14 pixels apart, so x = 17 + 126 + 6 = 149.
  const std::uint32_t empty = testing::pixel(c, 17 + 14 * 9 + 6, 17 + 8);
  // Without this the second heads-up display would be drawn over the first and its pixels would
  // mix.
  ctx::Context::clear_rect(*c.canvas(), 0, 0, 640, 360);
  w.health = 10;
  draw::draw_hud(w, *c.canvas(), c.state);
  const std::uint32_t full = testing::pixel(c, 17 + 14 * 9 + 6, 17 + 8);
  EXPECT_EQ(full & 0xFFFFFF, 0xE0333AU);
  // Equal red and green rule out the full heart, where they are E0 and 33.
  EXPECT_EQ((empty >> 16) & 0xFF, (empty >> 8) & 0xFF) << "grey, not red";
}

struct Golden : ::testing::Test {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  WorldGame w{12345};
  ctx::Context c{1280, 720};
  Golden() {
    testing::register_arcade_fonts();
    shared.active = true;
    // Left of the canvas, so nothing that follows the pointer gets into the pictures.
    w.mouse_x = -100;
    w.inventory[0] = {97, 1};
    w.inventory[1] = {6, 42};
    w.inventory[2] = {11, 9};
    // Times that affect the picture are fixed here, as golden frames need the same input on every
    // run.
    w.slot_label_time = 1;
    w.play_time = 5;
  }
  void render() { w.render(shared, *c.canvas(), c.state, 1280, 720, 1.25); }
};

TEST_F(Golden, ThePlayerAtTheSpawnWithTheHud) {
  w.camera_placed = false;
  w.armor = 121;
  w.swift_time = 9.99;
  render();
  testing::expect_golden(c, "world_spawn_hud");
}

TEST_F(Golden, ADungeonRoomWithThreeMobsAndHealthBars) {
  w.enter_dungeon(0);
  const dungeon::Dungeon& d = w.dungeon(0);
  sim::Sim& s = w.ensure_sim(w.level);
  s.mobs.clear();
  const double x = d.entrance_x + 0.5;
  const double y = d.entrance_y;
  for (const auto& [kind, dx, health] : {std::tuple{0U, 3.0, 2}, std::tuple{4U, 5.0, 8}, std::tuple{2U, 7.5, 20}}) {
    sim::Mob m(static_cast<std::int32_t>(kind) + 1, kind, x + dx, y);
    // No step runs before this picture, so the mob is put on the ground by hand; in the air kind 0
    // would show its jumping frame.
    m.on_ground = true;
    // Keeps the health in the table from going above what the kind can have.
    m.health = std::min(health, m.max_health);
    s.push_mob(m);
  }
  w.camera_placed = true;  // the mobs in the middle, clear of the hot bar
  w.cam_x = x + 4;
  w.cam_y = y - 1.5;
  render();
  testing::expect_golden(c, "world_dungeon_mobs");
}

TEST_F(Golden, TheDeathNotice) {
  w.camera_placed = false;
  w.dead_timer = 1;
  w.health = 0;
  render();
  testing::expect_golden(c, "world_death_notice");
}

// Each boss three seconds into its fight with the player on the arena's
// floor, calm and (after its pause) enraged; the generators seeded.
TEST_F(Golden, EachBossInItsArenaMidFight) {
  for (const std::uint8_t k : {0, 1, 2}) {
    for (const bool enraged : {false, true}) {
      // A new world for each picture, so no defeat, drop or generator state passes from one fight
      // to the next.
      WorldGame fight(12345);
      fight.inventory = w.inventory;
      fight.play_time = 5;
      fight.mouse_x = -100;
      fight.enter_dungeon(k);
      // Seeded after entering, so draws made while the dungeon was set up cannot change the fight.
      fight.rng = java::SplittableRandom(11);
      const dungeon::Dungeon& d = fight.dungeon(k);
      fight.px = 118.5;
      fight.py = d.arena_y1 + 1 - 0.001;
      sim::Sim& s = fight.ensure_sim(fight.level);
      // With the dungeon's own mobs gone, the boss that the first step brings in is at the front
      // of the list, where the enraged case looks for it.
      s.mobs.clear();
      s.rng = java::SplittableRandom(3 + k);
      const std::vector<sim::Player> me{{"local", fight.px, fight.py}};
      for (int i = 0; i < 180; ++i) {
        sim::step(s, fight, shared, me, true, 1.0 / 60);
        // The boss exists only after the first step, so it cannot be changed before the loop.
        if (i == 0 && enraged) {
          sim::Mob& boss = s.mobs.front();
          // Just under half: a maximum of 200 gives 99.
          boss.health = boss.max_health / 2 - 1;
          boss.phase = 2;
          boss.state = -1;
        }
      }
      fight.camera_placed = true;
      fight.cam_x = 127.5;
      fight.cam_y = 28;
      fight.render(shared, *c.canvas(), c.state, 1280, 720, 3.0);
      // Six pictures in all, from world_boss0 to world_boss2_enraged.
      testing::expect_golden(c, std::string("world_boss") + std::to_string(k) + (enraged ? "_enraged" : ""));
    }
  }
}

// A party player beside the player at the spawn with its name tag, red
// while friendly fire is on, and the party line of the heads-up display.
TEST_F(Golden, APartyPlayerWithItsNameTag) {
  w.camera_placed = false;
  w.party_status = "Hosting for your party";
  w.friendly_fire = true;
  RemotePlayer& ann = w.players.compute_if_absent("ann-1", [] { return new_remote_player(); });
  ann.name = "Ann";
  // The shown position is set along with the real one, so the figure stands at its place in this
  // single frame with no way to catch up.
  ann.x = ann.shown_x = w.px + 3;
  const auto ground = static_cast<double>(world::surface_height(w.overworld, cell(ann.x)));
  ann.y = ann.shown_y = respawn_height(w.overworld, ann.x, ground);
  ann.facing = -1;
  ann.held = 106;
  render();
  testing::expect_golden(c, "world_party_player");
}

}  // namespace
}  // namespace dori_world::world_game::figure_cases
