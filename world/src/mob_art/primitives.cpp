// The creature painters' primitives: the buffer, the dithered ellipse, the
// outline, the eye and the line. Compiled without contraction of a * b + c,
// so every machine shades the same pixels.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dori/world/mob_art.hpp"

namespace dori_world::mob_art {

namespace {

// Thresholds for ordered dithering: 0 to 15, each present once, so a shade that is n sixteenths of
// the way to the next one turns up in about n cells of every 4 x 4 block.
constexpr int kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

}  // namespace

Buffer::Buffer(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

// Outside the buffer reads as 0, the value of an empty pixel, so outline can look past the edges
// without tests of its own.
std::uint32_t Buffer::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return pixels[static_cast<std::size_t>(x + width * y)];
}

void Buffer::set(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  pixels[static_cast<std::size_t>(x + width * y)] = colour;
}

void Buffer::fill(int x0, int x1, int y0, int y1, std::uint32_t colour) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) set(x, y, colour);
  }
}

void Buffer::points(std::initializer_list<std::pair<int, int>> at, std::uint32_t colour) {
  for (const auto& [x, y] : at) set(x, y, colour);
}

void Buffer::whiten() {
  for (std::uint32_t& px : pixels) {
    if (px != 0) px = 0xFFFFFFFFU;
  }
}

int dither(int x, int y) { return kBayer[4 * (y & 3) + (x & 3)]; }

void shaded_ellipse(Buffer& b, const Ramp& ramp, double cx, double cy, double rx, double ry, double light) {
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const double u = (x + 0.5 - cx) / rx;
      const double v = (y + 0.5 - cy) / ry;
      const double d = u * u + v * v;
      // Also keeps the square root below from a negative argument.
      if (d > 1) continue;
      // Light comes from the upper left. The cap of 3.999 keeps i at 3 or less. At the centre with
      // light 1, s = 0.9 * 3.2 = 2.88, so i is 2 and f is 14.08: ramp[3] is used except where the
      // threshold is 15.
      const double s = std::clamp(((std::sqrt(1 - d) * 0.55 - 0.55 * u - 0.65 * v) * light + 0.35) * 3.2, 0.0, 3.999);
      int i = static_cast<int>(s);
      const double f = (s - i) * 16;
      if (f > dither(x, y)) ++i;
      b.set(x, y, ramp[static_cast<std::size_t>(std::min(i, 3))]);
    }
  }
}

void outline(Buffer& b, std::uint32_t colour) {
  // Neighbours are read from a copy; otherwise freshly outlined pixels would count as body and the
  // outline would spread right and down.
  const Buffer before = b;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (before.get(x, y) != 0) continue;
      if (before.get(x - 1, y) != 0 || before.get(x + 1, y) != 0 || before.get(x, y - 1) != 0 ||
          before.get(x, y + 1) != 0) {
        b.set(x, y, colour);
      }
    }
  }
}

void eye(Buffer& b, int x, int y) {
  b.set(x, y, 0xFFF4EFEEU);
  b.set(x + 1, y, 0xFFF4EFEEU);
  b.set(x, y + 1, 0xFF1A0608U);
  b.set(x + 1, y + 1, 0xFF1A0608U);
}

void line(Buffer& b, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  // A line of one point has n = 0 and must not divide by it. From (0, 0) to (4, 2) the y values
  // are 0, 0, 1, 1, 2.
  const int d = n == 0 ? 1 : n;
  for (int i = 0; i <= n; ++i) b.set(x0 + (i * (x1 - x0)) / d, y0 + (i * (y1 - y0)) / d, colour);
}

}  // namespace dori_world::mob_art
