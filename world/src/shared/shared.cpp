/*
 * Holds the palette, particles and random generator that the rest of the program draws on, with
 * the colour arithmetic they need. The constructor turns two packed colours into the starting
 * palette and then recolours the hills from it. Blended and scaled colours are clamped to 0..1 and
 * given full alpha, so results can be fed back in.
 */
#include "dori/world/shared/shared.hpp"

#include <algorithm>
#include <cmath>

#include "dori/world/fdlibm.hpp"
#include "dori/world/shared/backdrop.hpp"

namespace dori_world::shared {

Colour unpack(std::uint32_t packed) {
  return {static_cast<float>((packed >> 16) & 0xFF) / 255.0F, static_cast<float>((packed >> 8) & 0xFF) / 255.0F,
          static_cast<float>(packed & 0xFF) / 255.0F, 1.0F};
}

// Halves go upward on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
double round_half_up(double v) { return std::floor(v + 0.5); }

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

Colour toward(const Colour& a, const Colour& b, double t) {
  return {clamp01(a.red + t * (b.red - a.red)), clamp01(a.green + t * (b.green - a.green)),
          clamp01(a.blue + t * (b.blue - a.blue)), 1.0F};
}

Colour scaled(const Colour& c, double k) {
  return {clamp01(c.red * k), clamp01(c.green * k), clamp01(c.blue * k), 1.0F};
}

Shared::Shared(std::uint32_t background, std::uint32_t accent_start, bool silent)
    : audio(silent), rng(java::SplittableRandom::new_unseeded()) {
  palette.tone1 = unpack(accent_start);
  palette.tone2 = unpack(background);
  palette.tone3 = palette.tone1;
  recolor_hills(palette);
}

void spawn_particles(Shared& shared, Colour colour, std::int32_t count, double x, double y, double gravity) {
  for (std::int32_t i = 0; i < count; ++i) {
    const double angle = shared.rng.next_double() * 3.141592653589793 * 2;
    const double speed = shared.rng.next_double() * 160 + 40;
    const double size = 2 + shared.rng.next_int_bounded(4);
    const double life = shared.rng.next_double() * 0.5 + 0.4;
    // The random draws come before this test, so a full list still advances the generator by the
    // same number of calls.
    if (shared.particles.size() > kParticleRoom) continue;
    shared.particles.push_back({colour, x, y, fdlibm::cos(angle) * speed,
                                fdlibm::sin(angle) * speed - (gravity > 0 ? 80 : 0), size, life, gravity});
  }
}

SpriteSet default_skin() {
  // Loaded on a thread's first call; later calls on that thread share the same parts.
  thread_local const SpriteSet kSet =
      std::make_shared<const dori_canvas::image::SkinParts>(dori_canvas::image::SkinParts::load(std::nullopt, false));
  return kSet;
}

}  // namespace dori_world::shared
