/*
 * Builds a tile world from a seed, one chunk of columns at a time and on demand, and answers
 * lookups for blocks, back walls and decorations. Lookups go through generate_chunk, which returns
 * a cached chunk or has build_chunk lay down ground, plants, dungeon rooms and features, then
 * replay the stored edits. The chunk and feature caches can therefore be emptied without losing
 * changes, since edits_map is kept apart from them. While a chunk is being built, surfaces come
 * from generator_surface, because column_facts would ask for the chunk again.
 */
#include "dori/world/world/overworld.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dori/java_cast.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/java.hpp"

namespace dori_world::world {
namespace {

// Dividing a chunk number by this finds its region, which holds only while the region width is a
// multiple of the chunk width.
constexpr std::int32_t kChunksPerRegion = kRegionWidth / kChunkWidth;

// Adds as unsigned so that overflow wraps, where signed overflow would be undefined. Each salt
// gives a separate noise field from the one seed.
std::int64_t salted(std::int64_t seed, std::int64_t salt) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) + static_cast<std::uint64_t>(salt));
}

std::int64_t wrap_mul_add(std::int64_t a, std::int64_t x, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(x) +
                                   static_cast<std::uint64_t>(b));
}

bool solid(std::uint32_t id) { return items::item(id).solid; }

// Ores from the deepest: the first whose depth the row exceeds, whose
// dungeon (if any) is cleared and whose field is over its threshold wins.
struct Ore {
  // The row must lie deeper than this below the surface, so 66 first allows the ore at 67.
  std::int64_t depth;
  std::int32_t needs;  // the dungeon whose boss must be beaten; -1 none
  std::int64_t salt;
  // Coordinates are divided by this, so a larger scale stretches the patches.
  double scale;
  double threshold;
  std::uint8_t tile;
};
constexpr std::array<Ore, 6> kOres = {{
    {66, 2, 53, 3, 0.86, tile::kAetheriteOre},
    {54, 1, 51, 3.2, 0.855, tile::kEmberiteOre},
    {42, 0, 49, 3.4, 0.85, tile::kBloodstoneOre},
    {30, -1, 47, 3, 0.87, tile::kRubyOre},
    {14, -1, 43, 3.5, 0.83, tile::kIronOre},
    {4, -1, 41, 4, 0.8, tile::kCoalOre},
}};

// The tile the first pass gives (x, y) of a column with surface n.
struct Column {
  std::int64_t x;
  // Row of the surface. Rows count downward, so y - n is the depth below it.
  std::int64_t n;
  std::uint8_t climate;
  std::uint8_t top;
  std::int32_t dirt;
};

// Bedrock is settled before anything else, so neither ores nor caves can break it. The base tile
// comes next, then caves and liquids replace it where their noise is high enough.
std::uint8_t ground_tile(const Overworld& w, const Column& col, std::int32_t y) {
  const std::int64_t x = col.x;
  const std::int64_t d = y - col.n;
  if (y == kWorldHeight - 1) return tile::kBedrock;
  if (y == kWorldHeight - 2 && unit_hash(w.seed, 21, wrap_mul_add(31, x, 126)) < 0.5) return tile::kBedrock;
  if (y < col.n) return tile::kAir;
  if (y == col.n) return col.top;
  const auto fx = static_cast<double>(x);
  const auto fy = static_cast<double>(y);
  std::uint8_t t = tile::kAir;
  if (d <= col.dirt) {
    if (col.climate == kAsh) {
      t = tile::kSandstone;
    } else if (col.climate == kFrost && d <= 2 && noise2(salted(w.seed, 31), fx / 5, fy / 3) > 0.7) {
      t = tile::kIce;
    } else {
      t = tile::kDirt;
    }
  } else {
    // wall_at uses the same limits, so the wall behind a block changes from stone to shale at the
    // same depth.
    t = d < 39 ? tile::kStone : tile::kShale;
    for (const Ore& ore : kOres) {
      if (d <= ore.depth) continue;
      // The cleared flags are read when a chunk is built, so a chunk already in the cache keeps
      // its old ores until it is dropped. At depth 35 the first three ores are too deep, and ruby
      // is tried before iron and coal.
      if (ore.needs >= 0 && !w.cleared[static_cast<std::size_t>(ore.needs)]) continue;
      if (noise2(salted(w.seed, ore.salt), fx / ore.scale, fy / ore.scale) > ore.threshold) {
        t = ore.tile;
        break;
      }
    }
  }
  // The surface row and the one under it are never hollowed out, nor are rows from 125 down.
  if (col.n + 1 < y && y < 125) {
    const double a = 0.7 * noise2(salted(w.seed, 9), fx / 15, fy / 9) + 0.3 * noise2(salted(w.seed, 13), fx / 6, fy / 6);
    // The limit sinks with depth, from 0.62 at depth 6 to 0.54 at depth 30 and below, so caves
    // take up more room further down. Depths 2 to 5 use the stricter 0.74 instead.
    const double limit = 0.64 - std::min(static_cast<double>(d) / 300, 0.1);
    if (d > 5) {
      if (a > limit) {
        // Liquids need noise well past the cave limit, which keeps them to the inner part of a
        // cave. At depth 60 the limit is 0.54, so lava is considered only above 0.61; water is
        // considered from depth 13 to 49.
        if (d > 58 && a > limit + 0.07) {
          t = noise2(salted(w.seed, 57), fx / 7, fy / 3) > 0.62 ? tile::kLava : tile::kAir;
        } else {
          t = tile::kAir;
          if (d >= 13 && d <= 49 && a > limit + 0.05 && noise2(salted(w.seed, 71), fx / 9, fy / 4) > 0.66) {
            t = tile::kWater;
          }
        }
      }
    } else if (a > 0.74) {
      t = tile::kAir;
    }
  }
  return t;
}

