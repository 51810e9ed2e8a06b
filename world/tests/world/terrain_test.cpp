// The overworld's generator: chunks made the same whatever the order, the
// spawn column, the world's edges, edits over the caches, deep ores after
// a boss, where settlements may stand, thornstalk support, and a pinned
// strip of terrain around the spawn.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/sample_pins.hpp"
#include "canvas_support.hpp"
#include "dori/core/download/download.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/world/overworld.hpp"
#include "picture_goldens.hpp"

namespace dori_world::world {
namespace {

// The pinned hashes and the strip's picture are made from this seed; another value would need new
// pins.
constexpr std::int64_t kSeed = 12345;

std::string bytes_of(const Chunk& chunk) {
  return {reinterpret_cast<const char*>(chunk.tiles.data()), chunk.tiles.size()};
}

// Both ends are included and the chunks are joined from left to right, so the hash depends on the
// range and not on what was made earlier in that world.
std::string chunks_sha(const Overworld& w, std::int32_t from, std::int32_t to) {
  std::string all;
  for (std::int32_t c = from; c <= to; ++c) all += bytes_of(*generate_chunk(w, c));
  return dori_core::download::sha256_hex(all);
}

// The first region in [-60, 60] of `seed` holding a feature of `kind`.
std::shared_ptr<const Feature> find_feature(const Overworld& w, std::uint8_t kind) {
  // Villages with fewer than three houses are passed over. The result is null when the range holds
  // no match, so callers check it before use.
  for (std::int32_t r = -60; r <= 60; ++r) {
    auto f = feature_of_region(w, r);
    if (f->kind == kind && (kind != kVillage || f->houses.size() >= 3)) return f;
  }
  return nullptr;
}

// Rounds down, so column -1 belongs to chunk -1; plain division would put it in chunk 0.
std::int32_t chunk_of(std::int64_t x) { return static_cast<std::int32_t>(floor_div(x, kChunkWidth)); }

TEST(Terrain, ChunksAreByteIdenticalWhateverOrderTheyAreAskedIn) {
  constexpr std::array<std::int32_t, 8> kUp = {-4, -3, -2, -1, 0, 1, 2, 3};
  constexpr std::array<std::int32_t, 8> kMixed = {3, -2, 0, -4, 2, -1, 1, -3};
  // Two worlds, because a world keeps the chunks it has made and would hand back the first copy
  // when asked again.
  const Overworld a(kSeed);
  const Overworld b(kSeed);
  std::map<std::int32_t, std::string> first;
  std::map<std::int32_t, std::string> second;
  for (const std::int32_t c : kUp) first[c] = bytes_of(*generate_chunk(a, c));
  for (const std::int32_t c : kMixed) second[c] = bytes_of(*generate_chunk(b, c));
  // The maps are keyed by chunk, so the comparison ignores the order of asking, and the joined
  // bytes below always run from chunk -4 to 3.
  ASSERT_EQ(first, second);
  std::string all;
  for (const auto& [c, bytes] : first) all += bytes;

  // Chunks holding a village, a camp and a dungeon entrance, asked for from
  // a fresh overworld.
  const Overworld fresh(kSeed);
  const auto village = find_feature(fresh, kVillage);
  const auto camp = find_feature(fresh, kCamp);
  ASSERT_TRUE(village && camp);
  const std::int32_t entrance = dungeon_column(kSeed, 1);
  // Looking up the features used one world; the hashes come from another in which nothing has been
  // asked yet, so they cannot lean on that lookup.
  const Overworld other(kSeed);
  testing::expect_pins(
      {{"chunks-4..3", dori_core::download::sha256_hex(all)},
       {"village", chunks_sha(other, chunk_of(village->start - 6), chunk_of(village->start + village->width + 5))},
       {"camp", chunks_sha(other, chunk_of(camp->start - 6), chunk_of(camp->start + camp->width + 5))},
       {"entrance1", chunks_sha(other, chunk_of(entrance - 9), chunk_of(entrance + 9))}},
      "terrain_pins.txt");
}

TEST(Terrain, TheSpawnColumnIsForestAtRow44WithoutATreeNearIt) {
  // The two extreme seeds also exercise the seed arithmetic at the limits of 64 bits.
  for (std::int64_t seed : {std::int64_t{0}, std::int64_t{1}, kSeed, std::int64_t{-7}, INT64_MAX, INT64_MIN}) {
    const Overworld w(seed);
    EXPECT_EQ(surface_height(w, 0), 44) << seed;
    EXPECT_EQ(natural_height(seed, 0), 44) << seed;
    EXPECT_EQ(biome_at(seed, 0), kForest) << seed;
    EXPECT_EQ(w.block_at(0, 44), tile::kGrass) << seed;
    // Five columns around the spawn are kept free of trees, whatever the seed.
    for (std::int64_t x = -2; x <= 2; ++x) EXPECT_FALSE(has_tree(w, x)) << seed << " " << x;
  }
  // Trees do grow elsewhere, at least three columns apart.
  const Overworld w(kSeed);
  std::vector<std::int64_t> trees;
  for (std::int64_t x = -400; x <= 400; ++x) {
    if (has_tree(w, x)) trees.push_back(x);
  }
  // Without enough trees the spacing loop would pass with nothing to compare. The scan runs from
  // left to right, so each difference is the gap between neighbours.
  ASSERT_GT(trees.size(), 10u);
  for (std::size_t i = 1; i < trees.size(); ++i) EXPECT_GE(trees[i] - trees[i - 1], 3);
}

TEST(Terrain, AboveTheWorldIsAirBelowItBedrockAndRow127BedrockEverywhere) {
  const Overworld w(kSeed);
  for (std::int32_t x = -200; x <= 200; ++x) {
    ASSERT_EQ(w.block_at(x, -1), tile::kAir) << x;
    // The lowest possible row must go straight to the answer for above the world, not into an
    // index computed from it.
    ASSERT_EQ(w.block_at(x, INT32_MIN), tile::kAir) << x;
    ASSERT_EQ(w.block_at(x, 128), tile::kBedrock) << x;
    ASSERT_EQ(w.block_at(x, 127), tile::kBedrock) << x;
  }
}

TEST(Terrain, EditsOutsideTheRowsAreIgnoredAndOthersOutliveTheChunkCache) {
  Overworld w(kSeed);
  // Rows 0 to 127 exist. Writes just past either end must neither change the answer nor leave an
  // entry among the edits, which are kept apart from the chunks.
  w.set_block(5, 128, tile::kStone);
  w.set_block(5, -1, tile::kStone);
  EXPECT_TRUE(w.edits().empty());
  EXPECT_EQ(w.block_at(5, 128), tile::kBedrock);

  w.set_block(5, 10, tile::kPlanks);
  w.set_block(-1, 50, tile::kTorch);
  // The write at (6, 10) falls into this same chunk 0 while the pointer is alive. The reader keeps
  // the tile it saw, and the world goes on with its own copy.
  const auto held = generate_chunk(w, 0);  // a reader still holds the chunk
  w.set_block(6, 10, tile::kLog);
  EXPECT_EQ(held->at(6, 10), tile::kAir) << "a shared chunk is copied before it is written";
  EXPECT_EQ(w.edits().size(), 3u);
  // The chunks are gone but the edits stay, so the reads below make the chunks anew and must find
  // the three edits laid over them.
  w.drop_chunks();
  EXPECT_EQ(w.cached_chunks(), 0u);
  EXPECT_EQ(w.block_at(5, 10), tile::kPlanks);
  EXPECT_EQ(w.block_at(6, 10), tile::kLog);
  EXPECT_EQ(w.block_at(-1, 50), tile::kTorch);
  w.set_block(5, 10, tile::kAir);
  EXPECT_EQ(w.edits().size(), 3u) << "a second set replaces the edit";
  // Air is stored as an edit with value 0 rather than by removing the entry. A removed entry would
  // let the generated tile come back where there had been one.
  EXPECT_EQ(*w.edits().get(jmap::cell_key(5, 10)), 0);
}

TEST(Terrain, NegativeColumnsBelongToTheChunkLeftOfZero) {
  const Overworld w(kSeed);
  const auto left = generate_chunk(w, -1);
  for (std::int32_t y = 0; y < kWorldHeight; ++y) {
    ASSERT_EQ(w.block_at(-1, y), left->at(15, y)) << y;
    ASSERT_EQ(w.block_at(-16, y), left->at(0, y)) << y;
    // Chunk -2 begins at column -32, so column -17 is its column 15.
    ASSERT_EQ(w.block_at(-17, y), generate_chunk(w, -2)->at(15, y)) << y;
  }
  EXPECT_EQ(floor_div(-1, 16), -1);
  EXPECT_EQ(floor_div(-16, 16), -1);
  EXPECT_EQ(floor_div(-17, 16), -2);
}

// A tile that never occurs has no entry, so count() on the result tells whether it is there, 0 or
// 1, and at() gives how many.
std::map<std::uint8_t, int> count_tiles(const Overworld& w, std::int32_t from, std::int32_t to) {
  std::map<std::uint8_t, int> n;
  for (std::int32_t c = from; c <= to; ++c) {
    for (const std::uint8_t t : generate_chunk(w, c)->tiles) ++n[t];
  }
  return n;
}

TEST(Terrain, DeepOresGrowOnlyInChunksMadeAfterTheirDungeonIsCleared) {
  Overworld w(kSeed);
  const auto before = count_tiles(w, -40, 40);
  for (const std::uint8_t ore : {tile::kBloodstoneOre, tile::kEmberiteOre, tile::kAetheriteOre}) {
    EXPECT_EQ(before.count(ore), 0u) << int{ore};
  }
  EXPECT_GT(before.at(tile::kCoalOre), 0);
  EXPECT_GT(before.at(tile::kRubyOre), 0);
  // Setting the flags alone changes nothing in chunks already made. The caches must be dropped
  // before the new ores can appear, as the next steps show.
  w.cleared = {true, true, true};
  EXPECT_EQ(count_tiles(w, -40, 40), before) << "chunks made before keep their stone";
  w.drop_caches();
  const auto after = count_tiles(w, -40, 40);
  for (const std::uint8_t ore : {tile::kBloodstoneOre, tile::kEmberiteOre, tile::kAetheriteOre}) {
    EXPECT_GT(after.count(ore), 0u) << int{ore};
  }
  // The first flag alone brings bloodstone and leaves emberite out, so each ore waits for its own
  // dungeon.
  w.cleared = {true, false, false};
  w.drop_caches();
  const auto crypt_only = count_tiles(w, -40, 40);
  EXPECT_GT(crypt_only.count(tile::kBloodstoneOre), 0u);
  EXPECT_EQ(crypt_only.count(tile::kEmberiteOre), 0u);
}

TEST(Terrain, SettlementsKeepClearOfDungeonEntrancesAndTheSpawnRegions) {
  std::map<std::uint8_t, int> kinds;
  for (std::int64_t seed = 0; seed < 40; ++seed) {
    const Overworld w(seed);
    EXPECT_EQ(feature_of_region(w, 0)->kind, kNoFeature);
    EXPECT_EQ(feature_of_region(w, -1)->kind, kNoFeature);
    for (std::int32_t r = -30; r <= 30; ++r) {
      const auto f = feature_of_region(w, r);
      ++kinds[f->kind];
      // A region without a feature has no start or width to check.
      if (f->kind == kNoFeature) continue;
      for (std::int32_t k = 0; k < 3; ++k) {
        EXPECT_GE(std::abs(dungeon_column(seed, k) - f->start), 70) << seed << " region " << r << " dungeon " << k;
      }
      // The start lies 40 to 239 columns into its region, on the negative side too, as region *
      // width is the region's left edge there as well.
      EXPECT_GE(f->start, kRegionWidth * r + 40);
      EXPECT_LT(f->start, kRegionWidth * r + 240);
      EXPECT_EQ(f->kind == kVillage ? f->width >= 46 && f->width < 64 : f->width >= 28 && f->width < 36, true);
      // The ground is level under the whole settlement, at the row the feature stores. Buildings
      // placed by that one row would otherwise hang or sink.
      for (std::int64_t x = f->start; x < f->start + f->width; ++x) ASSERT_EQ(surface_height(w, x), f->ground_row);
    }
  }
  // 40 seeds by 61 regions are looked at. These counts make sure the checks above met plenty of
  // both kinds.
  EXPECT_GT(kinds[kVillage], 100);
  EXPECT_GT(kinds[kCamp], 100);
}

TEST(Terrain, AThornstalkNeedsAThornstalkOrSolidGroundUnderIt) {
  Chunk chunk;
  // Column 0 on sand, column 1 over a cave, column 2 over water.
  for (const std::int32_t cx : {0, 1, 2}) {
    chunk.at(cx, 100) = cx == 0 ? tile::kSand : cx == 1 ? tile::kAir : tile::kWater;
    // Stone lies in row 101 of all three columns, so only row 100, directly under the stalk, makes
    // the difference.
    chunk.at(cx, 101) = tile::kStone;
    chunk.at(cx, 99) = tile::kThornstalk;
    chunk.at(cx, 98) = tile::kThornstalk;
    chunk.at(cx, 97) = tile::kThornstalk;
  }
  prune_thornstalks(chunk);
  // A stack goes as a whole: the piece in row 98 rests on another stalk, but that one has lost its
  // footing. The pruning has to carry the loss upwards.
  for (const std::int32_t y : {97, 98, 99}) {
    EXPECT_EQ(chunk.at(0, y), tile::kThornstalk) << y;
    EXPECT_EQ(chunk.at(1, y), tile::kAir) << y;
    EXPECT_EQ(chunk.at(2, y), tile::kAir) << y;
  }
  // Generated thornstalks all stand on ground.
  const Overworld w(kSeed);
  int stalks = 0;
  for (std::int32_t x = -3000; x <= 3000; ++x) {
    // Row 126 is the last one looked at, so the cell below it is still inside the world.
    for (std::int32_t y = 1; y < 127; ++y) {
      if (w.block_at(x, y) != tile::kThornstalk) continue;
      ++stalks;
      const std::uint32_t below = w.block_at(x, y + 1);
      ASSERT_TRUE(below == tile::kThornstalk || items::item(below).solid) << x << "," << y;
    }
  }
  EXPECT_GT(stalks, 0);
}

TEST(Terrain, BackWallsFollowTheGroundAndHousesAndDecorationsOnlyEmptyCells) {
  const Overworld w(kSeed);
  std::shared_ptr<const Feature> village;
  for (std::int32_t r = 1; r < 80 && !village; ++r) {
    const auto f = feature_of_region(w, r);
    if (f->kind == kVillage && !f->houses.empty()) village = f;
  }
  ASSERT_TRUE(village);
  const auto [h, width] = village->houses.front();
  const std::int32_t n = village->ground_row;
  // The back wall fills the house between its walls, from row n - 1 up to n - 6. Row n - 7 has
  // none, and 0 stands for no wall.
  EXPECT_EQ(w.wall_at(h + 1, n - 1), tile::kPlanks);
  EXPECT_EQ(w.wall_at(h + 1, n - 6), tile::kPlanks);
  EXPECT_EQ(w.wall_at(h + 1, n - 7), 0u);
  EXPECT_EQ(w.wall_at(h, n - 1), 0u) << "the wall column itself";
  EXPECT_EQ(w.wall_at(h + width - 1, n - 1), 0u);
  EXPECT_EQ(w.wall_at(0, 44), 0u) << "the surface row";
  // The spawn's surface is row 44, and the ground's back wall begins one row under it: dirt at 45,
  // stone by 64, shale by 83.
  EXPECT_EQ(w.wall_at(0, 45), tile::kDirt);
  EXPECT_EQ(w.wall_at(0, 44 + 20), tile::kStone);
  EXPECT_EQ(w.wall_at(0, 44 + 39), tile::kShale);
  int decorations = 0;
  for (std::int32_t x = -300; x <= 300; ++x) {
    for (std::int32_t y = 0; y < kWorldHeight; ++y) {
      const std::int32_t d = w.decor_at(x, y);
      // A negative value means no decoration; the others run from 0 to 13.
      if (d < 0) continue;
      ++decorations;
      ASSERT_LE(d, 13);
      ASSERT_EQ(w.block_at(x, y), tile::kAir) << x << "," << y;
    }
  }
  EXPECT_GT(decorations, 100);
}

// One pixel per tile of columns -160 .. 159 in the tile's colour.
TEST(Terrain, AStripAroundTheSpawnMatchesItsPicture) {
  const Overworld w(kSeed);
  constexpr std::uint32_t kW = 320;
  constexpr std::uint32_t kH = 128;
  std::vector<std::uint32_t> strip(kW * kH);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      // The column is made signed before 160 is taken off; unsigned, the left half of the strip
      // would wrap round to huge numbers.
      const std::uint32_t t = w.block_at(static_cast<std::int32_t>(x) - 160, static_cast<std::int32_t>(y));
      strip[y * kW + x] = t == tile::kAir ? 0xFF9FC8E8U : items::item(t).color | 0xFF000000U;
    }
  }
  // The hash covers the strip at one pixel per tile. The doubled copy below serves only the
  // picture.
  testing::expect_pins({{"strip", testing::pixels_sha256(strip)}}, "terrain_strip_pins.txt");
  std::vector<std::uint32_t> doubled(kW * kH * 4);
  for (std::uint32_t y = 0; y < 2 * kH; ++y) {
    // Halving the coordinates repeats each tile as a block of two by two: pixel (5, 3) copies tile
    // (2, 1).
    for (std::uint32_t x = 0; x < 2 * kW; ++x) doubled[y * 2 * kW + x] = strip[(y / 2) * kW + x / 2];
  }
  testing::expect_picture(doubled, 2 * kW, 2 * kH, "terrain_strip", 0);
}

}  // namespace
}  // namespace dori_world::world
