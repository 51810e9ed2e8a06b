/*
 * Spawns snow for the festive kind and feathers and sparkles for the seraph kind, and draws the
 * fixed shapes of both from the aura's time. The ticks are where the aura changes: they turn the
 * time step into particle counts and take the particles' values from aura.rng. The draws only read
 * the aura and push glows and lines, with glow_round placing those given by angle, radius and
 * height. In the festive draw colour 0 selects a fixed set of colours, while other values go
 * through the palette.
 */
#include "effects/aura/kinds/festive_seraph.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPine = 0x1E7A3C;
constexpr std::uint32_t kRed = 0xFF3B3B;
constexpr std::uint32_t kGold = 0xFFD24D;
constexpr std::uint32_t kStarGold = 0xFFE27A;
// The sprite 5 lying flat: the halo and the rings.
constexpr std::uint32_t kFlatHalo = 0x105;
constexpr std::uint32_t kStar = 11;
constexpr std::int32_t kGarlandSteps = 48;

// A point on a circle of radius r at height y.
struct Round {
  float angle, r, y;
};

void glow_round(DrawSink& sink, std::uint32_t color, std::uint32_t style, const Round& at, float size, float alpha) {
  sink.push_glow(color, style, j::cos(at.angle) * at.r, at.y, j::sin(at.angle) * at.r, size, alpha);
}

}  // namespace

float festive_star_height(float size) {
  // The star's height follows the size but never drops below 1.9125, which is 0.85 x 2.25, so the
  // two branches meet without a jump. Size 1 gives 2.025.
  const float head = 0.9f * size;
  return head <= 0.85f ? 1.9125f : head * 2.25f;
}

void tick_festive(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, density * 10.0f);
  for (std::int32_t i = 0; i < n; ++i) {
    EffectRandom& r = aura.rng;
    // The flake's own values are drawn into locals first, in this order, because the random
    // sequence is shared with whatever is drawn next.
    const RoundPlace at = draw_round_place(r, 0.90000004f, 0.3f, size);
    const float y = r.next_float() * 0.5999999f + 2.2f;
    const float vy = -(r.next_float() * 0.25f + 0.3f);
    const float life = r.next_float() * 2.0f + 4.0f;
    const float flake = (r.next_float() * 0.025f + 0.03f) * size;
    // Added (its phase drawn) after all its own draws.
    new_particle_round(aura, 1, at, y, life, flake)->vy = vy;
  }
}

void tick_seraph(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  // Feathers use counter 0 and sparkles counter 1, so each kind's rate is counted separately.
  const std::int32_t feathers = emit_count(aura, 0, dt, 3.2f * density);
  for (std::int32_t i = 0; i < feathers; ++i) {
    const ParticleRef p =
        emit_round(aura, 7, size, {0.74999994f, 0.3f}, {0.4000001f, 2.35f}, {1.5f, 5.5f}, {0.04f, 0.1f});
    // Unlike in tick_festive, speed and spin are drawn after the particle has been made, so moving
    // these lines up would change the random sequence.
    p->vy = -(r.next_float() * 0.10000001f + 0.24f);
    p->spin = r.next_float() * 0.79999995f + 1.5f;
  }
  const std::int32_t sparkles = emit_count(aura, 1, dt, 9.0f * density);
  for (std::int32_t i = 0; i < sparkles; ++i) {
    const ParticleRef p =
        emit_round(aura, 11, size, {0.7f, 0.25f}, {2.1000001f, 0.1f}, {0.6f, 1.0f}, {0.030000001f, 0.045f});
    p->vy = r.next_float() * 0.18f + 0.12f;
  }
}

