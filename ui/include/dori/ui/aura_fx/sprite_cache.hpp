#pragma once
// The effect renderer's small pictures, kept per thread because the same
// few are drawn hundreds of times a frame: glow textures, light streaks and
// mirrored glyphs made in code, and the atlas cells (atlas_cells.hpp).
// Colours key a picture by their high four bits per channel only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "dori/canvas/image/pixels.hpp"

namespace dori_ui::aura_fx {

using Picture = std::shared_ptr<const dori_canvas::image::Image>;

// One per thread, made empty with its first lookup and released with the
// thread. A picture a caller holds outlives the emptying of its map.
struct SpriteCache {
  // 48 x 48; under the colour's high nibbles (red in bits 8-11, green 4-7,
  // blue 0-3). Emptied when it holds more than 600 at a lookup's start.
  std::unordered_map<std::uint32_t, Picture> glows;
  // 4 x 64; under colour AND 0xF0F0F0.
  std::unordered_map<std::uint32_t, Picture> streaks;
  // 10 x 14; under glyph number - 8 (high half) and colour AND 0xF0F0F0.
  std::unordered_map<std::uint64_t, Picture> glyphs;
  // Atlas cells; under the cell number (high half) and colour AND
  // 0xF0F0F0. Emptied when it holds more than 800 at a lookup's start, and
  // when a lookup names another atlas than the one its cells came from.
  std::unordered_map<std::uint64_t, Picture> cells;
  std::filesystem::path cells_atlas;
};

// Holds the calling thread's cache for one lookup. A second lookup on the
// same thread while one is under way is a programming error: it stops the
// program.
class CacheLookup {
 public:
  CacheLookup();
  ~CacheLookup();
  CacheLookup(const CacheLookup&) = delete;
  CacheLookup& operator=(const CacheLookup&) = delete;

  SpriteCache& cache() { return cache_; }

 private:
  SpriteCache& cache_;
};

// The picture under `key`, made by `make` and kept on a miss.
template <class Map, class Make>
Picture find_or_make(Map& map, typename Map::key_type key, Make&& make) {
  if (const auto it = map.find(key); it != map.end()) return it->second;
  Picture made = make();
  map.emplace(key, made);
  return made;
}

// The calling thread's cache, to look at (tests).
const SpriteCache& sprite_cache();

// A soft round glow whose opacity falls from the middle to nothing at the
// rim, in the colour's high nibbles times 17.
Picture glow_texture(std::uint32_t color);
// A strip of colour AND 0xF0F0F0, opaque in its first eight rows and
// fading towards its last.
Picture streak_strip(std::uint32_t color);
// Glyph numbers 8 and above: a character of "0123457ABCDEFHXZ" (index
// (glyph - 8) AND 15), mirrored, bold, in colour AND 0xF0F0F0.
Picture glyph_picture(std::int32_t glyph, std::uint32_t color);

}  // namespace dori_ui::aura_fx