// Depends on nothing but the seed and the region number, so a plan dropped from the cache comes
// back the same. Regions 0 and -1, on either side of column 0, stay empty.
Feature plan_feature(std::int64_t seed, std::int32_t r) {
  Feature f;
  if (r == 0 || r == -1) return f;
  const std::int32_t off = dori::java::to_int(unit_hash(seed, 213, r) * 200);
  const auto start = static_cast<std::int32_t>(static_cast<std::int64_t>(kRegionWidth) * r + 40 + off);
  const std::int64_t c0 = static_cast<std::int64_t>(start) + 20;
  const double v = climate_value(seed, c0);
  const double u = unit_hash(seed, 211, r);
  std::uint8_t kind = kNoFeature;
  // Villages occur only outside the middle climate band. A u of 0.3 gives a village there but a
  // camp inside the band; a u of 0.5 gives a camp in both.
  if (v < 0.42 || v >= 0.6) {
    kind = u < 0.42 ? kVillage : u < 0.62 ? kCamp : kNoFeature;
  } else {
    kind = u < 0.7 ? kCamp : kNoFeature;
  }
  if (kind == kNoFeature) return f;
  // A feature starting within 70 columns of a dungeon is given up, and f is returned still
  // unfilled.
  for (std::int32_t k = 0; k < 3; ++k) {
    if (std::abs(static_cast<std::int64_t>(dungeon_column(seed, k)) - start) < 70) return f;
  }
  f.kind = kind;
  f.start = start;
  f.java_seed = dori::java::to_long(unit_hash(seed, 217, r) * 0x1.0p63);
  // The order of draws is part of the layout: the width, then house widths and gaps in turn, then
  // the chosen house. One more draw in between would change everything after it.
  java::Random random(f.java_seed);
  f.width = kind == kVillage ? 46 + random.next_int_bounded(18) : 28 + random.next_int_bounded(8);
  // The natural height at the middle becomes the one level for the whole feature.
  f.ground_row = static_cast<std::int32_t>(natural_height(seed, static_cast<std::int64_t>(start) + f.width / 2));
  if (kind == kVillage) {
    std::int64_t x = static_cast<std::int64_t>(start) + 3;
    while (true) {
      // Houses are 7 to 9 wide with gaps of 4 to 7. With start 100 and width 46, a house of 8 at
      // 103 and a gap of 5 put the next at 116; the row ends at the first house that would pass
      // column 143.
      const std::int32_t hw = 7 + random.next_int_bounded(3);
      if (x + hw > static_cast<std::int64_t>(start) + f.width - 3) break;
      f.houses.emplace_back(static_cast<std::int32_t>(x), hw);
      x += hw + 4 + random.next_int_bounded(4);
    }
    f.chosen_house = f.houses.empty() ? -1 : random.next_int_bounded(static_cast<std::int32_t>(f.houses.size()));
  }
  return f;
}

