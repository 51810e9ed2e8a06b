// Draws the launcher's four built-in cape animations as 64 x 32 cape
// textures (the cape's faces in the top-left 22 x 17 pixels) and writes them
// as looping GIF files, with the licence they ship under:
//   dori_capes <folder>
// writes <folder>/cape_black_pattern.gif, cape_red_code.gif,
// cape_red_lightning.gif, cape_symbols.gif and LICENSE-capes.txt. The output
// depends only on this file.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "../common/incbin.hpp"
#include "dori/canvas/codec/gif_writer.hpp"

namespace {

namespace gif = dori_canvas::codec::gif;

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr int kCapeWidth = 22;
constexpr int kCapeHeight = 17;
constexpr std::uint8_t kClear = 0;  // index 0 is transparent everywhere

// A small fixed random sequence, so every build draws the same capes.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

struct Picture {
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(kWidth * kHeight, kClear);
  void set(int x, int y, std::uint8_t index) {
    if (x >= 0 && x < kCapeWidth && y >= 0 && y < kCapeHeight) indices[static_cast<std::size_t>(y * kWidth + x)] = index;
  }
  std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y * kWidth + x)]; }
  // Raises the pixel to `index` when that is brighter (palettes run dark to light).
  void lift(int x, int y, std::uint8_t index) {
    if (x >= 0 && x < kCapeWidth && y >= 0 && y < kCapeHeight && at(x, y) < index) set(x, y, index);
  }
};

gif::Frame frame_of(const Picture& picture, int delay_cs) {
  gif::Frame f;
  f.width = kWidth;
  f.height = kHeight;
  f.indices = picture.indices;
  f.delay_cs = delay_cs;
  f.disposal = 2;
  f.transparent = kClear;
  return f;
}

void fill(Picture& p, std::uint8_t index) {
  for (int y = 0; y < kCapeHeight; ++y)
    for (int x = 0; x < kCapeWidth; ++x) p.set(x, y, index);
}

// Digitized: a black weave of diamonds that slides sideways.
gif::Animation digitized() {
  gif::Animation a{kWidth, kHeight, {0x000000, 0x050505, 0x0d0d0d, 0x161616, 0x202020, 0x2b2b2b, 0x3a3a3a, 0x55585c}, {}};
  constexpr int kFrames = 8;
  for (int t = 0; t < kFrames; ++t) {
    Picture p;
    for (int y = 0; y < kCapeHeight; ++y) {
      for (int x = 0; x < kCapeWidth; ++x) {
        const int dx = std::abs(((x + t) % 8 + 8) % 8 - 4);
        const int dy = std::abs(y % 8 - 4);
        int shade = 1 + (dx + dy) % 5;
        // Threads crossing over and under each other.
        if ((x + y + t) % 8 == 0 || (x - y - t + 64) % 8 == 0) shade = (x / 4 + y / 4) % 2 == 0 ? 6 : 7;
        p.set(x, y, static_cast<std::uint8_t>(shade));
      }
    }
    a.frames.push_back(frame_of(p, 10));
  }
  return a;
}

// Codebreaker: columns of red code running down the cloth, head bright,
// trail fading.
gif::Animation codebreaker() {
  gif::Animation a{kWidth, kHeight, {0x000000, 0x120204, 0x3a0608, 0x620a0e, 0x8e1016, 0xc41a20, 0xff4a4a, 0xffd6d6}, {}};
  constexpr int kCycle = 24;  // one fall: the cape's height and the trail
  Random random(0xC0DEu);
  int offset[kCapeWidth];
  std::uint32_t glyphs[kCapeWidth];
  for (int x = 0; x < kCapeWidth; ++x) {
    offset[x] = random.below(kCycle);
    glyphs[x] = random.next();
  }
  for (int t = 0; t < kCycle; ++t) {
    Picture p;
    fill(p, 1);
    for (int x = 0; x < kCapeWidth; ++x) {
      const int head = (offset[x] + t) % kCycle;
      for (int back = 0; back < 7; ++back) {
        const int y = head - back;
        // Gaps in the trail make it read as characters.
        const bool lit = back == 0 || ((glyphs[x] >> ((y + 32) % 24)) & 1u) != 0;
        if (lit) p.set(x, y, static_cast<std::uint8_t>(back == 0 ? 7 : back == 1 ? 6 : 6 - back / 2 - 1));
      }
    }
    a.frames.push_back(frame_of(p, 6));
  }
  return a;
}

// A jagged bolt from the top edge to the bottom.
void bolt(Picture& p, Random& random, int x, std::uint8_t core, std::uint8_t edge) {
  for (int y = 0; y < kCapeHeight; ++y) {
    p.set(x, y, core);
    p.lift(x - 1, y, edge);
    p.lift(x + 1, y, edge);
    if (random.below(3) == 0 && y > 2) {
      // A short fork.
      const int dir = random.below(2) == 0 ? -1 : 1;
      p.lift(x + dir, y, core);
      p.lift(x + 2 * dir, y + 1, edge);
    }
    x += random.below(3) - 1;
    x = std::max(1, std::min(kCapeWidth - 2, x));
  }
}

