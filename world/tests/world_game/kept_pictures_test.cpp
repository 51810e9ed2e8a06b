// Pictures drawn once and put down again (the sky, the moon's glow, the
// darkness's stretch, the terrain round the view where its cells hold
// something, the vignette's alpha, the light shafts' shapes, the parts of
// the darkness that are not clear, the display's round boxes' shapes): each
// frame comes out pixel for pixel as drawn afresh while the camera, the
// time, the blocks and the canvas move; the frames the launcher's card
// draws straight onto the window come out as painted from the canvas; and
// the terrain's noise is worked out once a column.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "canvas_support.hpp"
#include "world_game/cave_spot.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/backdrop.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world/terrain.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::kept_pictures_cases {
namespace {

namespace ctx = dori_canvas::context;

// Puts the switch back on whatever a test did.
struct KeepSwitch {
  ~KeepSwitch() { shared::keep_pictures(true); }
};

// Two worlds of one seed drawn side by side, one keeping its pictures.
struct Twin {
  Twin(double width, double height) : kept_canvas(width, height), fresh_canvas(width, height) {}
  shared::Shared kept_shared{0xFF121015, 0xFFD7262D, true};
  shared::Shared fresh_shared{0xFF121015, 0xFFD7262D, true};
  WorldGame kept{12345};
  WorldGame fresh{12345};
  ctx::Context kept_canvas;
  ctx::Context fresh_canvas;
  KeepSwitch restore;

