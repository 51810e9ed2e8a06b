/*
 * Makes the small pictures the effect renderer draws over and over, and keeps them for each thread
 * separately, so no locks are needed. A lookup cuts the colour down to four bits a channel, so
 * near colours share a picture, and builds the pixels only when the key is new. A CacheLookup
 * guards the maps for the length of each lookup; entering a second one on the same thread
 * meanwhile ends the program.
 */
#include "dori/ui/aura_fx/sprite_cache.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/context.hpp"

namespace dori_ui::aura_fx {

namespace {

using dori_canvas::image::Image;

constexpr std::size_t kMostGlows = 600;
constexpr int kGlowSide = 48;
constexpr int kStreakWidth = 4;
constexpr int kStreakHeight = 64;
constexpr int kGlyphWidth = 10;
constexpr int kGlyphHeight = 14;
// Sixteen characters, matching the four-bit index that glyph_picture passes on.
constexpr std::string_view kGlyphs = "0123457ABCDEFHXZ";

struct ThreadCache {
  SpriteCache cache;
  bool busy = false;
};

ThreadCache& thread_cache() {
  thread_local ThreadCache cache;
  return cache;
}

[[noreturn]] void stop(const char* what) {
  std::fprintf(stderr, "effect renderer: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// The pixel count must be width times height. Pictures are shared, so one that a caller still
// holds outlives its removal from the cache.
Picture picture(int width, int height, std::vector<std::uint32_t> pixels) {
  return std::make_shared<const Image>(
      Image::from_pixels(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::move(pixels)));
}

Picture make_glow(std::uint32_t key) {
  // Each four-bit channel times 17 fills the whole byte: 15 becomes 255 and 8 becomes 136.
  const std::uint32_t rgb = ((key >> 8 & 15) * 17) << 16 | ((key >> 4 & 15) * 17) << 8 | (key & 15) * 17;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kGlowSide) * kGlowSide);
  for (int i = 0; i < kGlowSide; ++i) {
    for (int j = 0; j < kGlowSide; ++j) {
      // Taken at pixel centres, so the square runs from about -0.98 to 0.98 and the glow is
      // symmetric.
      const double u = (j + 0.5) / kGlowSide * 2 - 1;
      const double v = (i + 0.5) / kGlowSide * 2 - 1;
      const double r = std::hypot(u, v);
      std::uint32_t alpha = 0;
      if (r < 1) {
        // The square root brings the glow to nothing at the rim. The two bells add up to 1.2 at
        // the centre, hence the cap at 1 below.
        const double g = std::sqrt(1 - r) * (0.85 * std::exp(-9 * r * r) + 0.35 * std::exp(-2.5 * r * r));
        alpha = static_cast<std::uint32_t>(std::floor(std::min(g, 1.0) * 255 + 0.5));
      }
      pixels[static_cast<std::size_t>(i * kGlowSide + j)] = alpha << 24 | rgb;
    }
  }
  return picture(kGlowSide, kGlowSide, std::move(pixels));
}

Picture make_streak(std::uint32_t rgb) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kStreakWidth) * kStreakHeight);
  for (int i = 0; i < kStreakHeight; ++i) {
    const double v = 1 - (i + 0.5) / kStreakHeight;
    // v falls from the top row to the bottom. Rows 0 to 7 lie above 0.88 and are opaque; row 8, at
    // about 0.867, drops to alpha 137 and the rest fades out from there.
    const auto alpha = v > 0.88 ? 255u : static_cast<std::uint32_t>(std::floor(v * 0.62 * 255 + 0.5));
    std::fill_n(pixels.begin() + i * kStreakWidth, kStreakWidth, alpha << 24 | rgb);
  }
  return picture(kStreakWidth, kStreakHeight, std::move(pixels));
}

Picture make_glyph(std::int32_t index, std::uint32_t rgb) {
  using dori_canvas::context::Color;
  using dori_canvas::context::Context;
  Context ctx(kGlyphWidth, kGlyphHeight);
  auto* canvas = ctx.canvas();
  if (!canvas) stop("no surface for a glyph");
  canvas->translate(kGlyphWidth / 2.0, kGlyphHeight / 2.0);
  // The glyph is stored mirrored left to right.
  canvas->scale(-1, 1);
  ctx.state.fill = Color{static_cast<float>(rgb >> 16 & 255) / 255.0f, static_cast<float>(rgb >> 8 & 255) / 255.0f,
                         static_cast<float>(rgb & 255) / 255.0f, 1.0f};
  ctx.state.font = dori_canvas::font::Font{"Monospaced", 12, true};
  ctx.state.text_align = dori_canvas::context::TextAlign::Center;
  // Centred on the line half-way between the font's ascent and descent.
  const dori_canvas::font::Metrics m = dori_canvas::font::resolve_typeface(ctx.state.font).metrics();
  // The offset from the centre to the baseline: an ascent of 11 and a descent of 3 put it 4 below.
  Context::fill_text(*canvas, ctx.state, kGlyphs.substr(static_cast<std::size_t>(index), 1), 0,
                     (m.ascent - m.descent) / 2);
  std::vector<std::uint32_t> pixels = ctx.read_pixels();
  if (pixels.size() != static_cast<std::size_t>(kGlyphWidth) * kGlyphHeight) {
    assert(!"a glyph picture of 10 x 14 pixels");
    stop("a glyph picture of other than 140 pixels");
  }
  return picture(kGlyphWidth, kGlyphHeight, std::move(pixels));
}

}  // namespace

// The functions that make pictures run while this is held, so they must not ask for cached
// pictures themselves: growing a map during its own lookup could upset it.
CacheLookup::CacheLookup() : cache_(thread_cache().cache) {
  ThreadCache& mine = thread_cache();
  if (mine.busy) {
    assert(!"the sprite cache is not entered twice");
    stop("the sprite cache was entered during one of its own lookups");
  }
  mine.busy = true;
}

CacheLookup::~CacheLookup() { thread_cache().busy = false; }

const SpriteCache& sprite_cache() { return thread_cache().cache; }

Picture glow_texture(std::uint32_t color) {
  CacheLookup lookup;
  auto& glows = lookup.cache().glows;
  // Tested before the insertion, so the map can hold 601 glows; the next lookup then empties it
  // whole.
  if (glows.size() > kMostGlows) glows.clear();
  // The top four bits of each channel: 0xAB12CD gives 0xA1C, which make_glow widens to 0xAA11CC.
  const std::uint32_t key = (color >> 12 & 0xF00) | (color >> 8 & 0xF0) | (color >> 4 & 0xF);
  return find_or_make(glows, key, [&] { return make_glow(key); });
}

Picture streak_strip(std::uint32_t color) {
  CacheLookup lookup;
  // At most 4096 different colours remain, which bounds this map without a limit of its own.
  const std::uint32_t rgb = color & 0xF0F0F0;
  return find_or_make(lookup.cache().streaks, rgb, [&] { return make_streak(rgb); });
}

Picture glyph_picture(std::int32_t glyph, std::uint32_t color) {
  CacheLookup lookup;
  const std::uint32_t rgb = color & 0xF0F0F0;
  // Unsigned, so a small number wraps instead of overflowing. The key keeps the whole number while
  // the picture uses its low four bits: 8 and 24 both show "0" but have separate entries.
  const auto number = static_cast<std::uint32_t>(glyph) - 8u;
  const std::uint64_t key = std::uint64_t{number} << 32 | rgb;
  return find_or_make(lookup.cache().glyphs, key,
                      [&] { return make_glyph(static_cast<std::int32_t>(number & 15u), rgb); });
}

}  // namespace dori_ui::aura_fx
