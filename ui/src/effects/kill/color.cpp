// The kinds' palettes, the named colours and the colour of a particle for
// a colour choice.

#include <array>
#include <cmath>

#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::kill {

namespace j = java;

namespace {

// A row holds the colours of one kind at mix 0 and at mix 1, as 0xRRGGBB. The kind number is the
// row index, so rows must not be reordered.
constexpr std::int32_t kPalettes[kKinds][2] = {
    {0xE6F7FF, 0x5CC8FF}, {0xF0FBFF, 0xFF4D3D}, {0xE2B8FF, 0x7A2BFF}, {0xFFE17A, 0xFF4A1C}, {0xC8FFEA, 0x1FCF8A},
    {0x3FF0FF, 0xFF3FD8}, {0xFFF4D6, 0xFF7A3D}, {0xF0FAFF, 0x5CB8FF}, {0xFFD27A, 0xFF4A1C}, {0xE4F2FF, 0x8FA8C8},
    {0xD8DCE6, 0x8C7CFF}, {0xF4F8FF, 0x6F8CFF}, {0x2A1638, 0xFF2A4A}, {0xFFFFFF, 0xFF7FB3}, {0xFFF1A8, 0xFFB52E},
    {0xDFFFF4, 0x25C7A0}, {0x35D6F2, 0xA85CF0}, {0xFFE86B, 0xFF4FA0}, {0xFFF27A, 0xFFA21F}, {0xD7B8FF, 0x6A35E8}};

// Named colour choices 1 to 9, built on first use, one table per thread.
const j::IntArray& kill_colors() {
  thread_local const j::IntArray colors = j::IntArray::of(
      {0xFF4D4D, 0xFF8A1F, 0xFFD84D, 0x5CFF7A, 0x3FF0FF, 0x4D7CFF, 0xA65CFF, 0xFF4FD8, 0xF4F6FF});
  return colors;
}

const j::IntArray& piece_colors() {
  thread_local const j::IntArray colors = j::IntArray::of({0x35D6F2, 0xF7D038, 0xA85CF0});
  return colors;
}

float channel(std::int32_t c, int shift) { return static_cast<float>((c >> shift) & 255); }

// Nothing is masked, so a value above 255 would spill into the next channel; callers pass results
// of round_channel.
std::int32_t pack(std::int32_t r, std::int32_t g, std::int32_t b) { return (r << 16) | (g << 8) | b; }

// At most 1, and 0 when not positive.
float unit_clamp(float v) {
  float k = j::min(1.0f, v);
  if (k <= 0.0f) k = 0.0f;
  return k;
}

std::int32_t cycling_hue(float p, float t) {
  // One turn of the hue takes 1 / 0.08 = 12.5 units of time, and p shifts particles against each
  // other. With p = 0.5 and t = 2, h is 0.345 and the hue passed on 2.07.
  const float h = 0.08f * t + 0.37f * p;
  const float f = h - std::trunc(h);
  return hue_color(6.0f * f, 0.75f, 0.25f);
}

// From the light tint (k = 1) to the colour itself (k = 0).
std::int32_t tinted(std::int32_t c, float k) {
  auto one = [&](int shift) {
    const float v = channel(c, shift);
    // The light tint lies 45 percent of the way to white, as 114.75 is 0.45 * 255; a channel of
    // 100 becomes about 170.
    const auto light = static_cast<float>(j::round_channel(0.55f * v + 114.75f));
    return j::round_channel(v * (1.0f - k) + light * k);
  };
  return pack(one(16), one(8), one(0));
}

}  // namespace

std::int32_t hue_color(float h, float chroma, float lift) {
  // x rises and falls between 0 and chroma as h crosses the six sectors. For h = 1.5, chroma 0.75
  // and lift 0.25, x is 0.375 and sector 1 gives red 0.625, green 1 and blue 0.25.
  const float x = chroma * (1.0f - std::abs(h - 2.0f * std::trunc(h / 2.0f) - 1.0f));
  float r = chroma, g = 0.0f, b = x;  // sector 5 and every negative one
  switch (j::to_int(h) % 6) {
    case 0: r = chroma, g = x, b = 0.0f; break;
    case 1: r = x, g = chroma, b = 0.0f; break;
    case 2: r = 0.0f, g = chroma, b = x; break;
    case 3: r = 0.0f, g = x, b = chroma; break;
    case 4: r = x, g = 0.0f, b = chroma; break;
    default: break;
  }
  auto lifted = [lift](float v) { return j::round_channel((v + lift) * 255.0f); };
  return pack(lifted(r), lifted(g), lifted(b));
}

j::IntArray palette(std::int32_t kind) {
  // An unknown kind falls back to row 0 instead of reading outside the table.
  const auto* p = kPalettes[kind >= 0 && kind < kKinds ? kind : 0];
  return j::IntArray::of({p[0], p[1]});
}

// The order of the tests matters: a custom colour must be caught before the named ones, or its
// value would be used as an index. The palette serves choices that match none of them.
std::int32_t particle_color(const j::IntArray& pal, std::int32_t choice, float m, float p, float t) {
  if (choice == aura_fx::kCyclingHue) return cycling_hue(p, t);
  // Inverted, so m = 0 gives the lightest tint and m = 1 the chosen colour itself.
  const float k = unit_clamp(1.0f - m);
  if (choice & aura_fx::kCustomColour) return tinted(choice & 0xFFFFFF, k);
  if (choice >= 1) return tinted(kill_colors()[choice - 1], k);
  const float w = unit_clamp(m);
  const std::int32_t a = pal[0];
  const std::int32_t b = pal[1];
  auto one = [&](int shift) { return j::round_channel(channel(b, shift) * w + channel(a, shift) * (1.0f - w)); };
  return pack(one(16), one(8), one(0));
}

std::int32_t effect_color(const KillFx& fx, std::int32_t choice, float m, float p) {
  // Nothing writes into a palette, so each thread keeps one per kind
  // instead of a fresh array per particle and frame.
  thread_local const auto palettes = [] {
    std::array<j::IntArray, kKinds> all;
    for (std::int32_t k = 0; k < kKinds; ++k) all[static_cast<std::size_t>(k)] = palette(k);
    return all;
  }();
  return particle_color(palettes[fx.kind < kKinds ? fx.kind : 0], choice, m, p, fx.time);
}

std::int32_t mix_color(std::int32_t a, std::int32_t b, float w) {
  const float k = unit_clamp(w);
  auto one = [&](int shift) { return j::round_channel(channel(a, shift) * (1.0f - k) + channel(b, shift) * k); };
  return pack(one(16), one(8), one(0));
}

std::int32_t piece_color(const KillFx& fx, std::int32_t choice, std::int32_t n) {
  // With no colour chosen, n indexes the three fixed colours and must be 0 to 2; otherwise it
  // picks mix 0, 0.5 or 1.
  if (choice == 0) return piece_colors()[n];
  return effect_color(fx, choice, 0.5f * static_cast<float>(n), 0.31f * static_cast<float>(n));
}

}  // namespace dori_ui::effects::kill
