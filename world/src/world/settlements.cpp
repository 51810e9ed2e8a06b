// Villages and camps: each chunk builds its own share of a settlement, and
// a village replays the same draws from its seed whichever chunk asks, so a
// house looks the same from every side.

#include <cstdint>

#include "dori/world/java.hpp"
#include "dori/world/world/overworld.hpp"

namespace dori_world::world {
namespace {

// Writes inside one chunk only; everything else is skipped.
class Builder {
 public:
  // Widening c before the multiplication keeps the left edge exact even where the product would
  // not fit in 32 bits.
  Builder(Chunk& chunk, std::int32_t c) : chunk_(chunk), x0_(static_cast<std::int64_t>(c) * kChunkWidth) {}
  // The range test runs on 64-bit world coordinates before the narrowing casts, so a far-off x
  // cannot wrap into a valid local column.
  void put(std::int64_t x, std::int64_t y, std::uint8_t t) {
    if (x >= x0_ && x < x0_ + kChunkWidth && y >= 0 && y < kWorldHeight) {
      chunk_.at(static_cast<std::int32_t>(x - x0_), static_cast<std::int32_t>(y)) = t;
    }
  }
  // Both ends are inclusive, and a range with from above to writes nothing; the village roof
  // relies on that at its tip.
  void row(std::int64_t from, std::int64_t to, std::int64_t y, std::uint8_t t) {
    for (std::int64_t x = from; x <= to; ++x) put(x, y, t);
  }
  void column(std::int64_t x, std::int64_t from, std::int64_t to, std::uint8_t t) {
    for (std::int64_t y = from; y <= to; ++y) put(x, y, t);
  }

 private:
  Chunk& chunk_;
  std::int64_t x0_;
};

void build_camp(Builder& b, const Feature& f) {
  const std::int64_t s = f.start;
  const std::int64_t n = f.ground_row;
  const std::int64_t c = s + f.width / 2;
  const std::int64_t e = s + f.width;
  // Rows count downwards, so n - 1 rests on the ground. Each end gets a gateway two columns thick
  // with a two-row opening under the logs.
  for (const std::int64_t x : {s, s + 1, e - 2, e - 1}) {
    b.column(x, n - 4, n - 3, tile::kLog);
    b.put(x, n - 5, tile::kSpikes);
    b.column(x, n - 2, n - 1, tile::kAir);
  }
  b.column(c - 2, n - 8, n - 1, tile::kLog);
  b.column(c + 2, n - 8, n - 1, tile::kLog);
  // Drawn after the lower posts, so these platforms replace the post logs on rows n - 8 and n - 4.
  b.row(c - 3, c + 3, n - 8, tile::kPlatform);
  b.row(c - 3, c + 3, n - 4, tile::kPlatform);
  b.row(c - 3, c + 3, n - 12, tile::kRoofTiles);
  b.row(c - 2, c + 2, n - 13, tile::kRoofTiles);
  b.column(c - 2, n - 11, n - 9, tile::kLog);
  b.column(c + 2, n - 11, n - 9, tile::kLog);
  for (const std::int64_t t : {s + 5, e - 10}) {
    b.row(t, t + 6, n - 1, tile::kCloth);
    b.row(t + 1, t + 5, n - 2, tile::kCloth);
    b.row(t + 2, t + 4, n - 3, tile::kCloth);
    b.put(t + 3, n - 4, tile::kCloth);
  }
  b.put(c - 6, n - 1, tile::kTorch);
  b.put(c + 5, n - 1, tile::kChest);
}

void build_village(Builder& b, const Feature& f) {
  if (f.houses.empty()) return;
  const std::int64_t n = f.ground_row;
  // A house must take its draws even when it lies wholly outside this chunk, or the door side and
  // chest of later houses would shift.
  java::Random random(f.java_seed);
  for (std::size_t i = 0; i < f.houses.size(); ++i) {
    const std::int64_t h = f.houses[i].first;
    const std::int64_t w = f.houses[i].second;
    const std::int64_t u = h + w;
    const bool door_left = random.next(1) != 0;
    const std::int64_t door = door_left ? 0 : w - 1;
    const std::int64_t window = door_left ? w - 1 : 0;
    for (std::int64_t v = 0; v < w; ++v) {
      const std::int64_t x = h + v;
      b.put(x, n, tile::kPlanks);
      if (v == door) {
        b.column(x, n - 5, n - 3, tile::kLog);
        b.column(x, n - 2, n - 1, tile::kAir);
      } else if (v == window) {
        b.column(x, n - 5, n - 4, tile::kLog);
        b.put(x, n - 3, tile::kAir);
        b.column(x, n - 2, n - 1, tile::kLog);
      } else {
        // Clearing the inside to air removes terrain that would otherwise fill the room.
        b.column(x, n - 5, n - 1, tile::kAir);
      }
      b.put(x, n - 6, tile::kPlanks);
    }
    // The roof overhangs each wall by one and loses two tiles per row: w = 6 gives 8, 6, 4, 2 and
    // then an empty row, w = 7 gives 9, 7, 5, 3, 1.
    for (std::int64_t j = 0; j <= (w + 2) / 2; ++j) b.row(h - 1 + j, u - j, n - 7 - j, tile::kRoofTiles);
    b.put(h + w / 2, n - 4, tile::kTorch);
    // The chosen house skips the chest draw, so chosen_house is part of what must agree between
    // chunks.
    if (static_cast<std::int64_t>(i) == f.chosen_house) {
      b.put(door_left ? h + 2 : h + 1, n - 1, tile::kAnvil);
      b.put(door_left ? u - 3 : u - 4, n - 1, tile::kWorkbench);
    } else if (random.next_double() < 0.5) {
      b.put(door_left ? u - 2 : h + 1, n - 1, tile::kChest);
    }
  }
  // A post stands one column past each eave except the last house's.
  for (std::size_t i = 0; i + 1 < f.houses.size(); ++i) {
    const std::int64_t post = static_cast<std::int64_t>(f.houses[i].first) + f.houses[i].second + 1;
    b.column(post, n - 3, n - 1, tile::kLog);
    b.put(post, n - 4, tile::kTorch);
  }
}

}  // namespace

void build_feature(Chunk& chunk, std::int32_t c, const Feature& feature) {
  Builder b(chunk, c);
  if (feature.kind == kCamp) build_camp(b, feature);
  if (feature.kind == kVillage) build_village(b, feature);
}

}  // namespace dori_world::world
