// Snake: the first key, the turn queue, the tail's cell, eating and
// growing, the step interval, the crash and the restart, the best score,
// long steps, the grid's size, and its pictures.

#include "dori/world/snake/snake.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "canvas_support.hpp"
#include "dori/world/shared/keys.hpp"

namespace dori_world::snake {
namespace {

using testing::expect_golden;

// Rows grow downward, so up is -1.
constexpr Cell kLeft{-1, 0};
constexpr Cell kRight{1, 0};
constexpr Cell kUp{0, -1};
constexpr Cell kDown{0, 1};

// Outside these cases the first drawn frame sizes the grid, so the fixture sets it by hand, and
// before reset(), which lays the body from it. The ruby is taken away so that no snake eats by
// chance; a case that needs one places it. lay() replaces the body and marks the game as started,
// but does not bring a crashed snake back to life.
struct SnakeGame : ::testing::Test {
  SnakeGame() {
    game.cols = 40;
    game.rows = 20;
    game.reset();
    game.ruby.reset();
  }

  void press(std::uint8_t key) { game.on_key(shared, key, true); }
  // Exactly one step at the current length.
  void step() { game.tick(shared, game.interval() - game.step_timer); }
  // A body laid by hand, the tail last; it has started, nothing queued.
  void lay(std::vector<Cell> body, Cell dir) {
    // Copied first and moved second; the other way round the body would be empty.
    game.body = body;
    game.prev_body = std::move(body);
    game.dir = dir;
    game.started = true;
    game.step_timer = 0;
  }

  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  Snake game{java::SplittableRandom(7)};
};

TEST_F(SnakeGame, TheFirstKeyStartsItAndOnlyUpOrDownTurnsIt) {
  // A new snake heads right, so Left and A are reverses: they start the game but the turn itself
  // is dropped.
  const struct {
    std::uint8_t key;
    Cell heading;
  } cases[] = {{keys::kLeft, kRight}, {keys::kA, kRight}, {keys::kRight, kRight}, {keys::kD, kRight},
               {keys::kUp, kUp},      {keys::kW, kUp},    {keys::kDown, kDown},   {keys::kS, kDown}};
  for (const auto& c : cases) {
    // Each key needs a game that has not started yet.
    game.reset();
    game.ruby.reset();
    const Cell head = game.body.front();
    game.on_key(shared, c.key, false);
    EXPECT_FALSE(game.started) << "a release does nothing";
    press(keys::kSpace);
    EXPECT_FALSE(game.started) << "only the direction keys start it";
    press(c.key);
    EXPECT_TRUE(game.started);
    step();
    EXPECT_EQ(game.dir, c.heading) << int(c.key);
    EXPECT_EQ(game.body.front(), head + c.heading) << int(c.key);
  }
}

TEST_F(SnakeGame, TheQueueDropsReversesRepeatsAndAThirdTurn) {
  press(keys::kRight);  // started, heading right
  press(keys::kLeft);
  press(keys::kRight);
  EXPECT_TRUE(game.turns.empty()) << "the reverse and the same direction";
  press(keys::kUp);
  press(keys::kDown);  // the reverse of the queued Up
  press(keys::kUp);    // the same as the queued one
  // A new turn is compared with the last one queued, not with the current heading: Down would be a
  // fair turn from Right, but not after Up.
  EXPECT_EQ(game.turns, (std::vector<Cell>{kUp}));
  press(keys::kLeft);
  // Down after Left is a proper turn, so the full queue is the one reason to drop it.
  press(keys::kDown);  // a third
  EXPECT_EQ(game.turns, (std::vector<Cell>{kUp, kLeft}));
  step();
  EXPECT_EQ(game.dir, kUp) << "one turn a step";
  step();
  EXPECT_EQ(game.dir, kLeft);
}

TEST_F(SnakeGame, TheTailsCellIsFreeUnlessTheSnakeGrows) {
  // A ring: the head moves down into the tail's cell.
  const std::vector<Cell> ring = {{5, 5}, {6, 5}, {6, 6}, {5, 6}};
  lay(ring, kDown);
  step();
  EXPECT_TRUE(game.alive);
  EXPECT_EQ(game.body, (std::vector<Cell>{{5, 6}, {5, 5}, {6, 5}, {6, 6}}));
  // Laid again, since the first step has moved the ring on.
  lay(ring, kDown);
  game.grow = 1;
  step();
  EXPECT_FALSE(game.alive) << "the tail stays while growing";
}

TEST_F(SnakeGame, EatingGrowsOnTheNextTwoStepsAndScoresOne) {
  lay({{10, 10}, {9, 10}, {8, 10}, {7, 10}}, kRight);
  // Directly ahead of the head, so the next step eats it.
  game.ruby = Cell{11, 10};
  step();
  EXPECT_EQ(game.score, 1);
  EXPECT_EQ(game.grow, 2);
  ASSERT_TRUE(game.ruby);
  EXPECT_EQ(std::find(game.body.begin(), game.body.end(), *game.ruby), game.body.end()) << "a new ruby off the body";
  // The step that eats keeps the length of 4; the two after it leave the tail in place and give 5
  // and 6, and the third moves on at 6.
  std::vector<std::size_t> lengths;
  for (int i = 0; i < 3; ++i) {
    // Put in a far corner, because the newly drawn ruby could lie ahead and be eaten too.
    game.ruby = Cell{0, 0};
    step();
    lengths.push_back(game.body.size());
    // Each segment needs the cell it comes from, so both lists must grow together.
    EXPECT_EQ(game.prev_body.size(), game.body.size());
    if (i == 0) {
      EXPECT_EQ(game.prev_body.back(), game.body.back()) << "a new tail does not slide";
    }
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{5, 6, 6}));
}

TEST_F(SnakeGame, ARubyWithNoFreeCellStaysWhereItWas) {
  game.cols = 10;
  game.rows = 8;
  // Row by row, turning at each end: the last cell is the ruby's.
  std::vector<Cell> path;
  for (std::int32_t y = 0; y < 8; ++y) {
    // Odd rows run backwards, which makes each cell a neighbour of the one before it.
    for (std::int32_t i = 0; i < 10; ++i) path.push_back({y % 2 == 0 ? i : 9 - i, y});
  }
  // The head is path[78] at (1, 7) and the tail path[0], 79 cells in all. The heading is (0, 7) -
  // (1, 7), one to the left, into the last free cell.
  lay({path.rbegin() + 1, path.rend()}, path[79] + Cell{-path[78].x, -path[78].y});
  // Keeps the tail in place, so eating fills the grid instead of freeing path[0].
  game.grow = 1;
  game.ruby = path[79];
  step();
  ASSERT_TRUE(game.alive);
  EXPECT_EQ(game.body.size(), 80u) << "every cell taken";
  EXPECT_EQ(game.score, 1);
  EXPECT_EQ(game.ruby, path[79]) << "500 tries found no cell";
}

TEST_F(SnakeGame, TheIntervalFallsWithLengthToItsFloor) {
  const struct {
    // Each segment takes off 0.0018 s: 38 of them give 0.1278 - 34 * 0.0018 = 0.0666. At 39 that
    // would be 0.0648, so the floor of 0.065 takes over.
    std::size_t length;
    double seconds;
  } cases[] = {{4, 0.1278}, {5, 0.126}, {38, 0.0666}, {39, 0.065}, {60, 0.065}};
  for (const auto& c : cases) {
    game.body.assign(c.length, Cell{});
    EXPECT_NEAR(game.interval(), c.seconds, 1e-12) << c.length;
  }
}

TEST_F(SnakeGame, AfterACrashSpaceWaitsHalfASecond) {
  // Column 39 is the last of 40, so one step to the right meets the wall.
  lay({{39, 3}, {38, 3}, {37, 3}, {36, 3}}, kRight);
  game.score = 3;
  // A small shake already under way, to show that the crash raises it.
  shared.shake = 2;
  step();
  ASSERT_FALSE(game.alive) << "the right wall";
  EXPECT_EQ(game.snake_best, 3);
  EXPECT_EQ(shared.shake, 10);
  EXPECT_EQ(shared.particles.size(), 16u) << "four from each segment";
  game.tick(shared, 0.4);
  press(keys::kSpace);
  EXPECT_FALSE(game.alive) << "within 0.5 s";
  // 0.55 s in all, now past the wait.
  game.tick(shared, 0.15);
  press(keys::kLeft);
  EXPECT_FALSE(game.alive) << "only Space and Enter restart";
  press(keys::kEnter);
  EXPECT_TRUE(game.alive);
  // A restart waits for a direction key, like a new game.
  EXPECT_FALSE(game.started);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.body.size(), 4u);
  EXPECT_EQ(game.snake_best, 3) << "the best stays";
}

