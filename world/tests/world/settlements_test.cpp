// Villages and camps: a camp's parts stand where its start, width and ground
// row put them; a village's doors, chests and smithy follow its seed in
// whatever order its chunks are made; lamp posts stand between houses; a
// house across a chunk border is built as in one piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

#include "dori/world/java.hpp"
#include "dori/world/world/overworld.hpp"

namespace dori_world::world {
namespace {

using Tiles = std::map<std::pair<std::int64_t, std::int64_t>, std::uint8_t>;

// The feature built onto empty chunks, every non-air tile by (x, y).
Tiles build_alone(const Feature& f) {
  Tiles out;
  // Parts may reach past the feature's own columns, as a roof overhangs its house, so six columns
  // more are taken on each side. floor_div rounds down, which columns left of zero need: start -37
  // gives floor_div(-43, 16) = -3, where plain division would give -2 and lose chunk -3.
  const auto first = static_cast<std::int32_t>(floor_div(f.start - 6, kChunkWidth));
  const auto last = static_cast<std::int32_t>(floor_div(f.start + f.width + 5, kChunkWidth));
  for (std::int32_t c = first; c <= last; ++c) {
    Chunk chunk;
    build_feature(chunk, c, f);
    for (std::int32_t cx = 0; cx < kChunkWidth; ++cx) {
      for (std::int32_t y = 0; y < kWorldHeight; ++y) {
        // Air is left out, so two results of the same size hold the same number of built tiles.
        // The chunk number is widened before the multiplication; chunk -3, column 5 becomes x =
        // -43.
        if (chunk.at(cx, y) != tile::kAir) out[{static_cast<std::int64_t>(c) * kChunkWidth + cx, y}] = chunk.at(cx, y);
      }
    }
  }
  return out;
}

// A cell missing from the map reads as air, which lets the tests ask about cells that were never
// built.
std::uint8_t at(const Tiles& t, std::int64_t x, std::int64_t y) {
  const auto it = t.find({x, y});
  return it == t.end() ? tile::kAir : it->second;
}

int count(const Tiles& t, std::uint8_t id) {
  int n = 0;
  for (const auto& [pos, v] : t) n += v == id ? 1 : 0;
  return n;
}

TEST(Settlements, ACampStandsWhereItsStartWidthAndGroundRowPutIt) {
  // The same expectations hold under both seeds, so no draw from the seed may move a part of the
  // camp.
  for (const std::int64_t java_seed : {std::int64_t{1}, std::int64_t{-99}}) {
    Feature f;
    f.kind = kCamp;
    f.start = -37;  // across chunk borders, left of zero
    f.width = 31;
    f.ground_row = 50;
    f.java_seed = java_seed;
    const Tiles t = build_alone(f);
    // Here s = -37, the first column past the camp is e = -6, the middle is c = -22 and the ground
    // row is n = 50. Rows count downwards, so n - 1 is the row standing on the ground.
    const std::int64_t s = f.start;
    const std::int64_t e = s + f.width;
    const std::int64_t c = s + f.width / 2;
    const std::int64_t n = f.ground_row;
    // Each end has two columns of spikes over two logs, with the lowest two rows left open: spikes
    // in row 45, logs in 46 and 47, air in 48 and 49.
    for (const std::int64_t x : {s, s + 1, e - 2, e - 1}) {
      EXPECT_EQ(at(t, x, n - 5), tile::kSpikes) << x;
      EXPECT_EQ(at(t, x, n - 4), tile::kLog) << x;
      EXPECT_EQ(at(t, x, n - 3), tile::kLog) << x;
      EXPECT_EQ(at(t, x, n - 2), tile::kAir) << x;
      EXPECT_EQ(at(t, x, n - 1), tile::kAir) << x;
    }
    // The tower's two posts stand at columns -24 and -20, rows 39 to 49. The floors in rows 42 and
    // 46 run through the posts, so a platform replaces the log there.
    for (const std::int64_t x : {c - 2, c + 2}) {
      for (std::int64_t y = n - 11; y <= n - 1; ++y) {
        EXPECT_EQ(at(t, x, y), y == n - 8 || y == n - 4 ? tile::kPlatform : tile::kLog) << x << "," << y;
      }
      EXPECT_EQ(at(t, x, n - 12), tile::kRoofTiles);
      EXPECT_EQ(at(t, x, n - 13), tile::kRoofTiles);
    }
    // Floors and the lower roof row span seven columns, c - 3 to c + 3. The upper roof row is only
    // five wide, hence the air at c - 3 in row n - 13 below.
    for (const std::int64_t x : {c - 3, c - 1, c, c + 1, c + 3}) {
      EXPECT_EQ(at(t, x, n - 8), tile::kPlatform) << x;
      EXPECT_EQ(at(t, x, n - 4), tile::kPlatform) << x;
      EXPECT_EQ(at(t, x, n - 12), tile::kRoofTiles) << x;
    }
    EXPECT_EQ(at(t, c - 3, n - 13), tile::kAir);
    EXPECT_EQ(at(t, c + 2, n - 13), tile::kRoofTiles);
    // The tents start at columns -32 and -16 and are seven wide at the ground. Column c - 6 = -28
    // falls inside the first one, so the torch takes the place of one cloth there.
    for (const std::int64_t tent : {s + 5, e - 10}) {
      for (std::int64_t x = tent; x <= tent + 6; ++x) {
        EXPECT_EQ(at(t, x, n - 1), x == c - 6 ? tile::kTorch : tile::kCloth) << x;
      }
      EXPECT_EQ(at(t, tent, n - 2), tile::kAir);
      EXPECT_EQ(at(t, tent + 1, n - 2), tile::kCloth);
      EXPECT_EQ(at(t, tent + 2, n - 3), tile::kCloth);
      EXPECT_EQ(at(t, tent + 3, n - 4), tile::kCloth);
      EXPECT_EQ(at(t, tent + 4, n - 4), tile::kAir);
    }
    // Each tent has rows of 7, 5, 3 and 1 cloth, 16 in all; two tents less the torch's cell make
    // 31. The totals here and below also catch parts built in cells not looked at above.
    EXPECT_EQ(count(t, tile::kCloth), 2 * (7 + 5 + 3 + 1) - 1) << "the torch stands in the first tent's doorway";
    EXPECT_EQ(count(t, tile::kTorch), 1);
    EXPECT_EQ(at(t, c - 6, n - 1), tile::kTorch);
    EXPECT_EQ(count(t, tile::kChest), 1);
    EXPECT_EQ(at(t, c + 5, n - 1), tile::kChest);
    EXPECT_EQ(count(t, tile::kSpikes), 4);
  }
}

// Houses are pairs of first column and width, from left to right. The list must not be empty,
// since its ends set the feature's bounds: {100, 7}, {112, 9}, {126, 8} give start 97 and width
// 40. The bounds are read before the list is moved away.
Feature village_of_houses(std::vector<std::pair<std::int32_t, std::int32_t>> houses, std::int32_t chosen) {
  Feature f;
  f.kind = kVillage;
  f.start = houses.front().first - 3;
  f.width = houses.back().first + houses.back().second + 3 - f.start;
  f.ground_row = 60;
  f.java_seed = 4242;
  f.houses = std::move(houses);
  f.chosen_house = chosen;
  return f;
}

TEST(Settlements, DoorsChestsAndTheSmithyFollowTheVillageSeedWhateverTheChunkOrder) {
  // A real village of seed 12345, made front to back and back to front.
  const Overworld forward(12345);
  const Overworld backward(12345);
  std::shared_ptr<const Feature> v;
  for (std::int32_t r = 1; r < 80 && !v; ++r) {
    const auto f = feature_of_region(forward, r);
    // Three houses or more give the replay below several draws in a row, so that a draw too many
    // or too few shows up in the houses after it.
    if (f->kind == kVillage && f->houses.size() >= 3) v = f;
  }
  ASSERT_TRUE(v);
  const auto first = static_cast<std::int32_t>(floor_div(v->start - 6, kChunkWidth));
  const auto last = static_cast<std::int32_t>(floor_div(v->start + v->width + 5, kChunkWidth));
  // Two separate worlds are needed, because a chunk once made is kept and a second request in the
  // same world would not build it again.
  for (std::int32_t c = first; c <= last; ++c) generate_chunk(forward, c);
  for (std::int32_t c = last; c >= first; --c) generate_chunk(backward, c);
  for (std::int32_t x = v->start - 6; x <= v->start + v->width + 5; ++x) {
    for (std::int32_t y = 0; y < kWorldHeight; ++y) ASSERT_EQ(forward.block_at(x, y), backward.block_at(x, y));
  }
  // The draws replayed: one door side per house, one chest draw for every
  // house but the smithy.
  java::Random random(v->java_seed);
  const std::int64_t n = v->ground_row;
  int chests = 0;
  for (std::size_t i = 0; i < v->houses.size(); ++i) {
    const auto [h, w] = v->houses[i];
    const std::int32_t u = h + w;
    // A single bit picks the door's side. For a house at 100 of width 7, u is 107 and the walls
    // are columns 100 and 106; a set bit puts the door at 100 and the window at 106, a clear one
    // swaps them.
    const bool left = random.next(1) != 0;
    const std::int32_t door = left ? h : u - 1;
    const std::int32_t window = left ? u - 1 : h;
    EXPECT_EQ(forward.block_at(door, static_cast<std::int32_t>(n - 1)), tile::kAir) << i;
    EXPECT_EQ(forward.block_at(door, static_cast<std::int32_t>(n - 3)), tile::kLog) << i;
    EXPECT_EQ(forward.block_at(window, static_cast<std::int32_t>(n - 1)), tile::kLog) << i;
    EXPECT_EQ(forward.block_at(window, static_cast<std::int32_t>(n - 3)), tile::kAir) << i;
    EXPECT_EQ(forward.block_at(h + w / 2, static_cast<std::int32_t>(n - 4)), tile::kTorch) << i;
    // The smithy takes no chest draw. Drawing here as well would shift the sequence and give the
    // later houses wrong doors and chests.
    if (static_cast<std::int32_t>(i) == v->chosen_house) {
      EXPECT_EQ(forward.block_at(left ? h + 2 : h + 1, static_cast<std::int32_t>(n - 1)), tile::kAnvil);
      EXPECT_EQ(forward.block_at(left ? u - 3 : u - 4, static_cast<std::int32_t>(n - 1)), tile::kWorkbench);
    } else {
      // This draw must come after the door's and be made even when no chest results. The chest
      // stands just inside the wall opposite the door: column 105 for a left door at 100 and width
      // 7, column 101 for a right one.
      const bool chest = random.next_double() < 0.5;
      chests += chest ? 1 : 0;
      EXPECT_EQ(forward.block_at(left ? u - 2 : h + 1, static_cast<std::int32_t>(n - 1)) == tile::kChest, chest) << i;
    }
  }
  // Counting along the whole ground row also finds a chest in the smithy or outside a house, which
  // the checks per house would miss.
  int found = 0;
  for (std::int32_t x = v->start; x < v->start + v->width; ++x) {
    found += forward.block_at(x, static_cast<std::int32_t>(n - 1)) == tile::kChest ? 1 : 0;
  }
  EXPECT_EQ(found, chests);
}

TEST(Settlements, LampPostsStandBetweenHousesButNotAfterTheLast) {
  const Feature f = village_of_houses({{100, 7}, {112, 9}, {126, 8}}, 1);
  const Tiles t = build_alone(f);
  const std::int64_t n = f.ground_row;
  for (const auto& [h, w] : f.houses) {
    // The posts would be at 108, 122 and 135. Column h + w belongs to the roof's overhang, so the
    // post is one further; the last, 135, has no house after it and must be air.
    const std::int64_t post = h + w + 1;
    const bool last = h == 126;
    EXPECT_EQ(at(t, post, n - 1), last ? tile::kAir : tile::kLog) << h;
    EXPECT_EQ(at(t, post, n - 3), last ? tile::kAir : tile::kLog) << h;
    EXPECT_EQ(at(t, post, n - 4), last ? tile::kAir : tile::kTorch) << h;
  }
  EXPECT_EQ(count(t, tile::kAnvil), 1);
  EXPECT_EQ(count(t, tile::kWorkbench), 1);
  // The roof overhangs each wall by one at the eaves and steps in.
  EXPECT_EQ(at(t, 99, n - 7), tile::kRoofTiles);
  EXPECT_EQ(at(t, 107, n - 7), tile::kRoofTiles);
  EXPECT_EQ(at(t, 98, n - 7), tile::kAir);
  // The walls are columns 100 and 106, the eaves 99 and 107. Coming in by one column a side with
  // each row, the roof closes at column 103 four rows higher.
  EXPECT_EQ(at(t, 103, n - 7 - 4), tile::kRoofTiles);

  const Tiles alone = build_alone(village_of_houses({{100, 9}}, -1));
  EXPECT_EQ(count(alone, tile::kTorch), 1) << "one house: its own torch, no lamp post";
  // The helper reads the first and last house, so the list is emptied only afterwards. Start and
  // width stay set, and build_alone still visits the same chunks.
  Feature empty = village_of_houses({{100, 9}}, -1);
  empty.houses.clear();
  EXPECT_TRUE(build_alone(empty).empty()) << "no houses, no buildings";
}

TEST(Settlements, AHouseAcrossAChunkBorderIsBuiltAsInOnePiece) {
  // The same house once inside chunk 1 (roof 19 .. 27) and once across the
  // border of chunks 0 and 1 (roof 11 .. 19).
  const Tiles whole = build_alone(village_of_houses({{20, 7}}, -1));
  const Tiles split = build_alone(village_of_houses({{12, 7}}, -1));
  // With equal sizes, finding each tile of one house in the other is enough; no second pass is
  // needed for extra tiles. The shift is 20 - 12 = 8 columns, and both villages share one seed, so
  // their draws agree.
  ASSERT_EQ(whole.size(), split.size());
  for (const auto& [pos, id] : whole) EXPECT_EQ(at(split, pos.first - 8, pos.second), id) << pos.first << "," << pos.second;
}

}  // namespace
}  // namespace dori_world::world
