#pragma once
// The kit the icon painters share: a 16 x 16 buffer of 0xAARRGGBB pixels
// (alpha 0 is empty), colour grain drawn from the icon's own generator,
// edge passes, a line and a lump, material palettes, five block textures
// and six item shapes. The random operations draw in the order written
// here, so one seed always gives one picture.

#include <array>
#include <cstdint>
#include <string_view>

#include "dori/world/java.hpp"

namespace dori_world::items {

inline constexpr int kIconSide = 16;
// Row-major from the top-left: index x + 16 * y.
using Pixels = std::array<std::uint32_t, kIconSide * kIconSide>;

inline constexpr std::uint32_t kOutline = 0xFF120D0E;

struct Palette {
  std::uint32_t light;
  std::uint32_t mid;
  std::uint32_t dark;
};

// The stone and shale colours of veined stone and its ores.
inline constexpr Palette kStoneColours{0xFF68616E, 0xFF57515C, 0xFF433E48};
inline constexpr Palette kShaleColours{0xFF433E4A, 0xFF34303A, 0xFF25222A};
inline constexpr Palette kAetherite{0xFFEADCFF, 0xFFA57BFF, 0xFF5B3BA8};

// An opaque colour of three channels.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000U | r << 16 | g << 8 | b;
}
// R, G and B times f, each truncated and clamped to 0..255; alpha kept.
std::uint32_t scaled(std::uint32_t colour, double f);
// Round half up: the floor, plus 1 when the fraction is at least 0.5.
int round_half_up(double v);

// One draw u: the colour scaled by 1 + (2u - 1) * k, made opaque.
std::uint32_t jitter(std::uint32_t colour, double k, java::SplittableRandom& random);

// Sets (x, y) when it lies in the square.
void plot(Pixels& p, int x, int y, std::uint32_t colour);
// Every pixel of columns x0..x1 and rows y0..y1 (both ends included).
void fill(Pixels& p, int x0, int x1, int y0, int y1, std::uint32_t colour);
// The same, each pixel jittered by k, row by row.
void fill_jittered(Pixels& p, int x0, int x1, int y0, int y1, std::uint32_t colour, double k,
                   java::SplittableRandom& random);

// Scales the border: the top row by a, the left column by (a + 1) / 2,
// the bottom row by b, the right column by (b + 1) / 2; empty pixels stay.
void bevel(Pixels& p, double a, double b);
// Every empty pixel beside a pixel of alpha above 0x80 (judged before the
// pass) becomes kOutline.
void outline(Pixels& p);
// A straight line from (x0, y0) to (x1, y1), x1 >= x0; points outside the
// square are skipped.
void line(Pixels& p, int x0, int y0, int x1, int y1, std::uint32_t colour);
// A round lump of radius r with a highlight to the upper left, outlined.
void blob(Pixels& p, java::SplittableRandom& random, std::uint32_t body, std::uint32_t highlight, double r);

// The palette of a material word; an unknown word gives white and greys.
Palette palette(std::string_view word);

void dirt(Pixels& p, java::SplittableRandom& random);
void grass(Pixels& p, java::SplittableRandom& random);
// Base stone with four lighter patches rimmed light above and dark below,
// and two cracks; bevelled.
void veined_stone(Pixels& p, java::SplittableRandom& random, std::uint32_t base, std::uint32_t light,
                  std::uint32_t dark);
void planks(Pixels& p, java::SplittableRandom& random);
void bricks(Pixels& p, java::SplittableRandom& random, std::uint32_t top, std::uint32_t face, std::uint32_t mortar);

void ingot(Pixels& p, const Palette& c);
void gem(Pixels& p, const Palette& c);
void pickaxe(Pixels& p, const Palette& c);
void sword(Pixels& p, const Palette& c, bool fancy);
void bow(Pixels& p, const Palette& c);
void armour(Pixels& p, const Palette& c);

}  // namespace dori_world::items
