// Item icons: the painter of every id and the per-thread cache.

#include "dori/world/items/icons.hpp"

#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/world/boss_art.hpp"
#include "dori/world/mob_art.hpp"
#include "pictures.hpp"

namespace dori_world::items {

namespace {

using Random = java::SplittableRandom;

// The ground blocks with variants, one bit per id (all below 64).
constexpr std::uint64_t kVariantKinds = [] {
  std::uint64_t mask = 0;
  // The shifted one is 64 bits wide because ids such as 32 to 40 would not fit in a plain int
  // shift.
  for (const int id : {1, 2, 3, 7, 8, 9, 13, 16, 17, 18, 32, 33, 34, 36, 37, 38, 40}) mask |= std::uint64_t{1} << id;
  return mask;
}();

// The rock palette is held by reference, so it has to outlive the call to ore; the callers in
// paint pass named palettes.
struct Ore {
  const Palette& rock;
  int nuggets;
  std::uint32_t colour;
  std::uint32_t highlight;
};

// Lays down a full stone tile first and then stamps nuggets over it, so the draws made for the
// stone decide where the nuggets fall. Nuggets may overlap, and a later one covers an earlier one.
void ore(Pixels& p, Random& r, const Ore& o) {
  veined_stone(p, r, o.rock.mid, o.rock.light, o.rock.dark);
  const std::uint32_t s8 = scaled(o.colour, 0.8) | 0xFF000000U;
  const std::uint32_t s55 = scaled(o.colour, 0.55) | 0xFF000000U;
  for (int i = 0; i < o.nuggets; ++i) {
    // Corners run from 0 to 10 and the stamp offsets from 1 to 4, so a nugget stays within pixels
    // 1 to 14 and never touches the bevelled border.
    const int x = r.next_int_bounded(11);
    const int y = r.next_int_bounded(11);
    const auto set = [&](int dx, int dy, std::uint32_t c) { plot(p, x + dx, y + dy, c); };
    // These eight offsets form a dark ring with open corners around the 2 by 2 core that is
    // painted next.
    for (const auto& [dx, dy] : {std::pair{2, 1}, {3, 1}, {1, 2}, {4, 2}, {1, 3}, {4, 3}, {2, 4}, {3, 4}}) {
      set(dx, dy, s55);
    }
    set(2, 2, o.highlight);
    set(3, 2, o.colour);
    set(2, 3, o.colour);
    set(3, 3, s8);
    // Six nuggets in ten, on average, get a white glint. It takes the highlight's place, and the
    // highlight moves one pixel right over the plain colour.
    if (r.next_double() < 0.6) {
      set(2, 2, 0xFFFFFFFF);
      set(3, 2, o.highlight);
    }
  }
}

// Paints the picture of `id`; an id without one leaves the buffer empty.
void paint(Pixels& p, std::int32_t id, Random& r) {
  namespace pic = pictures;
  // Ids in the gaps, such as 53 to 63 or 85 to 95, reach the default and paint nothing. Painters
  // that take `r` consume it in a fixed order, so adding or moving a draw changes the picture for
  // the same seed.
  switch (id) {
    case 1: return grass(p, r);
    case 2: return dirt(p, r);
    case 3: return veined_stone(p, r, kStoneColours.mid, kStoneColours.light, kStoneColours.dark);
    case 4: return pic::bark(p, r, true);
    case 5: return pic::leaves(p, r);
    case 6: return planks(p, r);
    case 7: return ore(p, r, {kStoneColours, 4, 0xFF17131A, 0xFF3A3540});
    case 8: return ore(p, r, {kStoneColours, 4, 0xFFC9A27E, 0xFFE6C9A8});
    case 9: return ore(p, r, {kStoneColours, 4, 0xFFD7262D, 0xFFFF7A80});
    case 10: return pic::workbench(p, r);
    case 11: return pic::torch(p);
    case 12: return pic::bedrock(p, r);
    case 13: return bricks(p, r, 0xFF6E6772, 0xFF5C5560, 0xFF2C272D);
    case 14: return pic::bark(p, r, false);
    case 15: return pic::key(p);
    case 16: return bricks(p, r, 0xFF7A7074, 0xFF625A5E, 0xFF3A1418);
    case 17: return pic::foundry_plate(p, r);
    case 18: return pic::spire_stone(p, r);
    case 19: return pic::platform(p, r);
    case 20: return pic::spikes(p);
    case 21: return pic::lava(p, r);
    case 22: return pic::sealed_door(p, r);
    case 23: return pic::lever(p, false);
    case 24: return pic::lever(p, true);
    case 25: return pic::rune_slab(p, r, false);
    case 26: return pic::rune_slab(p, r, true);
    case 27: return pic::chest(p, r, false);
    case 28: return pic::chest(p, r, true);
    case 29: return pic::crumbling_stone(p, r);
    case 30: return pic::gate(p, r);
    case 31: return pic::trap(p, r);
    case 32: return pic::sand(p, r);
    case 33: return pic::sandstone(p, r);
    case 34: return pic::snow(p, r);
    case 35: return pic::ice(p, r);
    case 36: return ore(p, r, {kShaleColours, 5, 0xFF8E1B3A, 0xFFD0506F});
    case 37: return ore(p, r, {kShaleColours, 5, 0xFFFF6A2A, 0xFFFFC27A});
    case 38: return ore(p, r, {kShaleColours, 5, 0xFF8A5AE0, 0xFFEADCFF});
    case 39: return pic::anvil(p);
    case 40: return veined_stone(p, r, kShaleColours.mid, kShaleColours.light, kShaleColours.dark);
    case 41: return pic::thornstalk(p);
    case 42: return pic::roof_tiles(p, r);
    case 43: return pic::cloth(p, r);
    case 44: return pic::brazier(p, false);
    case 45: return pic::brazier(p, true);
    case 46: return pic::crate(p, r);
    case 47: return pic::pressure_plate(p, r);
    // These four ids share one painter, yet their grain differs because the id is part of the
    // seed.
    case 48:
    case 49:
    case 50:
    case 51: return pic::tablet(p, r);
    case 52: return pic::water(p, r);
    case 64: return pic::stick(p);
    case 65: return blob(p, r, 0xFF201B22, 0xFF4A4450, 5);
    case 66: return ingot(p, palette("iron"));
    case 67: return gem(p, palette("ruby"));
    case 68: return blob(p, r, 0xCCB3232B, 0xEEFF6B6F, 4);
    case 69: return gem(p, palette("blood"));
    case 70: return ingot(p, palette("ember"));
    case 71: return gem(p, kAetherite);
    case 72: return pic::sinew(p);
    case 73: return pic::arrow(p);
    case 74:
      // The gem has already outlined itself, so the two marks must land inside its body; rows 6
      // and 7 span columns 5 to 11.
      gem(p, palette("bone"));
      plot(p, 8, 6, 0xFF8A1218);
      plot(p, 8, 7, 0xFF8A1218);
      return;
    case 75:
      // With a radius of 5 around (8, 9), the pixels at the centre are filled whatever the ragged
      // edge does, so the glowing specks rest on solid body.
      blob(p, r, 0xFF5A3A30, 0xFF8A5A40, 5);
      plot(p, 7, 9, 0xFFFF6A2A);
      plot(p, 8, 9, 0xFFFFC27A);
      plot(p, 8, 8, 0xFFFF6A2A);
      return;
    case 76:
      blob(p, r, 0xFF2A1450, 0xFF6E3FD0, 5);
      plot(p, 7, 9, 0xFFB48CFF);
      plot(p, 8, 9, 0xFFEADCFF);
      plot(p, 9, 9, 0xFFB48CFF);
      return;
    case 77: return pic::map(p, r, 0xFFD7262D);
    case 78: return pic::map(p, r, 0xFFFF6A2A);
    case 79: return pic::map(p, r, 0xFF8A5AE0);
    case 80: return pic::potion(p, 0xFFD7262D);
    case 81: return pic::potion(p, 0xFF4AC8E0);
    case 82: return pic::potion(p, 0xFFFF8A2E);
    case 83: return pic::heart(p);
    case 84: return pic::feather(p);
    case 96: return pickaxe(p, palette("wood"));
    case 97: return pickaxe(p, palette("stone"));
    case 98: return pickaxe(p, palette("iron"));
    case 99: return pickaxe(p, palette("ruby"));
    case 100: return pickaxe(p, palette("blood"));
    case 101: return pickaxe(p, palette("ember"));
    case 104: return sword(p, palette("wood"), false);
    case 105: return sword(p, palette("stone"), false);
    case 106: return sword(p, palette("iron"), false);
    case 107: return sword(p, palette("ruby"), false);
    case 108: return sword(p, palette("blood"), true);
    case 109: return sword(p, palette("ember"), true);
    case 110: return sword(p, kAetherite, true);
    case 111: return sword(p, palette("bone"), true);
    case 112: return pic::maul(p);
    case 113: return sword(p, palette("void"), true);
    case 116: return bow(p, palette("wood"));
    case 117: return bow(p, palette("bone"));
    case 118: return bow(p, palette("ember"));
    case 119: return bow(p, palette("void"));
    case 120: return armour(p, palette("iron"));
    case 121: return armour(p, palette("ruby"));
    case 122: return armour(p, palette("blood"));
    case 123: return armour(p, palette("ember"));
    case 124: return armour(p, kAetherite);
    default: return;
  }
}

using Cache = std::unordered_map<std::int32_t, Icon>;

// Each thread fills its own map, so lookups need no lock, at the price of painting an icon once
// per thread that asks for it.
Cache& cache() {
  thread_local Cache icons;
  return icons;
}

// The key alone decides a hit, while id and variant are read just on a miss. Callers must
// therefore give every id and variant pair its own key.
Icon cached(std::int32_t key, std::int32_t id, std::uint32_t variant) {
  Cache& icons = cache();
  if (const auto hit = icons.find(key); hit != icons.end()) return hit->second;
  // An id without a picture is cached too, as a fully transparent image, so asking again does not
  // repaint it.
  const Pixels p = paint_icon(id, variant);
  Icon made = std::make_shared<const dori_canvas::image::Image>(dori_canvas::image::Image::from_pixels(
      kIconSide, kIconSide, std::vector<std::uint32_t>(p.begin(), p.end())));
  icons.emplace(key, made);
  return made;
}

}  // namespace

// The seed depends on nothing but id and variant, so a picture comes out the same on every thread
// and after the caches are cleared. Id 2 with variant 1 gives 15838 + 104729 + 1000 = 121567. The
// sums are unsigned so that negative ids and large variants wrap instead of overflowing.
Pixels paint_icon(std::int32_t id, std::uint32_t variant) {
  const std::uint64_t seed =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(id)) * 7919U + std::uint64_t{variant * 104729U} + 1000U;
  Random random(static_cast<std::int64_t>(seed));
  // The buffer must start at zero: outline treats alpha 0 as empty, and pixels that no painter
  // touches stay transparent.
  Pixels p{};
  paint(p, id, random);
  return p;
}

