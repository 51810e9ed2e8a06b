#pragma once
// The world game's creatures, painted in code pixel by pixel on first use:
// slimes, bats, the crawler, wisps, the fire bird, the walkers, the trader,
// villagers and bandits. A picture is named by its kind, its frame (the
// pose, and a villager's outfit) and whether it is the white hurt flash,
// and is kept in a cache of the asking thread for the thread's life. The
// painting primitives are shared with the boss pictures.

#include <array>
#include <cstdint>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dori/canvas/image/pixels.hpp"

namespace dori_world::mob_art {

using Picture = std::shared_ptr<const dori_canvas::image::Image>;

// width x height 0xAARRGGBB pixels, row-major from the top-left; 0 is empty
// and every painted pixel is opaque. Writes outside the buffer are skipped.
struct Buffer {
  Buffer(int width, int height);

  int width;
  int height;
  std::vector<std::uint32_t> pixels;

  std::uint32_t get(int x, int y) const;
  void set(int x, int y, std::uint32_t colour);
  // Columns x0..x1 of rows y0..y1, both ends included.
  void fill(int x0, int x1, int y0, int y1, std::uint32_t colour);
  // Rows y0..y1 of column x.
  void column(int x, int y0, int y1, std::uint32_t colour) { fill(x, x, y0, y1, colour); }
  // Each (x, y) of the list.
  void points(std::initializer_list<std::pair<int, int>> at, std::uint32_t colour);
  // Every painted pixel becomes white: the hurt flash.
  void whiten();
};

// Four colours, darkest first.
using Ramp = std::array<std::uint32_t, 4>;

// The ordered-dither threshold of (x, y): the 4 x 4 Bayer matrix.
int dither(int x, int y);
// An ellipse dithered into the ramp, lit from the upper left; a light
// strength below 1 flattens the shading.
void shaded_ellipse(Buffer& b, const Ramp& ramp, double cx, double cy, double rx, double ry, double light);
// Every empty pixel beside a painted one (left, right, above, below; judged
// before the pass) takes the colour; painted pixels never change.
void outline(Buffer& b, std::uint32_t colour);
// A 2 x 2 eye: white on the top row, dark under it.
void eye(Buffer& b, int x, int y);
// A straight line from (x0, y0) to (x1, y1), both ends included.
void line(Buffer& b, int x0, int y0, int x1, int y1, std::uint32_t colour);

// The picture of `kind` on `frame`, painted afresh (outline included).
// Kinds outside 0..14 look like the trader, kind 11.
Buffer paint(std::int32_t kind, std::int32_t frame);
// "kind:frame:flash", as the cache names the picture.
std::string key(std::int32_t kind, std::int32_t frame, bool flash);
// The shared picture of the key, painted and cached on a miss; the flash
// picture is the white silhouette of the normal one.
Picture sprite(std::int32_t kind, std::int32_t frame, bool flash);

// Shared by the boss pictures: the image of a finished buffer.
Picture to_picture(const Buffer& b);
// Empties the calling thread's cache.
void clear_cache();

}  // namespace dori_world::mob_art