TEST_F(SnakeGame, TheBestOnlyRisesAndTheHeadingShowsTheHigher) {
  game.snake_best = 5;
  game.score = 3;
  EXPECT_EQ(game.heading(), "SCORE 3    BEST 5");
  lay({{39, 3}, {38, 3}, {37, 3}, {36, 3}}, kRight);
  step();
  EXPECT_EQ(game.snake_best, 5);
  game.score = 7;
  // The heading takes the higher of the two while snake_best itself is still 5; the field is
  // written at the crash.
  EXPECT_EQ(game.heading(), "SCORE 7    BEST 7") << "a round beating the best";
  // lay() leaves `alive` alone, and a crashed snake would not move.
  game.alive = true;
  lay({{39, 3}, {38, 3}, {37, 3}, {36, 3}}, kRight);
  step();
  EXPECT_EQ(game.snake_best, 7);
}

TEST_F(SnakeGame, ALongStepTakesSeveralEachWithItsOwnInterval) {
  lay({{10, 10}, {9, 10}, {8, 10}, {7, 10}}, kRight);
  // The body reads 4, 5, 6 and 7 long when the four intervals are taken.
  game.grow = 3;
  // 0.1278 + 0.126 + 0.1242 + 0.1224 = 0.5004: four steps, where four
  // intervals of the first length would need 0.5112.
  game.tick(shared, 0.501);
  EXPECT_EQ(game.body.front(), (Cell{14, 10}));
  EXPECT_EQ(game.body.size(), 7u);
  // The rest, 0.0006 s, is carried over to the next tick.
  EXPECT_NEAR(game.step_timer, 0.501 - 0.5004, 1e-9);
}