  void both(const std::function<void(WorldGame&)>& change) {
    change(kept);
    change(fresh);
  }
  // One frame of each, shifted by (dx, dy) on the canvas; the number of
  // pixels that differ.
  std::size_t frame(double time, double dx = 0, double dy = 0) {
    const auto draw = [&](WorldGame& w, shared::Shared& s, ctx::Context& c, bool keep) {
      shared::keep_pictures(keep);
      const int saved = c.canvas()->save();
      c.canvas()->translate(dx, dy);
      w.render(s, *c.canvas(), c.state, c.width(), c.height(), time);
      c.canvas()->restore_to_count(saved);
    };
    draw(kept, kept_shared, kept_canvas, true);
    draw(fresh, fresh_shared, fresh_canvas, false);
    shared::keep_pictures(true);
    const std::vector<std::uint32_t> a = kept_canvas.read_pixels();
    const std::vector<std::uint32_t> b = fresh_canvas.read_pixels();
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? 1 : 0;
    return differ;
  }
};

void stand_at(WorldGame& w, double x, double y) {
  w.px = x;
  w.py = y;
  w.cam_x = x + 1.2;
  w.cam_y = y - 1.6;
  w.camera_placed = true;
}

TEST(KeptPictures, FramesComeOutAsDrawnAfreshWhileTheViewMoves) {
  const struct {
    const char* name;
    double width;
    double height;
    std::function<void(WorldGame&)> place;
  } scenes[] = {
      {"the spawn", 640, 360, [](WorldGame& w) { stand_at(w, w.px, w.py); }},
      {"a cave", 640, 360,
       [](WorldGame& w) {
         const auto [x, y] = testing::cave_spot(w);
         stand_at(w, x + 0.5, y + 1 - 0.001);
       }},
      {"the crypt", 640, 360, [](WorldGame& w) { w.enter_dungeon(0); }},
      {"the foundry", 640, 360, [](WorldGame& w) { w.enter_dungeon(1); }},
      {"the spire", 640, 360, [](WorldGame& w) { w.enter_dungeon(2); }},
      {"a tall view", 520, 1040, [](WorldGame& w) { stand_at(w, w.px, w.py); }},
      {"the launcher's window", 1534, 938, [](WorldGame& w) { stand_at(w, w.px, w.py); }},
  };
  for (const auto& scene : scenes) {
    Twin t(scene.width, scene.height);
    t.both(scene.place);
    double time = 1.25;
    for (int i = 0; i < 24; ++i) {
      if (i == 6) {
        // A block mined beside the player and one placed above.
        t.both([](WorldGame& w) {
          const Level here = w.level;
          w.set_block(here, static_cast<std::int32_t>(std::floor(w.px)) + 1, static_cast<std::int32_t>(std::floor(w.py)), 0);
          w.set_block(here, static_cast<std::int32_t>(std::floor(w.px)) - 1, static_cast<std::int32_t>(std::floor(w.py)) - 3, 11);
        });
      }
      if (i == 12) t.both([](WorldGame& w) { w.set_block(w.level, static_cast<std::int32_t>(std::floor(w.px)), static_cast<std::int32_t>(std::floor(w.py)) - 4, 52); });
      // Walking right, a little up and down, then a jump of many cells.
      t.both([i](WorldGame& w) {
        w.cam_x += i == 18 ? 23.0 : 5.3 / 32;
        w.cam_y += (i % 5 - 2) * 3.1 / 32;
      });
      time += 0.016;
      const bool shaken = i == 9 || i == 10;
      EXPECT_EQ(t.frame(time, shaken ? 2.4 : 0, shaken ? -1.7 : 0), 0u) << scene.name << ", frame " << i;
      if (i == 15) {
        EXPECT_EQ(t.frame(time, 3, -2), 0u) << scene.name << ": shaken by whole pixels";
      }
    }
  }
}

// In the launcher's window at the spawn the shafts are drawn through their
// kept shapes, and the clear sky's darkness is not put down.
TEST(KeptPictures, TheShaftsShapesAreKeptAndTheClearSkyLeftOut) {
  Twin t(1534, 938);
  t.both([](WorldGame& w) { stand_at(w, w.px, w.py); });
  EXPECT_EQ(t.frame(2.0), 0u);
  for (const WorldGame::ShaftMask& mask : t.kept.shaft_masks) {
    EXPECT_TRUE(mask.coverage);
    EXPECT_GT(mask.y, 938 / 10) << "from the shaft's top";
  }
  ASSERT_TRUE(t.kept.dark_layer);
  ASSERT_FALSE(t.kept.dark_parts.empty());
  EXPECT_GT(t.kept.dark_parts.front().top, 0) << "the sky's rows left out";
  double area = 0;
  for (const dori_canvas::gfx::Rect& part : t.kept.dark_parts) area += part.width() * part.height();
  EXPECT_LT(area, 0.8 * t.kept.dark_layer.width() * t.kept.dark_layer.height());
}

// Each shaft's gradient runs straight down and changes by a level every
// few rows: it is drawn through the kept shape in runs of rows of one
// colour, equal to the gradient drawn through the shape and to the shaft
// filled afresh, wherever whole pixels put the frame and as the shafts'
// light swells and fades.
TEST(KeptPictures, TheShaftsAreDrawnInRunsOfRowsOfOneColour) {
  const struct {
    double dx;
    double dy;
    bool kept;  // false: the view's foot cuts the shafts, filled afresh
  } shifts[] = {{0, 0, true}, {3, -2, true}, {-5, -7, true}, {2, 1, false}};
  Twin t(1534, 938);
  t.both([](WorldGame& w) { stand_at(w, w.px, w.py); });
  double time = 2.0;
  for (const auto& shift : shifts) {
    for (int i = 0; i < 3; ++i) {
      time += 1.3;
      EXPECT_EQ(t.frame(time, shift.dx, shift.dy), 0u) << "shifted by " << shift.dx << ", " << shift.dy << " at " << time;
      std::size_t rows = 0;
      for (const WorldGame::ShaftMask& mask : t.kept.shaft_masks) rows += static_cast<std::size_t>(mask.coverage.height());
      if (!shift.kept) {
        EXPECT_EQ(t.kept.shaft_runs, 0u) << "cut by the view";
        continue;
      }
      EXPECT_GT(t.kept.shaft_runs, 3u) << "each shaft in runs";
      EXPECT_LT(t.kept.shaft_runs * 8, rows) << "runs of many rows, not a row at a time";
      EXPECT_EQ(t.fresh.shaft_runs, 0u) << "filled afresh";
    }
  }
}

// The sky's gradient runs straight down: as the tint moves its picture is
// made again from one column of it, each row set to the column's pixel.
TEST(KeptPictures, TheSkysPictureMadeAgainFromAColumnAsTheTintMovesComesOutAsFilled) {
  Twin t(1534, 938);
  t.both([](WorldGame& w) { stand_at(w, w.px, w.py); });
  double time = 2.0;
  for (int i = 0; i < 4; ++i) {
    // A step of the tint toward another biome's.
    for (shared::Shared* s : {&t.kept_shared, &t.fresh_shared}) {
      s->palette.tone1 = shared::toward(s->palette.tone1, shared::Colour::web("#3E7AA6", 1), 0.2);
      shared::recolor_hills(s->palette);
      s->palette.sky_gradient.reset();
    }
    time += 0.016;
    EXPECT_EQ(t.frame(time), 0u) << "tint step " << i;
    EXPECT_EQ(t.kept_shared.palette.sky_picture.width(), 1534) << "tint step " << i;
    EXPECT_TRUE(t.kept_shared.palette.sky_opaque) << "tint step " << i;
    EXPECT_FALSE(t.fresh_shared.palette.sky_picture) << "drawn afresh, no picture";
  }
}

// A view moved by whole cells moves the darkness's kept stretch and
// stretches afresh only the cells round what changed (and the edges):
// in a cave at the launcher's size, where most cells are dark.
TEST(KeptPictures, AViewMovedByWholeCellsStretchesOnlyTheDarknessItChanged) {
  Twin t(1534, 938);
  t.both([](WorldGame& w) {
    const auto [x, y] = testing::cave_spot(w);
    stand_at(w, x + 0.5, y + 1 - 0.001);
  });
  ASSERT_EQ(t.frame(1.0), 0u);
  ASSERT_TRUE(t.kept.dark_cache);
  const double cells = static_cast<double>(t.kept.dark_cache->width()) * t.kept.dark_cache->height();
  EXPECT_EQ(t.kept.dark_cells_stretched, cells) << "the first frame stretches every cell";
  const struct {
    double dx;
    double dy;
  } moves[] = {{1, 0}, {1, 0}, {0, 1}, {-2, -1}, {3, 2}, {0.5, 0}};
  double time = 1.0;
  for (const auto& move : moves) {
    const double before = t.kept.dark_cells_stretched;
    t.both([&](WorldGame& w) {
      w.cam_x += move.dx;
      w.cam_y += move.dy;
    });
    time += 0.016;
    EXPECT_EQ(t.frame(time), 0u) << "moved by " << move.dx << ", " << move.dy;
    EXPECT_LT(t.kept.dark_cells_stretched - before, 0.6 * cells) << "moved by " << move.dx << ", " << move.dy;
  }
  // A light put down in the middle of the view changes the cells round it.
  t.both([](WorldGame& w) {
    w.set_block(w.level, static_cast<std::int32_t>(std::floor(w.px)) + 2, static_cast<std::int32_t>(std::floor(w.py)), world::tile::kTorch);
  });
  EXPECT_EQ(t.frame(time + 0.016), 0u) << "a torch lit";
}

TEST(KeptPictures, TheArcadeFrameWithItsVignetteComesOutAsDrawnAfresh) {
  KeepSwitch restore;
  testing::register_arcade_fonts();
  for (const std::uint64_t game : {arcade::kWorld, arcade::kSnake, arcade::kBlocks}) {
    arcade::Arcade kept{"/nonexistent", 0xFF121015, 0xFFD7262D, true};
    arcade::Arcade fresh{"/nonexistent", 0xFF121015, 0xFFD7262D, true};
    for (arcade::Arcade* a : {&kept, &fresh}) {
      a->world.reset(12345);
      a->resize(300, 200);
      a->show();
      a->game = game;
      a->shared.progress = -1;
      a->shared.reveal = false;
      a->clock = 2.5;
      // Full and empty hearts, a slot chosen: the display's boxes in each
      // of their colours.
      a->world.health = 3;
      a->world.selected = 2;
    }
    fresh.snake = kept.snake;
    fresh.blocks = kept.blocks;
    for (const auto& [width, height] : {std::pair{300.0, 200.0}, std::pair{333.0, 200.0}, std::pair{1534.0, 938.0}}) {
      kept.resize(width, height);
      fresh.resize(width, height);
      shared::keep_pictures(true);
      kept.frame();
      shared::keep_pictures(false);
      fresh.frame();
      shared::keep_pictures(true);
      EXPECT_EQ(kept.canvas.read_pixels(), fresh.canvas.read_pixels()) << game << " at " << width;
      // Drawn only in its shaded parts: the clear middle is left out.
      double area = 0;
      for (const dori_canvas::gfx::Rect& box : kept.vignette_shaded()) {
        area += box.width() * box.height();
        EXPECT_FALSE(box.left <= width / 2 && box.right > width / 2 && box.top <= height / 2 && box.bottom > height / 2)
            << game << " at " << width << ": the middle is clear";
      }
      EXPECT_GT(area, 0) << game << " at " << width;
      EXPECT_LT(area, 0.8 * width * height) << game << " at " << width;
    }
  }
}

// The launcher's card leaves a step's unshaken frame to its paint, which
// draws it straight onto the window's own pixels where they take it. Each
// window frame comes out as the frame drawn into the canvas and painted
// from it, wherever whole pixels put the card: through the opening squares,
// while the player walks, in shaken frames after straight ones (the canvas
// keeps their edges), in a paint with no new frame, after a step that was
// never painted, and where the window does not take it (a clip that cuts
// the card, a layer).
TEST(KeptPictures, FramesDrawnStraightOntoTheWindowComeOutAsPaintedFromTheCanvas) {
  KeepSwitch restore;
  testing::register_arcade_fonts();
  const struct {
    double width;
    double height;
    double x;
    double y;
  } places[] = {{1534, 938, 1, 1}, {640, 360, 0, 0}, {640, 360, 3, 2}, {30, 24, 2, 1}};  // the last narrower than two edges
  for (const auto& place : places) {
    arcade::Arcade straight{"/nonexistent", 0xFF121015, 0xFFD7262D, true};
    arcade::Arcade painted{"/nonexistent", 0xFF121015, 0xFFD7262D, true};
    straight.draws_when_painted = true;
    painted.shared.rng = straight.shared.rng;
    const auto windows = std::array{
        dori_canvas::gfx::Surface::make(static_cast<int>(place.width) + 4, static_cast<int>(place.height) + 4),
        dori_canvas::gfx::Surface::make(static_cast<int>(place.width) + 4, static_cast<int>(place.height) + 4)};
    ASSERT_TRUE(windows[0] && windows[1]);
    const std::array<arcade::Arcade*, 2> both = {&straight, &painted};
    for (arcade::Arcade* a : both) {
      a->world.reset(12345);
      a->resize(place.width, place.height);
      a->show();
      a->world.key_right = true;
    }
    // Twins: the same draws of chance.
    painted.world.rng = straight.world.rng;
    straight.world.ensure_sim(straight.world.level);
    painted.world.sims = straight.world.sims;
    // 0: over the whole card; 1: a clip that cuts it; 2: in a layer.
    const auto paint = [&](int how) {
      for (std::size_t k = 0; k < 2; ++k) {
        dori_canvas::gfx::Canvas& c = windows[k]->canvas();
        const int saved = c.save();
        c.translate(place.x, place.y);
        if (how == 1) c.clip_rect({0, 0, place.width - 10, place.height});
        if (how == 2) c.save_layer({});
        both[k]->paint(c);
        c.restore_to_count(saved);
      }
    };
    const auto differ = [&] {
      const std::vector<std::uint32_t> a = windows[0]->read_pixels();
      const std::vector<std::uint32_t> b = windows[1]->read_pixels();
      std::size_t n = 0;
      for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
      return n;
    };
    std::uint64_t now = 1'000'000'000;
    for (int i = 0; i < 44; ++i) {
      now += 50'000'000;
      if (i == 30 || i == 36) {
        for (arcade::Arcade* a : both) a->shared.shake = i == 30 ? 18 : 6;
      }
      // The landing's dust (steps 20 to 24) is thrown with the process's
      // own chance, not the twins': it is let settle and gone.
      if (i == 25) {
        for (arcade::Arcade* a : both) a->shared.particles.clear();
      }
      for (arcade::Arcade* a : both) a->step(now);
      if (i == 27 || i == 35) continue;  // a step never painted
      paint(i == 40 ? 1 : i == 41 ? 2 : 0);
      if (i >= 20 && i <= 24) continue;
      EXPECT_EQ(differ(), 0u) << place.width << " at " << place.x << ", " << place.y << ", step " << i;
      if (i == 25) {
        paint(0);
        EXPECT_EQ(differ(), 0u) << place.width << ": painted again with no new frame";
      }
    }
    EXPECT_EQ(straight.frames_drawn, painted.frames_drawn);
    EXPECT_GT(straight.frames_drawn_straight, 20u) << place.width << " at " << place.x << ", " << place.y;
    EXPECT_EQ(painted.frames_drawn_straight, 0u);
  }
}

// The noise of a column is worked out when its chunk is made, once: the
// facts read afterwards are those of the generator's functions, and a
// frame over made chunks takes no noise sample.
TEST(KeptPictures, TheTerrainsNoiseIsWorkedOutOnceAColumn) {
  const world::Overworld o(12345);
  for (std::int32_t x = -300; x <= 300; ++x) {
    const world::ColumnFacts facts = world::column_facts(o, x);
    EXPECT_EQ(facts.climate, world::climate_value(o.seed, x)) << x;
    EXPECT_EQ(facts.dirt, world::dirt_depth(o.seed, x)) << x;
    if (!world::feature_near(o, x)) {
      EXPECT_EQ(facts.surface, world::natural_height(o.seed, x)) << x;
    }
    EXPECT_EQ(world::surface_height(o, x), facts.surface) << x;
    EXPECT_EQ(world::has_tree(o, x), facts.tree) << x;
  }
  const std::uint64_t before = world::noise_samples();
  for (std::int32_t x = -300; x <= 300; ++x) {
    (void)world::surface_height(o, x);
    (void)world::has_tree(o, x);
    for (const std::int32_t y : {20, 40, 44, 50, 60, 90}) {
      (void)o.wall_at(x, y);
      (void)o.decor_at(x, y);
    }
  }
  EXPECT_EQ(world::noise_samples(), before) << "made columns: their facts, no sample";
  WorldGame w{12345};
  stand_at(w, w.px, w.py);
  shared::Shared s{0xFF121015, 0xFFD7262D, true};
  ctx::Context c(640, 360);
  w.render(s, *c.canvas(), c.state, c.width(), c.height(), 1);
  const std::uint64_t first = world::noise_samples();
  w.render(s, *c.canvas(), c.state, c.width(), c.height(), 1.1);
  EXPECT_EQ(world::noise_samples(), first) << "the second frame over the same cells";
}

}  // namespace
}  // namespace dori_world::world_game::kept_pictures_cases
