#pragma once
// The overworld: an endless strip of 128-row columns made from the world
// seed sixteen columns at a time, with villages and camps on flattened
// ground in some 320-column regions. Generated chunks and region features
// are cached; every tile changed by play is an edit laid over them, so the
// caches can be dropped and rebuilt without a visible change.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/world/jmap.hpp"
#include "dori/world/world/terrain.hpp"
#include "dori/world/world_game/area.hpp"

namespace dori_world::world {

// Tiles the generator writes.
namespace tile {
inline constexpr std::uint8_t kAir = 0;
inline constexpr std::uint8_t kGrass = 1;
inline constexpr std::uint8_t kDirt = 2;
inline constexpr std::uint8_t kStone = 3;
inline constexpr std::uint8_t kLog = 4;
inline constexpr std::uint8_t kPlanks = 6;
inline constexpr std::uint8_t kCoalOre = 7;
inline constexpr std::uint8_t kIronOre = 8;
inline constexpr std::uint8_t kRubyOre = 9;
inline constexpr std::uint8_t kWorkbench = 10;
inline constexpr std::uint8_t kTorch = 11;
inline constexpr std::uint8_t kBedrock = 12;
inline constexpr std::uint8_t kTrunk = 14;
inline constexpr std::uint8_t kPlatform = 19;
inline constexpr std::uint8_t kSpikes = 20;
inline constexpr std::uint8_t kLava = 21;
inline constexpr std::uint8_t kChest = 27;
inline constexpr std::uint8_t kGate = 30;
inline constexpr std::uint8_t kSand = 32;
inline constexpr std::uint8_t kSandstone = 33;
inline constexpr std::uint8_t kSnow = 34;
inline constexpr std::uint8_t kIce = 35;
inline constexpr std::uint8_t kBloodstoneOre = 36;
inline constexpr std::uint8_t kEmberiteOre = 37;
inline constexpr std::uint8_t kAetheriteOre = 38;
inline constexpr std::uint8_t kAnvil = 39;
inline constexpr std::uint8_t kShale = 40;
inline constexpr std::uint8_t kThornstalk = 41;
inline constexpr std::uint8_t kRoofTiles = 42;
inline constexpr std::uint8_t kCloth = 43;
inline constexpr std::uint8_t kWater = 52;
}  // namespace tile

// What the generator knows of a column apart from its tiles; the same for
// every edit.
struct ColumnFacts {
  std::int64_t surface = 0;  // the surface row after flattening
  double climate = 0;        // the climate value
  std::int32_t dirt = 0;     // the dirt depth
  bool tree = false;         // a tree grows on it
};

// 16 columns of 128 rows: the tile of local column cx, row y at y + 128 cx;
// and what each column's noise gave, kept so that it is worked out once.
struct Chunk {
  std::array<std::uint8_t, kChunkWidth * kWorldHeight> tiles{};
  std::array<ColumnFacts, kChunkWidth> columns{};
  std::uint8_t at(std::int32_t cx, std::int32_t y) const {
    return tiles[static_cast<std::size_t>(y + kWorldHeight * cx)];
  }
  std::uint8_t& at(std::int32_t cx, std::int32_t y) { return tiles[static_cast<std::size_t>(y + kWorldHeight * cx)]; }
};

inline constexpr std::uint8_t kNoFeature = 0;
inline constexpr std::uint8_t kVillage = 1;
inline constexpr std::uint8_t kCamp = 2;

// What a 320-column region holds.
struct Feature {
  std::vector<std::pair<std::int32_t, std::int32_t>> houses;  // (start column, width), left to right
  std::int64_t java_seed = 0;  // seeds the Random that decorates it
  std::uint8_t kind = kNoFeature;
  std::int32_t start = 0;       // first column of the flat ground
  std::int32_t width = 0;       // flat columns
  std::int32_t ground_row = 0;  // surface row of the flat ground
  std::int32_t chosen_house = -1;  // the house with the smithy; -1 none
};

class Overworld final : public world_game::Area {
 public:
  explicit Overworld(std::int64_t seed);

  jmap::EditMap edits_map;  // cell key -> tile id
  std::int64_t seed = 0;
  std::array<bool, 3> cleared{};  // dungeon k's boss beaten: its deep ore grows in new chunks

  std::optional<std::uint32_t> dungeon_index() const override { return std::nullopt; }
  std::uint32_t block_at(std::int32_t x, std::int32_t y) const override;
  void set_block(std::int32_t x, std::int32_t y, std::uint32_t id) override;
  std::int32_t height() const override { return kWorldHeight; }
  bool has_sky() const override { return true; }
  std::uint32_t wall_at(std::int32_t x, std::int32_t y) const override;
  std::int32_t decor_at(std::int32_t x, std::int32_t y) const override;
  double ambient_light() const override { return 0.07; }
  const jmap::EditMap& edits() const override { return edits_map; }
  jmap::EditMap& edits_mut() override { return edits_map; }

  // Forgets every generated chunk and region (new ore appears in what is
  // made afterwards; edits are laid over it again).
  void drop_caches() const;
  // The chunk cache alone.
  void drop_chunks() const;
  std::size_t cached_chunks() const { return chunks_.size(); }
  // From 40 cached chunks on, drops those more than 8 chunks from `centre`.
  void trim_chunks(std::int32_t centre) const;

  // Chunks and regions the caches hold before they start afresh (about
  // 8 MB of tiles).
  static constexpr std::size_t kMaxChunks = 4096;
  static constexpr std::size_t kMaxFeatures = 4096;

 private:
  friend std::shared_ptr<const Feature> feature_of_region(const Overworld& world, std::int32_t r);
  friend std::shared_ptr<const Chunk> generate_chunk(const Overworld& world, std::int32_t c);
  friend const ColumnFacts* cached_facts(const Overworld& world, std::int64_t x);

  mutable std::unordered_map<std::int32_t, std::shared_ptr<Chunk>> chunks_;
  mutable std::unordered_map<std::int32_t, std::shared_ptr<const Feature>> features_;
};

// The facts of column x when its chunk is made; none otherwise (nor while
// it is being made).
const ColumnFacts* cached_facts(const Overworld& world, std::int64_t x);
// The feature of region r (cached); regions 0 and -1 hold none.
std::shared_ptr<const Feature> feature_of_region(const Overworld& world, std::int32_t r);
// The feature whose margins cover column x, if any.
std::shared_ptr<const Feature> feature_near(const Overworld& world, std::int64_t x);
// The surface row after flattening, and whether a tree grows on the
// column: from its chunk's facts (the chunk made when it is not yet).
std::int64_t surface_height(const Overworld& world, std::int64_t x);
bool has_tree(const Overworld& world, std::int64_t x);
// The facts of column x, from its chunk (made when it is not yet).
ColumnFacts column_facts(const Overworld& world, std::int64_t x);
// The chunk of columns 16c .. 16c + 15 with the edits laid over it (cached).
std::shared_ptr<const Chunk> generate_chunk(const Overworld& world, std::int32_t c);
// The surface material of a column of climate value v.
std::uint8_t top_tile(double v);
// The dirt depth of column x.
std::int32_t dirt_depth(std::int64_t seed, std::int64_t x);

// Removes, scanning each column upward from row 126, every thornstalk
// without a thornstalk or a solid tile under it.
void prune_thornstalks(Chunk& chunk);
// Builds the share of a village or camp that falls in chunk c.
void build_feature(Chunk& chunk, std::int32_t c, const Feature& feature);

}  // namespace dori_world::world
