// Blockfall: the bag and the special piece, rotation with its kicks, the
// held keys, the lock delay, scoring and the wipe, the drops, the restart,
// a lock above the well, and its pictures.

#include "dori/world/blockfall/blockfall.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "canvas_support.hpp"
#include "dori/world/shared/keys.hpp"

namespace dori_world::blockfall {
namespace {

using testing::expect_golden;

constexpr std::int32_t kI = 0;
constexpr std::int32_t kO = 1;
constexpr std::int32_t kT = 2;

std::vector<Cell> cells_of(std::int32_t kind) {
  const std::array<Cell, 4> s = shape(kind);
  return {s.begin(), s.end()};
}

struct BlockfallGame : ::testing::Test {
  BlockfallGame() { game.started = true; }

  void press(std::uint8_t key) { game.on_key(shared, key, true); }
  void release(std::uint8_t key) { game.on_key(shared, key, false); }
  // `seconds` of ticks of 10 ms.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) game.tick(shared, 0.01);
  }
  // The falling piece set by hand.
  void fall(std::int32_t kind, std::int32_t x, std::int32_t y, std::vector<Cell> cells = {}) {
    game.kind = kind;
    game.piece = cells.empty() ? cells_of(kind) : std::move(cells);
    game.x = x;
    game.y = y;
    game.lock_timer = 0;
    game.lock_resets = 0;
    game.gravity_timer = 0;
  }
  // A row of cells of kind 2 except the given columns.
  void fill_row(std::int32_t row, std::initializer_list<std::int32_t> gaps = {}) {
    for (std::int32_t c = 0; c < kColumns; ++c) {
      if (std::find(gaps.begin(), gaps.end(), c) == gaps.end()) game.at(c, row) = 3;
    }
  }
  std::int32_t filled() const {
    return static_cast<std::int32_t>(std::count_if(game.board.begin(), game.board.end(), [](std::int32_t v) { return v != 0; }));
  }

  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  Blockfall game{shared, java::Random(42)};
};

// A vertical I in the box's third column.
const std::vector<Cell> kStandingI = {{2, 0}, {2, 1}, {2, 2}, {2, 3}};

TEST_F(BlockfallGame, SevenOrdinaryPiecesAfterAnEmptyBagAreAPermutation) {
  for (int round = 0; round < 20; ++round) {
    game.bag.clear();
    game.since_special = -100;  // no special piece between them
    std::vector<std::int32_t> kinds;
    for (int i = 0; i < 7; ++i) kinds.push_back(game.next_kind());
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(game.bag.empty());
  }
}

TEST_F(BlockfallGame, TheSpecialPieceNeverComesEarlyOrTwiceInTen) {
  int specials = 0;
  for (const std::int64_t seed : {1, 42, -7, 123456789}) {
    Blockfall fresh{shared, java::Random(seed)};
    std::vector<std::int32_t> drawn = {fresh.kind, fresh.next};
    while (drawn.size() < 10'000) drawn.push_back(fresh.next_kind());
    std::size_t last = 0;
    bool seen = false;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i] != kSpecial) continue;
      ++specials;
      if (!seen) {
        EXPECT_GE(i, 9u) << "not within the first nine draws, seed " << seed;
      } else {
        EXPECT_GE(i - last, 10u) << "seed " << seed << " draw " << i;
      }
      seen = true;
      last = i;
    }
  }
  // About one in 18 draws: nine, then one chance in 0.11 a draw.
  EXPECT_GT(specials, 4 * 300);
  EXPECT_LT(specials, 4 * 900);
}

TEST_F(BlockfallGame, RotationKicksSidewaysThenOneRowUp) {
  // A standing I at the left wall lies down two cells to the right.
  fall(kI, -2, 5, kStandingI);
  press(keys::kW);
  EXPECT_EQ(game.x, 0);
  EXPECT_EQ(game.y, 5);
  EXPECT_EQ(game.piece, (std::vector<Cell>{{3, 2}, {2, 2}, {1, 2}, {0, 2}}));
  // A flat T on the floor turns by moving up one row.
  fall(kT, 3, 18);
  press(keys::kUp);
  EXPECT_EQ(game.y, 17);
  EXPECT_EQ(game.piece, (std::vector<Cell>{{2, 1}, {1, 0}, {1, 1}, {1, 2}}));
  // A flat I on the floor would need two.
  fall(kI, 3, 18);
  press(keys::kX);
  EXPECT_EQ(game.y, 18);
  EXPECT_EQ(game.piece, cells_of(kI));
}

TEST_F(BlockfallGame, SquaresIgnoreRotationAndNothingTurnsOrMovesWhileRowsClear) {
  for (const std::int32_t kind : {kO, kSpecial}) {
    fall(kind, 4, 5);
    press(keys::kW);
    EXPECT_EQ(game.piece, cells_of(kind)) << kind;
    EXPECT_EQ(game.x, 4);
  }
  fall(kT, 4, 5);
  game.piece.clear();
  game.clearing = {19};
  game.clear_timer = 0.28;
  press(keys::kW);
  press(keys::kLeft);
  run(0.2);
  EXPECT_EQ(game.x, 4);
  EXPECT_TRUE(game.piece.empty());
}