double tree_threshold(double climate) {
  const std::uint8_t c = climate_class(climate);
  return c == kForest ? 0.17 : c == kAsh ? 0.035 : 0.12;
}

// The surface the generator works with: a made chunk's, else worked out
// without making one (chunks are made from it).
std::int64_t generator_surface(const Overworld& world, std::int64_t x);
bool generated_tree(const Overworld& world, std::int64_t x);

// Later stages overwrite earlier ones, so their order decides which tile wins where they overlap.
Chunk build_chunk(const Overworld& w, std::int32_t c) {
  Chunk chunk;
  const std::int64_t x0 = static_cast<std::int64_t>(c) * kChunkWidth;
  std::array<Column, kChunkWidth> columns{};
  for (std::int32_t cx = 0; cx < kChunkWidth; ++cx) {
    Column& col = columns[static_cast<std::size_t>(cx)];
    col.x = x0 + cx;
    col.n = generator_surface(w, col.x);
    const double v = climate_value(w.seed, col.x);
    col.climate = climate_class(v);
    col.top = top_tile(v);
    col.dirt = dirt_depth(w.seed, col.x);
    // These facts describe the generated ground and are not updated by edits, so digging does not
    // lower the recorded surface.
    chunk.columns[static_cast<std::size_t>(cx)] = {col.n, v, col.dirt, generated_tree(w, col.x)};
    for (std::int32_t y = 0; y < kWorldHeight; ++y) chunk.at(cx, y) = ground_tile(w, col, y);
    if (col.climate == kAsh && unit_hash(w.seed, 61, col.x) < 0.06 && std::abs(col.x) > 6) {
      const std::int32_t h = 2 + dori::java::to_int(2 * unit_hash(w.seed, 63, col.x));
      for (std::int64_t y = col.n - 1; y >= col.n - h; --y) {
        if (y >= 0 && y < kWorldHeight) chunk.at(cx, static_cast<std::int32_t>(y)) = tile::kThornstalk;
      }
    }
  }
  // Drops whatever falls outside this chunk. Structures that cross a border can thus be laid out
  // whole by each chunk they touch, and the parts meet.
  const auto put = [&](std::int64_t x, std::int64_t y, std::uint8_t t) {
    if (x >= x0 && x < x0 + kChunkWidth && y >= 0 && y < kWorldHeight) {
      chunk.at(static_cast<std::int32_t>(x - x0), static_cast<std::int32_t>(y)) = t;
    }
  };
  for (std::int32_t cx = 0; cx < kChunkWidth; ++cx) {
    const Column& col = columns[static_cast<std::size_t>(cx)];
    if (!chunk.columns[static_cast<std::size_t>(cx)].tree) continue;
    const std::int32_t h = 4 + dori::java::to_int(3 * unit_hash(w.seed, 17, col.x));
    for (std::int64_t y = col.n - 1; y >= col.n - h; --y) {
      // A trunk fills only air, so it does not replace a tile set earlier.
      if (y >= 0 && y < kWorldHeight && chunk.at(static_cast<std::int32_t>(col.x - x0), static_cast<std::int32_t>(y)) ==
                                            tile::kAir) {
        put(col.x, y, tile::kTrunk);
      }
    }
  }
  for (std::int32_t k = 0; k < 3; ++k) {
    const std::int64_t d = dungeon_column(w.seed, k);
    if (!(d - 9 < x0 + kChunkWidth && d + 9 >= x0)) continue;
    // Each dungeon lies 12 rows deeper than the one before, down to row 114 at most. With the
    // surface at 50 the floors are at 80, 92 and 104.
    const std::int64_t floor_row = std::min<std::int64_t>(generator_surface(w, d) + 30 + 12 * k, 114);
    const auto wall = static_cast<std::uint8_t>(16 + k);
    for (std::int64_t x = d - 8; x <= d + 8; ++x) {
      for (std::int64_t y = floor_row - 6; y <= floor_row + 1; ++y) {
        const bool outer = x == d - 8 || x == d + 8 || y == floor_row - 6 || y == floor_row + 1;
        put(x, y, outer ? wall : tile::kAir);
      }
    }
    // Opens a doorway three rows high in both side walls, so it has to follow the loop that builds
    // them.
    for (std::int64_t y = floor_row - 2; y <= floor_row; ++y) {
      put(d - 8, y, tile::kAir);
      put(d + 8, y, tile::kAir);
    }
    put(d, floor_row, tile::kGate);
    put(d - 6, floor_row - 3, tile::kTorch);
    put(d + 6, floor_row - 3, tile::kTorch);
  }
  // Starts one region early because a feature can run past the end of its own region. The last
  // region is that of the column just past the chunk, as the cleared margin begins before a
  // feature's start.
  const auto first = static_cast<std::int32_t>(floor_div(c, kChunksPerRegion) - 1);
  const auto last = static_cast<std::int32_t>(floor_div(x0 + kChunkWidth, kRegionWidth));
  for (std::int32_t r = first; r <= last; ++r) {
    const std::shared_ptr<const Feature> f = feature_of_region(w, r);
    if (f->kind == kNoFeature) continue;
    const std::int64_t s = f->start;
    if (s - 6 > x0 + kChunkWidth - 1 || s + f->width + 5 < x0) continue;
    // Clears trees and stalks from above the levelled ground, including the four sloping columns
    // on either side, before the feature is built.
    for (std::int64_t x = std::max(s - 4, x0); x <= std::min<std::int64_t>(s + f->width + 3, x0 + kChunkWidth - 1); ++x) {
      const std::int64_t n = columns[static_cast<std::size_t>(x - x0)].n;
      for (std::int64_t y = std::max(0, f->ground_row - 16); y < n; ++y) put(x, y, tile::kAir);
    }
    build_feature(chunk, c, *f);
  }
  // Comes after all generated tiles, which may have removed a stalk's footing, and before the
  // edits, so it leaves tiles set through set_block alone.
  prune_thornstalks(chunk);
  for (const auto entry : w.edits_map.iter()) {
    // The key holds x in its upper 32 bits and y in the lower. The signed shift keeps a negative x
    // negative.
    const auto x = static_cast<std::int32_t>(entry.key >> 32);
    const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.key));
    if (floor_div(x, kChunkWidth) == c) put(x, y, static_cast<std::uint8_t>(entry.value));
  }
  return chunk;
}

