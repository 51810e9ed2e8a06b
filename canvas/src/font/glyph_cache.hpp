#pragma once
// Glyph coverage masks cached per thread, for text drawn with a plain
// translate-and-uniform-scale transform.

#include <cairo.h>

#include <cstddef>
#include <span>

#include "dori/canvas/font/font.hpp"

namespace dori_canvas::font::detail {

class Face;

// Positions are quantised to 1/kPhases of a pixel on each axis.
inline constexpr int kPhases = 256;  // see glyph_cache.cpp
// Device sizes above this go through outlines.
inline constexpr double kLargestCachedSize = 128.0;
// Mask bytes kept per thread before the least recently used go.
inline constexpr std::size_t kCacheBytes = std::size_t{4} << 20;

// Draws the glyphs (at (x + glyph x, y) in user space) as one mask with
// the current source and operator of `cr`, when its transform, antialias
// mode, operator and target allow; false (having drawn nothing) when the
// caller must fill outlines instead.
bool draw_cached_glyphs(cairo_t* cr, Face& face, double size, std::span<const PlacedGlyph> glyphs, double x,
                        double y);

// Cached masks of the calling thread and their bytes.
struct GlyphCacheStats {
  std::size_t entries = 0;
  std::size_t bytes = 0;
};
GlyphCacheStats glyph_cache_stats();

}  // namespace dori_canvas::font::detail