// Storm Strike: dark cloth lit by crackling red bolts.
gif::Animation storm_strike() {
  gif::Animation a{kWidth, kHeight, {0x000000, 0x0c0306, 0x1c050a, 0x3a0810, 0x7a1018, 0xd42020, 0xff5040, 0xffe0d8}, {}};
  constexpr int kFrames = 12;
  for (int t = 0; t < kFrames; ++t) {
    Picture p;
    fill(p, 1);
    for (int y = 0; y < kCapeHeight; y += 3)
      for (int x = (y / 3) % 4; x < kCapeWidth; x += 5) p.set(x, y, 2);  // faint cloud texture
    // Two strikes per loop, each bright for two frames and fading for one.
    const int phase = t % 6;
    Random random(static_cast<std::uint32_t>(0x57A1u + t / 6));
    const int start = t < 6 ? 6 : 15;
    if (phase == 1 || phase == 2) bolt(p, random, start, 7, 5);
    if (phase == 3) bolt(p, random, start, 5, 3);
    if (phase == 2) bolt(p, random, start + (t < 6 ? 8 : -9), 6, 4);
    a.frames.push_back(frame_of(p, phase == 0 || phase >= 4 ? 12 : 5));
  }
  return a;
}

// 3 x 5 rune shapes, one bit per pixel, rows from the top.
constexpr std::uint16_t kRunes[] = {0b010'111'010'010'010, 0b101'010'101'010'101, 0b111'001'011'001'111,
                                    0b100'110'101'110'100, 0b010'101'111'101'010, 0b110'101'110'101'110};

// Rune Weave: arcane symbols drifting up the cloth, glowing and fading.
gif::Animation rune_weave() {
  gif::Animation a{kWidth, kHeight, {0x000000, 0x0a0612, 0x160c26, 0x2a1a4c, 0x4a2a80, 0x7a50d0, 0xb48cff, 0xeee4ff}, {}};
  constexpr int kFrames = 16;
  struct Rune {
    int x, y, shape, phase;
  };
  const Rune runes[] = {{1, 2, 0, 0}, {7, 9, 1, 5}, {13, 4, 2, 10}, {17, 12, 3, 3}, {4, 14, 4, 8}, {11, 0, 5, 13}};
  for (int t = 0; t < kFrames; ++t) {
    Picture p;
    fill(p, 1);
    for (int y = 0; y < kCapeHeight; ++y)
      for (int x = 0; x < kCapeWidth; ++x)
        if ((x * 7 + y * 3) % 11 == 0) p.set(x, y, 2);
    for (const Rune& r : runes) {
      const int top = ((r.y - t) % kFrames + kFrames) % kFrames;
      const double glow = 0.5 + 0.5 * std::sin((t + r.phase) * 2.0 * 3.14159265358979 / kFrames);
      const auto ink = static_cast<std::uint8_t>(5 + static_cast<int>(std::lround(glow * 2)));
      for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
          if (((kRunes[r.shape] >> (14 - (row * 3 + col))) & 1u) == 0) continue;
          const int x = r.x + col;
          const int y = top + row;
          p.set(x, y, ink);
          for (const auto& [gx, gy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) p.lift(x + gx, y + gy, glow > 0.5 ? 4 : 3);
        }
      }
    }
    a.frames.push_back(frame_of(p, 9));
  }
  return a;
}

constexpr const char* kLicence =
    "The four cape animations in this folder (cape_black_pattern.gif, cape_red_code.gif,\n"
    "cape_red_lightning.gif and cape_symbols.gif) are drawn by Dori Client Launcher's own\n"
    "generator (tools/capes) when the launcher is built. They are dedicated to the public\n"
    "domain under CC0 1.0 Universal: https://creativecommons.org/publicdomain/zero/1.0/\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dori_capes <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const struct {
    const char* id;
    gif::Animation animation;
  } capes[] = {{"cape_black_pattern", digitized()},
               {"cape_red_code", codebreaker()},
               {"cape_red_lightning", storm_strike()},
               {"cape_symbols", rune_weave()}};
  for (const auto& cape : capes) {
    const auto bytes = gif::write(cape.animation);
    if (!bytes || !dori_tools::write_file(folder / (std::string(cape.id) + ".gif"),
                                          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
      std::cerr << "dori_capes: could not write " << cape.id << "\n";
      return 1;
    }
  }
  if (!dori_tools::write_file(folder / "LICENSE-capes.txt", kLicence)) return 1;
  return 0;
}