// Flat across a feature, then blended into the natural height over four columns on each side. With
// ground at row 60 and natural height 70, two columns out gives 70 * 0.4 + 60 * 0.6 = 64.
std::int64_t generated_surface(const Overworld& world, std::int64_t x) {
  const std::shared_ptr<const Feature> f = feature_near(world, x);
  if (!f) return natural_height(world.seed, x);
  const std::int64_t end = static_cast<std::int64_t>(f->start) + f->width - 1;
  if (x >= f->start && x <= end) return f->ground_row;
  const std::int64_t edge = x < f->start ? f->start : end;
  const double part = static_cast<double>(std::abs(x - edge)) / 5;
  return round_half_up(static_cast<double>(natural_height(world.seed, x)) * part + f->ground_row * (1 - part));
}

bool generated_tree(const Overworld& world, std::int64_t x) {
  if (std::abs(x) <= 2) return false;
  if (!(unit_hash(world.seed, 15, x) < tree_threshold(climate_value(world.seed, x)))) return false;
  // Tests only the hashes of the two columns to the left, not whether they really bear trees, so
  // the rule needs no recursion. If columns 10, 12 and 14 pass the hash, only 10 can have a tree.
  for (const std::int64_t before : {x - 1, x - 2}) {
    if (unit_hash(world.seed, 15, before) < tree_threshold(climate_value(world.seed, before))) return false;
  }
  if (feature_near(world, x)) return false;
  const std::int64_t s = generator_surface(world, x);
  // The ground may differ by at most one row on either side.
  return std::abs(generator_surface(world, x - 1) - s) < 2 && std::abs(generator_surface(world, x + 1) - s) < 2;
}

std::int64_t generator_surface(const Overworld& world, std::int64_t x) {
  if (const ColumnFacts* known = cached_facts(world, x)) return known->surface;
  return generated_surface(world, x);
}

// Floor division keeps the result within the chunk for negative x too: -1 maps to the last column.
std::int32_t local_column(std::int64_t x) { return static_cast<std::int32_t>(x - floor_div(x, kChunkWidth) * kChunkWidth); }

}  // namespace