TEST_F(SnakeGame, NothingMovesBeforeTheGridOrAfterTheCrash) {
  // Not drawn and given no grid, so it has no body to move; its clock runs all the same.
  Snake unlaid{java::SplittableRandom(1)};
  unlaid.started = true;
  unlaid.tick(shared, 1);
  EXPECT_TRUE(unlaid.body.empty());
  EXPECT_EQ(unlaid.clock, 1);
  lay({{39, 3}, {38, 3}, {37, 3}, {36, 3}}, kRight);
  step();
  const std::vector<Cell> crashed = game.body;
  game.tick(shared, 2);
  EXPECT_EQ(game.body, crashed);
  // Counting starts from 0 at the crash.
  EXPECT_DOUBLE_EQ(game.dead_for, 2);
}

// Drawing needs the fonts and a skin, so both are set up before the first frame.
struct SnakePicture : SnakeGame {
  SnakePicture() {
    testing::register_arcade_fonts();
    shared.skin = shared::default_skin();
  }
  // A fresh game drawn once on a w x h canvas.
  static void lay_out(Snake& fresh, shared::Shared& s, double w, double h) {
    dori_canvas::context::Context canvas(w, h);
    fresh.draw(s, *canvas.canvas(), canvas.state, w, h, 0);
  }
};

TEST_F(SnakePicture, TheGridIsSizedOnTheFirstFrameAndKept) {
  const struct {
    double w;
    double h;
    std::int32_t cols;
    std::int32_t rows;
    double cell;
  } cases[] = {{1280, 720, 40, 20, 30}, {1280, 619, 51, 21, 24}, {800, 600, 31, 20, 24}, {200, 150, 10, 8, 5}};
  for (const auto& c : cases) {
    Snake fresh{java::SplittableRandom(3)};
    lay_out(fresh, shared, c.w, c.h);
    EXPECT_EQ(fresh.cols, c.cols) << c.w << " x " << c.h;
    EXPECT_EQ(fresh.rows, c.rows) << c.w << " x " << c.h;
    EXPECT_EQ(fresh.cell, c.cell) << c.w << " x " << c.h;
    // Whole-number division: 40 x 20 puts the head at (13, 10).
    EXPECT_EQ(fresh.body.front(), (Cell{c.cols / 3, c.rows / 2}));
    ASSERT_TRUE(fresh.ruby);
  }
  Snake kept{java::SplittableRandom(3)};
  lay_out(kept, shared, 1280, 720);
  lay_out(kept, shared, 640, 480);
  EXPECT_EQ(kept.cols, 40) << "the grid stays";
  EXPECT_EQ(kept.rows, 20);
  EXPECT_EQ(kept.cell, 14) << "the cells follow the area";
  // 40 cells of 14 take 560 of the 640, and the 80 left over are split into 40 on each side.
  EXPECT_EQ(kept.origin_x, 40);
  EXPECT_EQ(kept.origin_y, 113);
}