TEST_F(BlockfallGame, HeldLeftMovesAtOnceAfterASixthOfASecondThenEveryTwentieth) {
  fall(kO, 5, 0);
  press(keys::kA);
  EXPECT_EQ(game.x, 4) << "at once";
  // Ten-millisecond ticks: each move comes within a tick of its time.
  run(0.15);
  EXPECT_EQ(game.x, 4);
  run(0.02);
  EXPECT_EQ(game.x, 3) << "after 0.16 s";
  run(0.03);
  EXPECT_EQ(game.x, 3);
  run(0.03);
  EXPECT_EQ(game.x, 2) << "0.05 s later";
  run(0.06);
  EXPECT_EQ(game.x, 1);
  press(keys::kD);
  EXPECT_EQ(game.x, 2) << "the other key moves at once";
  run(0.5);
  EXPECT_EQ(game.x, 2) << "both held: no repeat";
  release(keys::kA);
  EXPECT_FALSE(game.left_held);
  run(0.17);
  EXPECT_EQ(game.x, 3) << "right alone repeats";
}

TEST_F(BlockfallGame, RestingLocksAfterNearlyHalfASecondInAll) {
  // An O resting on a cell, then falling one row when it goes.
  game.at(4, 19) = 3;
  fall(kO, 3, 17);
  run(0.3);
  ASSERT_EQ(game.piece.size(), 4u) << "not yet";
  game.at(4, 19) = 0;
  run(0.76);
  ASSERT_EQ(game.y, 18) << "it fell one row";
  run(0.1);
  EXPECT_EQ(filled(), 0) << "0.4 s of rest";
  run(0.1);
  EXPECT_EQ(filled(), 4) << "locked without a fresh delay after the fall";
}

TEST_F(BlockfallGame, TheThirteenthSidewaysMoveNoLongerDelaysTheLock) {
  fall(kO, 3, 18);
  for (int move = 0; move < 12; ++move) {
    run(0.4);
    press(move % 2 == 0 ? keys::kLeft : keys::kRight);
    release(move % 2 == 0 ? keys::kLeft : keys::kRight);
  }
  run(0.4);
  ASSERT_EQ(filled(), 0) << "twelve resets";
  press(keys::kLeft);
  release(keys::kLeft);
  run(0.06);
  EXPECT_EQ(filled(), 4);
}

TEST_F(BlockfallGame, RowsScoreByLevel) {
  const struct {
    std::int32_t rows;
    std::int32_t lines;
    std::int32_t points;
    bool shake;
  } cases[] = {{1, 0, 100, false}, {2, 0, 300, false}, {3, 0, 500, false},
               {4, 0, 800, true},  {4, 20, 2400, true}, {1, 9, 100, false}};
  for (const auto& c : cases) {
    game.board.fill(0);
    game.clearing.clear();
    game.score = 0;
    game.lines = c.lines;
    shared.shake = 0;
    for (std::int32_t r = 0; r < c.rows; ++r) fill_row(19 - r, {0});
    fall(kI, -2, 20 - c.rows, std::vector<Cell>(kStandingI.begin(), kStandingI.begin() + c.rows));
    game.lock(shared);
    EXPECT_EQ(game.score, c.points) << c.rows << " rows after " << c.lines;
    EXPECT_EQ(game.lines, c.lines + c.rows);
    EXPECT_EQ(shared.shake > 0, c.shake);
    EXPECT_EQ(game.clearing.size(), static_cast<std::size_t>(c.rows));
    EXPECT_TRUE(game.piece.empty());
    run(0.3);
    EXPECT_TRUE(game.clearing.empty());
    EXPECT_EQ(filled(), 0) << "the full rows went";
    EXPECT_EQ(game.piece.size(), 4u) << "the next piece";
  }
}

TEST_F(BlockfallGame, ClearedRowsDropTheRowsAboveThem) {
  fill_row(19, {5});
  game.at(2, 18) = 5;
  fill_row(17, {5});
  game.at(7, 16) = 6;
  fall(kI, 3, 16, kStandingI);  // column 5, rows 16 to 19
  game.lock(shared);
  EXPECT_EQ(game.clearing, (std::vector<std::int32_t>{17, 19}));
  run(0.3);
  EXPECT_EQ(game.at(2, 19), 5);
  EXPECT_EQ(game.at(5, 19), 1) << "the I's cell in row 18";
  EXPECT_EQ(game.at(7, 18), 6);
  EXPECT_EQ(game.at(5, 18), 1);
  EXPECT_EQ(filled(), 4);
}