// Never builds a chunk. The pointer leads into the cached chunk, so use it before anything can
// empty the cache.
const ColumnFacts* cached_facts(const Overworld& world, std::int64_t x) {
  const auto it = world.chunks_.find(static_cast<std::int32_t>(floor_div(x, kChunkWidth)));
  if (it == world.chunks_.end()) return nullptr;
  return &it->second->columns[static_cast<std::size_t>(local_column(x))];
}

Overworld::Overworld(std::int64_t world_seed) : seed(world_seed) {}

std::uint8_t top_tile(double v) {
  const std::uint8_t c = climate_class(v);
  return c == kForest ? tile::kGrass : c == kAsh ? tile::kSand : tile::kSnow;
}

std::int32_t dirt_depth(std::int64_t seed, std::int64_t x) {
  return 3 + dori::java::to_int(3 * value_noise(seed, 5, 9, static_cast<double>(x)));
}

std::shared_ptr<const Feature> feature_of_region(const Overworld& world, std::int32_t r) {
  if (const auto it = world.features_.find(r); it != world.features_.end()) return it->second;
  auto feature = std::make_shared<const Feature>(plan_feature(world.seed, r));
  // Emptied before the insert so the new plan stays. Plans without a feature are cached too, which
  // saves planning them again.
  if (world.features_.size() >= Overworld::kMaxFeatures) world.features_.clear();
  world.features_.emplace(r, feature);
  return feature;
}

std::shared_ptr<const Feature> feature_near(const Overworld& world, std::int64_t x) {
  const std::int64_t region = floor_div(x, kRegionWidth);
  // The previous region is checked because its feature may reach into this one. The next is not
  // needed: a feature starts at least 40 columns into its region, and its margin is only 4.
  for (const std::int64_t r : {region - 1, region}) {
    std::shared_ptr<const Feature> f = feature_of_region(world, static_cast<std::int32_t>(r));
    if (f->kind != kNoFeature && f->start - 4 <= x && x <= static_cast<std::int64_t>(f->start) + f->width + 3) return f;
  }
  return nullptr;
}

std::int64_t surface_height(const Overworld& world, std::int64_t x) { return column_facts(world, x).surface; }

bool has_tree(const Overworld& world, std::int64_t x) { return column_facts(world, x).tree; }

// Builds the chunk if needed and returns a copy, which outlives any clearing of the cache.
ColumnFacts column_facts(const Overworld& world, std::int64_t x) {
  return generate_chunk(world, static_cast<std::int32_t>(floor_div(x, kChunkWidth)))
      ->columns[static_cast<std::size_t>(local_column(x))];
}

std::shared_ptr<const Chunk> generate_chunk(const Overworld& world, std::int32_t c) {
  if (const auto it = world.chunks_.find(c); it != world.chunks_.end()) return it->second;
  auto chunk = std::make_shared<Chunk>(build_chunk(world, c));
  // Clearing drops only the cache's own references; a caller that still holds a chunk keeps it
  // alive.
  if (world.chunks_.size() >= Overworld::kMaxChunks) world.chunks_.clear();
  world.chunks_.emplace(c, chunk);
  return chunk;
}

void prune_thornstalks(Chunk& chunk) {
  for (std::int32_t cx = 0; cx < kChunkWidth; ++cx) {
    // Works upward so that one pass removes a whole stalk: once the lowest piece turns to air, the
    // piece above finds no support and goes too.
    for (std::int32_t y = kWorldHeight - 2; y >= 0; --y) {
      if (chunk.at(cx, y) != tile::kThornstalk) continue;
      const std::uint8_t below = chunk.at(cx, y + 1);
      if (below != tile::kThornstalk && !solid(below)) chunk.at(cx, y) = tile::kAir;
    }
  }
}

std::uint32_t Overworld::block_at(std::int32_t x, std::int32_t y) const {
  if (y < 0) return tile::kAir;
  if (y >= kWorldHeight) return tile::kBedrock;
  const auto c = static_cast<std::int32_t>(floor_div(x, kChunkWidth));
  const std::int32_t cx = x - c * kChunkWidth;
  if (const auto it = chunks_.find(c); it != chunks_.end()) return it->second->at(cx, y);
  return generate_chunk(*this, c)->at(cx, y);
}