void draw_festive(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  const bool own = look.color == 0;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(col(1.0f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.3f * size, 0.14f);

  // The garland: two and a half turns narrowing upward, a bulb every third point.
  const float base = 0.7f * size;
  // f runs from 0 at the bottom to 1 at the top. The radius shrinks from 0.735 to 0.42 of the
  // look's size, while the height goes from 0.15 to 2.05 whatever the size.
  auto garland = [&](std::int32_t i) {
    const float f = static_cast<float>(i) / static_cast<float>(kGarlandSteps);
    return Round{time * 0.5f + f * 2.5f * kTwoPi, (1.05f - 0.45f * f) * base, 0.15f + 1.9f * f};
  };
  auto bulb = [&](std::int32_t i) {
    const float f = static_cast<float>(i) / static_cast<float>(kGarlandSteps);
    // Each bulb blinks 1.6 times a second, and the phase shift along f makes the light run up the
    // garland in six waves. The alpha swings between 0.45 and 1.
    const auto blink = static_cast<float>(
        std::cos(static_cast<double>(time * -1.6f + f * 6.0f) * 2.0 * std::numbers::pi));
    const std::uint32_t color =
        own ? FESTIVE_LIGHTS[static_cast<std::size_t>((i / 3) % 4)] : col(static_cast<float>((i / 3) % 2), f);
    glow_round(sink, color, kGlowRound, garland(i), 0.07f * size, (blink * 0.5f + 0.5f) * 0.55f + 0.45f);
  };
  // The loop below starts at 1 because a line needs the point before it, so the lowest bulb is
  // pushed here. 48 is a multiple of 3, which puts the last of the 17 bulbs right at the top.
  bulb(0);
  for (std::int32_t i = 1; i <= kGarlandSteps; ++i) {
    const Round a = garland(i - 1);
    const Round b = garland(i);
    const float f = static_cast<float>(i) / static_cast<float>(kGarlandSteps);
    sink.push_line(own ? kPine : col(1.0f, f), j::cos(a.angle) * a.r, a.y, j::sin(a.angle) * a.r,
                   j::cos(b.angle) * b.r, b.y, j::sin(b.angle) * b.r, 0.03f * size, 0.7f);
    if (i % 3 == 0) bulb(i);
  }

  // Two ornaments on each of three levels, on opposite sides, each with a shine.
  for (std::int32_t k = 0; k < 6; ++k) {
    const auto fk = static_cast<float>(k);
    const float s = j::sin(time * 2.0f + fk);
    // The sixth of a turn between neighbours puts ornaments k and k + 3 on the same level and
    // opposite each other. One of the two is even and the other odd, so in the kind's own colours
    // each level has one red and one gold. They circle against the garland.
    const float angle = time * -0.7f + fk * 1.0471976f;
    const float height = 0.5f + 0.55f * static_cast<float>(k % 3) + s * 0.05f;
    const float x = j::cos(angle) * 0.95f * size;
    const float z = j::sin(angle) * 0.95f * size;
    const std::uint32_t color = own ? (k % 2 == 0 ? kRed : kGold) : col(static_cast<float>(k % 2), fk / 6.0f);
    sink.push_glow(color, kGlowRound, x, height, z, 0.11f * size, 0.9f);
    sink.push_glow(kWhite, kGlowRound, x, height + 0.03f, z, 0.04f * size, 0.8f);
  }

  const float top = festive_star_height(size);
  sink.push_glow(own ? kStarGold : col(0.0f, 0.0f), kGlowSparkle, 0.0f, top, 0.0f,
                 0.28f * size * (j::sin(time * 4.0f) * 0.25f + 0.75f), 1.0f);
  sink.push_glow(own ? kGold : col(0.0f, 0.0f), kGlowRound, 0.0f, top, 0.0f, 0.5f * size, 0.25f);
}

void draw_seraph(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  const float halo_y = j::sin(time * 1.6f) * 0.03f + 2.17f;
  // Size 1 gives 0.4 and size 2 only 0.48.
  const float halo_r = (size * 0.2f + 0.8f) * 0.4f;  // grows only slowly with the size
  const float pulse = j::sin(time * 2.3f) * 0.5f + 0.5f;
  sink.push_glow(col(0.55f, 0.0f), kFlatHalo, 0.0f, halo_y, 0.0f, halo_r, 0.95f);
  sink.push_glow(col(0.2f, 0.0f), kFlatHalo, 0.0f, halo_y, 0.0f, halo_r * 1.12f, pulse * 0.2f + 0.25f);
  sink.push_glow(col(0.8f, 0.0f), kGlowFlat, 0.0f, halo_y, 0.0f, halo_r * 1.4f, 0.25f);

  // Six gems on the halo, each flashing once a cycle of about two seconds.
  for (std::int32_t i = 0; i < 6; ++i) {
    const auto fi = static_cast<float>(i);
    const double w = std::sin(static_cast<double>(time * 3.2f + fi * 2.0999999f)) * 0.5 + 0.5;
    // The cube sharpens the flash: halfway up the wave, w = 0.5 gives p = 0.125, so a gem stays
    // dim for most of its cycle and peaks briefly.
    const auto p = static_cast<float>(w * w * w);
    const float angle = time * 0.8f + fi * kTwoPi / 6.0f;
    // 0.74 of the sprite's size is where its ring shows, so the gems sit on the ring itself and
    // not at the sprite's edge.
    glow_round(sink, lift_color(col(0.3f, fi / 6.0f), 0.4f), kStar, Round{angle, halo_r * 0.74f, halo_y},
               (p * 0.06f + 0.04f) * size, p * 0.6f + 0.4f);
  }

  // Nine soft rays falling from above, each in two lengths.
  for (std::int32_t k = 0; k < 9; ++k) {
    const auto fk = static_cast<float>(k);
    const float w = j::sin(time * 1.3f + fk * 2.0999999f) * 0.5f + 0.5f;
    // This sine has no time in it, so each ray keeps its own distance, between 0.42 and 0.78 of
    // the size, while only its brightness pulses.
    const float reach = (j::sin(fk * 2.7f) * 0.18f + 0.6f) * size;
    const float angle = time * 0.15f + fk * kTwoPi / 9.0f;
    const float c = j::cos(angle);
    const float s = j::sin(angle);
    const std::uint32_t color = col(0.15f, fk / 9.0f);
    // The two lengths meet at height 1.35 and 1.08 x reach; those numbers must stay equal in both
    // calls or the ray breaks. It leans outward on the way down and the lower part is less than
    // half as bright, so it fades toward the ground.
    sink.push_line(color, c * reach, 2.75f, s * reach, c * reach * 1.08f, 1.35f, s * reach * 1.08f, 0.22f * size,
                   w * 0.075f);
    sink.push_line(color, c * reach * 1.08f, 1.35f, s * reach * 1.08f, c * reach * 1.15f, 0.02f, s * reach * 1.15f,
                   0.22f * size, w * 0.035f);
  }

  sink.push_glow(col(0.5f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.15f * size, 0.2f);
  // Dividing by 0.74, the ring's place within the sprite, gives a ring on the ground with a radius
  // of 0.9 x size.
  sink.push_glow(col(0.6f, 0.0f), kFlatHalo, 0.0f, 0.04f, 0.0f, size * 0.9f / 0.74f, pulse * 0.1f + 0.15f);
}

}  // namespace dori_ui::effects::aura