// The range test comes before the shift because shifting by a negative count or by 64 and more is
// undefined.
bool has_variants(std::int32_t id) { return id >= 0 && id < 64 && ((kVariantKinds >> id) & 1) != 0; }

// Hashes a tile position to 0, 1 or 2, so the same position keeps its look without storing
// anything. The casts let negative coordinates wrap. Position (0, 0) gives 0, and (1, 0) gives
// 73856093 % 3 = 2.
std::uint32_t variant_at(std::int32_t x, std::int32_t y) {
  const std::uint32_t h = (static_cast<std::uint32_t>(x) * 73856093U) ^ (static_cast<std::uint32_t>(y) * 19349663U);
  return (h & 0x7FFFFFFFU) % 3;
}

Icon icon(std::int32_t id) { return cached(id, id, 0); }

Icon tile_icon(std::int32_t id, std::int32_t x, std::int32_t y) {
  if (!has_variants(id)) return icon(id);
  const std::uint32_t v = variant_at(x, y);
  // Variant 0 shares its entry with the plain icon. The others are offset by 1000 per variant, so
  // id 3 with variant 2 uses key 2003. Ids with variants end at 40 and painted ids at 124, which
  // keeps the keys 1001 to 2040 clear of them.
  return v == 0 ? icon(id) : cached(id + 1000 * static_cast<std::int32_t>(v), id, v);
}

// The item icons dropped here are those of the calling thread; other threads keep theirs until
// they call this themselves.
void clear_caches() {
  cache().clear();
  mob_art::clear_cache();
  boss_art::clear_cache();
}

}  // namespace dori_world::items