void Overworld::set_block(std::int32_t x, std::int32_t y, std::uint32_t id) {
  if (y < 0 || y >= kWorldHeight || id >= items::kIds) return;
  const auto c = static_cast<std::int32_t>(floor_div(x, kChunkWidth));
  // The chunk must exist before the slot is taken, or the slot would hold a null pointer. The
  // returned reference is released at once, so it does not count in the check below.
  generate_chunk(*this, c);
  std::shared_ptr<Chunk>& slot = chunks_[c];
  // Copies a chunk that someone else still holds, so their view does not change under them.
  if (slot.use_count() > 1) slot = std::make_shared<Chunk>(*slot);
  slot->at(x - c * kChunkWidth, y) = static_cast<std::uint8_t>(id);
  // Recorded as well as applied, so the change returns when the chunk is rebuilt.
  edits_map.put(jmap::cell_key(x, y), static_cast<std::int32_t>(id));
}

void Overworld::drop_caches() const {
  chunks_.clear();
  features_.clear();
}

// Enough to make newly cleared ores appear, since feature plans do not depend on the cleared
// flags.
void Overworld::drop_chunks() const { chunks_.clear(); }

// Does nothing below 40 chunks, then keeps those within 8 of the centre, 17 at most. Widening to
// 64 bits keeps the subtraction from overflowing.
void Overworld::trim_chunks(std::int32_t centre) const {
  if (chunks_.size() < 40) return;
  std::erase_if(chunks_, [centre](const auto& entry) {
    return std::abs(static_cast<std::int64_t>(entry.first) - centre) > 8;
  });
}

std::uint32_t Overworld::wall_at(std::int32_t x, std::int32_t y) const {
  const ColumnFacts column = column_facts(*this, x);
  const std::int64_t n = column.surface;
  if (y <= n) {
    // Above ground, only the six rows over the surface can have a wall, and only inside village
    // houses. A house at 103 of width 8 gives planks for columns 104 to 109, leaving out its two
    // outer columns.
    if (y < n - 6 || y >= n) return 0;
    const std::shared_ptr<const Feature> f = feature_near(*this, x);
    if (!f || f->kind != kVillage) return 0;
    for (const auto& [start, width] : f->houses) {
      if (start < x && x < start + width - 1) return tile::kPlanks;
    }
    return 0;
  }
  const std::int64_t d = y - n;
  if (d > 38) return tile::kShale;
  if (d > column.dirt) return tile::kStone;
  const double v = column.climate;
  return v >= 0.42 && v < 0.6 ? tile::kSandstone : tile::kDirt;
}

// Picks a decoration number, or -1 for none, from a hash of the cell, so nothing has to be stored
// and the same surroundings give the same answer. Neighbours are read through block_at, so edits
// can add or remove decorations.
std::int32_t Overworld::decor_at(std::int32_t x, std::int32_t y) const {
  if (block_at(x, y) != tile::kAir) return -1;
  const ColumnFacts column = column_facts(*this, x);
  const std::int64_t n = column.surface;
  const double h = unit_hash(seed, 101, wrap_mul_add(7919, x, static_cast<std::int64_t>(31) * y));
  const std::uint32_t below = block_at(x, y + 1);
  const std::uint32_t above = block_at(x, y - 1);
  if (y + 1 == n) {
    const double v = column.climate;
    // Needs the original top tile, so replacing it clears the decoration above.
    if (below == top_tile(v) && !column.tree) {
      switch (climate_class(v)) {
        case kForest: return h < 0.3 ? 0 : h < 0.38 ? 1 : -1;
        case kAsh: return h < 0.1 ? 2 : h < 0.13 ? 3 : -1;
        default: return h < 0.15 ? 4 : h < 0.19 ? 5 : -1;
      }
    }
  }
  const std::int64_t d = y - n;
  if (d <= 2) return -1;
  // Deeper kinds are tried first against the same hash. At depth 45 a hash of 0.02 gives 8, while
  // 0.04 fails the limits of 8, 11 and 7 and ends at 6.
  if (solid(below)) {
    if (d > 55 && h < 0.04) return 12;
    if (d > 40 && h < 0.035) return 8;
    if (d > 30 && h < 0.012) return 11;
    if (d > 22 && h < 0.03) return 7;
    if (h < 0.045) return 6;
  }
  // What remains hangs from a solid tile above; 13 also needs a solid tile to its left.
  if (!solid(above)) return -1;
  if (d <= 13 && h < 0.1) return 10;
  if (h < 0.06) return 9;
  if (h < 0.075 && solid(block_at(x - 1, y))) return 13;
  return -1;
}

}  // namespace dori_world::world
