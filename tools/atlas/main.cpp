// Draws the particle sprite atlas of the resource folder, aura/atlas.png: a
// 2048 x 2048 picture whose alpha shapes the sprites, white wherever it is
// not transparent.
//   dori_atlas <file.png>
// Mask cell n is the 256-pixel square at column n mod 8, row n div 8, drawn
// 4 pixels in from its edges, so that a box filter that reduces the whole
// picture to 512 x 512 (and shifts it by 2 pixels) keeps every shape in its
// own 64-pixel cell. Cells this file draws no shape into stay transparent.
// The pixels depend only on this file: shapes are made of arithmetic and
// square roots, no other mathematical function and no random numbers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>

#include "../common/incbin.hpp"
#include "dori/canvas/codec/codec.hpp"

namespace {

constexpr int kSize = 2048;
constexpr int kCell = kSize / 8;
constexpr int kMargin = 4;
constexpr int kDrawn = kCell - 2 * kMargin;
constexpr int kSamples = 4;  // per pixel and axis

// Alpha from 0 to 1 at a point of the drawn square, -1 ... 1 on both axes,
// y downward.
using Shape = std::function<double(double, double)>;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// 1 at 0 falling smoothly to 0 at 1 and beyond.
double falloff(double x) {
  const double t = clamp01(1.0 - x);
  return t * t * (3.0 - 2.0 * t);
}

// 1 inside a boundary at `edge`, 0 past it, soft over `soft`.
double inside(double distance, double edge, double soft) { return falloff(clamp01((distance - edge + soft) / soft)); }

double radius(double x, double y) { return std::sqrt(x * x + y * y); }

// A soft round glow.
double glow(double x, double y) {
  const double t = falloff(radius(x, y));
  return t * t;
}

// A feather: a long vane narrowing to its tip, with a quill down its middle.
double feather(double x, double y) {
  const double along = (x + y) * 0.70710678;  // up the diagonal from bottom left
  const double across = (x - y) * 0.70710678;
  if (along <= -0.95 || along >= 0.95) return 0.0;
  const double s = along / 0.95;
  const double half_width = 0.34 * std::sqrt(1.0 - s * s) * (1.0 - 0.3 * s);
  const double vane = inside(std::fabs(across), half_width, 0.06);
  const double shade = 0.7 + 0.3 * falloff(std::fabs(across) / std::max(half_width, 1e-9));
  const double quill = inside(std::fabs(across), 0.025, 0.02) * inside(std::fabs(s), 0.97, 0.05);
  return std::max(vane * shade, quill);
}

// A flame: a round base tapering up to a point, brightest in its heart.
double flame(double x, double y) {
  constexpr double kBaseY = 0.38;
  constexpr double kBaseRadius = 0.52;
  constexpr double kTipY = -0.95;
  double half_width = 0.0;
  if (y >= kBaseY) {
    const double dy = y - kBaseY;
    half_width = dy < kBaseRadius ? std::sqrt(kBaseRadius * kBaseRadius - dy * dy) : 0.0;
  } else if (y > kTipY) {
    const double rise = (y - kTipY) / (kBaseY - kTipY);
    half_width = kBaseRadius * rise * std::sqrt(rise);
  }
  const double body = inside(std::fabs(x), half_width, 0.07);
  const double heart = falloff(radius(x, (y - kBaseY) * 0.8) / 0.75);
  return body * (0.55 + 0.45 * heart);
}

// A four-pointed sparkle: a small bright core and two thin crossed rays.
double sparkle(double x, double y) {
  const double core = falloff(radius(x, y) / 0.42);
  const auto ray = [](double along, double across) {
    const double length = clamp01(1.0 - std::fabs(along));
    return length * length * falloff(std::fabs(across) / (0.02 + 0.1 * length));
  };
  return clamp01(core + ray(x, y) + ray(y, x));
}

// An ember: a bright disc in a faint halo.
double ember(double x, double y) {
  const double r = radius(x, y);
  const double halo = clamp01(1.0 - r);
  return std::max(inside(r, 0.36, 0.08), 0.55 * halo * halo * halo);
}

struct Cell {
  int number;
  Shape shape;
};

// The cells the wing particles and the glove and boot effects name.
const std::vector<Cell>& cells() {
  static const std::vector<Cell> list{
      {0, glow}, {24, feather}, {27, flame}, {28, sparkle}, {38, ember},
  };
  return list;
}

void draw(std::vector<std::uint32_t>& pixels, const Cell& cell) {
  const int left = (cell.number % 8) * kCell + kMargin;
  const int top = (cell.number / 8) * kCell + kMargin;
  for (int py = 0; py < kDrawn; ++py) {
    for (int px = 0; px < kDrawn; ++px) {
      double sum = 0.0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = ((px + (sx + 0.5) / kSamples) / kDrawn) * 2.0 - 1.0;
          const double y = ((py + (sy + 0.5) / kSamples) / kDrawn) * 2.0 - 1.0;
          sum += clamp01(cell.shape(x, y));
        }
      }
      const auto alpha = static_cast<std::uint32_t>(std::lround(sum / (kSamples * kSamples) * 255.0));
      if (alpha != 0) pixels[static_cast<std::size_t>(top + py) * kSize + static_cast<std::size_t>(left + px)] = alpha << 24 | 0xFFFFFF;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dori_atlas <file.png>\n";
    return 2;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSize) * kSize, 0);
  for (const Cell& cell : cells()) draw(pixels, cell);
  const auto png = dori_canvas::codec::encode_png(kSize, kSize, pixels);
  if (!png) {
    std::cerr << "dori_atlas: " << png.error().message << "\n";
    return 1;
  }
  if (!dori_tools::write_file(argv[1], std::string_view(reinterpret_cast<const char*>(png->data()), png->size()))) {
    std::cerr << "dori_atlas: couldn't write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