TEST_F(BlockfallGame, ARowWithASpecialCellWipesTheBoard) {
  for (const std::int32_t lines : {0, 25}) {
    game.board.fill(0);
    game.score = 0;
    game.lines = lines;
    shared.flash = 0;
    fill_row(19, {4, 5});
    game.at(0, 17) = 2;
    fall(kSpecial, 3, 18);  // its face in columns 4 and 5, rows 18 and 19
    game.lock(shared);
    EXPECT_EQ(game.at(4, 18), 8);
    EXPECT_EQ(game.at(5, 19), 11);
    EXPECT_TRUE(game.wipe);
    run(0.3);
    const std::int32_t level = lines / 10 + 1;
    EXPECT_EQ(filled(), 0) << "the whole board";
    EXPECT_EQ(game.score, level * 100 + 2000 * level) << lines;
    EXPECT_FALSE(game.wipe);
    EXPECT_EQ(shared.flash, 1);
    EXPECT_GE(shared.shake, 16);
  }
}

TEST_F(BlockfallGame, DropsScore) {
  fall(kI, 3, 0);  // the row of cells is row 1
  press(keys::kSpace);
  EXPECT_EQ(game.score, 36) << "18 rows hard";
  EXPECT_EQ(game.at(3, 19), 1);
  EXPECT_EQ(game.piece.size(), 4u) << "the next piece";
  game.score = 0;
  fall(kO, 3, -1);
  press(keys::kS);
  run(0.2);
  release(keys::kS);
  EXPECT_GT(game.y, 2);
  EXPECT_EQ(game.score, game.y + 1) << "one a row while held";
  const std::int32_t y = game.y;
  run(0.8);
  EXPECT_EQ(game.y, y + 1);
  EXPECT_EQ(game.score, y + 1) << "not after the release";
}

TEST_F(BlockfallGame, AGameEndsOnASpawnThatCollidesAndRestartsAfterHalfASecond) {
  game.score = 70;
  game.blocks_best = 50;
  fill_row(0, {0, 1});
  game.spawn(shared);
  ASSERT_TRUE(game.over);
  EXPECT_EQ(game.blocks_best, 70);
  EXPECT_GE(shared.shake, 8);
  run(0.4);
  press(keys::kSpace);
  EXPECT_TRUE(game.over) << "within 0.5 s";
  run(0.2);
  press(keys::kEnter);
  EXPECT_FALSE(game.over);
  EXPECT_TRUE(game.started);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(filled(), 0);
  EXPECT_EQ(game.blocks_best, 70);
}

TEST_F(BlockfallGame, APieceLockedAboveTheWellKeepsItsVisibleCells) {
  const struct {
    std::int32_t x;
    bool over;
  } cases[] = {{-1, false}, {3, true}};
  for (const auto& c : cases) {
    game.board.fill(0);
    game.over = false;
    fill_row(1, {9});
    fall(kO, c.x, -1);  // rows -1 and 0
    game.lock(shared);
    EXPECT_EQ(filled(), 9 + 2) << "the two cells in the well";
    EXPECT_EQ(game.at(c.x + 1, 0), 2);
    EXPECT_EQ(game.over, c.over) << "only when the next piece collides, x " << c.x;
  }
}

TEST_F(BlockfallGame, SpaceStartsAndNothingFallsBeforeIt) {
  Blockfall ready{shared, java::Random(3)};
  ASSERT_EQ(ready.piece.size(), 4u) << "a piece is there";
  const std::int32_t y = ready.y;
  ready.tick(shared, 2);
  EXPECT_EQ(ready.y, y);
  ready.on_key(shared, keys::kSpace, true);
  EXPECT_TRUE(ready.started);
  EXPECT_EQ(ready.y, y) << "the start drops nothing";
}

struct BlockfallPicture : BlockfallGame {
  BlockfallPicture() {
    testing::register_arcade_fonts();
    shared.skin = shared::default_skin();
  }
  dori_canvas::context::Context canvas{640, 480};
};

TEST_F(BlockfallPicture, ABoardWithTheSpecialPieceFalling) {
  fill_row(19, {6});
  fill_row(18, {0, 6, 7});
  game.at(1, 17) = 4;
  game.at(2, 17) = 5;
  game.at(8, 17) = 7;
  game.at(9, 17) = 7;
  game.at(9, 16) = 7;
  fall(kSpecial, 4, 9);
  game.next = kT;
  game.score = 1240;
  game.lines = 12;
  game.blocks_best = 3100;
  game.clock = 0.4;
  game.draw(shared, *canvas.canvas(), canvas.state, 640, 480, 1.5);
  expect_golden(canvas, "blockfall_special");
}

TEST_F(BlockfallPicture, TheGameOverCard) {
  for (std::int32_t r = 2; r < kRows; ++r) fill_row(r, {r % kColumns});
  game.next = kO;  // the bag is shuffled by the thread's own generator
  game.score = 560;
  game.blocks_best = 3100;
  game.over = true;
  game.dead_for = 0.7;
  game.draw(shared, *canvas.canvas(), canvas.state, 640, 480, 3);
  expect_golden(canvas, "blockfall_game_over");
}

}  // namespace
}  // namespace dori_world::blockfall