TEST_F(SnakePicture, TheEndCardWaitsSixTenthsOfASecond) {
  Snake round{java::SplittableRandom(5)};
  dori_canvas::context::Context canvas(640, 480);
  lay_out(round, shared, 640, 480);
  // Taken away so that the sampled pixel cannot show a ruby.
  round.ruby.reset();
  const auto card_pixel = [&] {
    round.draw(shared, *canvas.canvas(), canvas.state, 640, 480, 1);
    return testing::pixel(canvas, 130, 200);  // inside the card, off its texts
  };
  // Sampled before the start as the card's colour; the running game then gives the colour without
  // it, and the end card is judged against both.
  const std::uint32_t start = card_pixel();
  round.started = true;
  const std::uint32_t running = card_pixel();
  EXPECT_NE(start, running) << "the start card";
  round.alive = false;
  round.dead_for = 0.55;
  EXPECT_EQ(card_pixel(), running) << "no card yet";
  round.dead_for = 0.65;
  EXPECT_EQ(card_pixel(), start) << "the same card";
}

TEST_F(SnakePicture, TheDarkenedBodyFollowsANewSkin) {
  Snake round{java::SplittableRandom(2)};
  lay_out(round, shared, 640, 480);
  ASSERT_TRUE(round.shaded_body);
  // The round remembers which image it darkened. When the skin's torso is another one, the next
  // draw makes the dark copy anew, which the end of this case relies on.
  EXPECT_EQ(round.shaded_from, shared.skin->torso_square);
  const std::uint32_t lit = shared.skin->torso_square->get(0, 0);
  const std::uint32_t dark = round.shaded_body->get(0, 0);
  EXPECT_EQ(dark >> 24, lit >> 24) << "alpha kept";
  // Each channel is scaled and cut down to a whole number: 200 gives 164.
  EXPECT_EQ((dark >> 16) & 0xFF, static_cast<std::uint32_t>(((lit >> 16) & 0xFF) * 0.82));
  // The player's own skin arrives after the first frames.
  shared.skin = std::make_shared<const dori_canvas::image::SkinParts>(dori_canvas::image::SkinParts::load(std::nullopt, false));
  lay_out(round, shared, 640, 480);
  EXPECT_EQ(round.shaded_from, shared.skin->torso_square);
}

TEST_F(SnakePicture, TheStartCard) {
  // The seed fixes where the ruby lies, so the picture is the same on every run.
  Snake round{java::SplittableRandom(11)};
  dori_canvas::context::Context canvas(640, 480);
  round.draw(shared, *canvas.canvas(), canvas.state, 640, 480, 0.5);
  expect_golden(canvas, "snake_start");
}

TEST_F(SnakePicture, ARoundOfEightSegments) {
  Snake round{java::SplittableRandom(11)};
  dori_canvas::context::Context canvas(640, 480);
  // This first frame sizes the grid and lays a fresh body, so it has to come before the one set by
  // hand.
  round.draw(shared, *canvas.canvas(), canvas.state, 640, 480, 0);
  round.body = {{9, 5}, {9, 6}, {9, 7}, {8, 7}, {7, 7}, {6, 7}, {6, 8}, {6, 9}};
  // The same snake one step earlier: each cell here is where the next segment stands now, (9, 6)
  // for the head and then for the second segment.
  round.prev_body = {{9, 6}, {9, 7}, {8, 7}, {7, 7}, {6, 7}, {6, 8}, {6, 9}, {6, 10}};
  round.dir = kUp;
  round.started = true;
  round.step_timer = round.interval() / 2;  // half way between two cells
  round.ruby = Cell{12, 3};
  round.score = 2;
  round.snake_best = 9;
  // The clock is pinned so that nothing drawn from it can differ between runs.
  round.clock = 0.3;
  round.draw(shared, *canvas.canvas(), canvas.state, 640, 480, 2.5);
  expect_golden(canvas, "snake_round");
}

}  // namespace
}  // namespace dori_world::snake
