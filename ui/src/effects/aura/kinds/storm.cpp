/*
 * Turns effect time into lightning bolts and rebuilds each bolt's jagged line whenever it is
 * drawn. tick_storm decides how many bolts are due, and make_bolt adds each one to aura.bolts
 * along with its sparks. draw_storm then asks bolt_shape for the points, which follow from the
 * bolt's seed and age alone, so no shape is stored and the draw can leave the aura const. Spawn
 * values come from aura.rng, the jitter from a generator local to bolt_shape.
 */
#include "effects/aura/kinds/storm.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kRadius = 0.42f;  // of the bolts' circle, times the size

void make_bolt(Aura& aura, float size) {
  EffectRandom& rng = aura.rng;
  auto bolt = std::make_shared<StormBolt>();
  bolt->angle0 = rng.next_float() * 6.2831855f;
  bolt->height0 = rng.next_float() * 1.7f + 0.15f;
  const bool forward = rng.next_boolean();
  const float span = rng.next_float() * 1.1f + 0.6f;
  bolt->angle1 = forward ? bolt->angle0 + span : bolt->angle0 - span;
  // The strike lies within 0.7 of the start height and is then held to 0.05..2.0: a start of 1.8
  // with a shift of +0.6 gives 2.4, so the bolt strikes at 2.0.
  bolt->height1 = j::max(0.05f, j::min(2.0f, bolt->height0 + rng.next_float() * 1.4f - 0.7f));
  bolt->life = rng.next_float() * 0.120000005f + 0.22f;
  bolt->seed = rng.next_long();
  aura.bolts.push_back(bolt);
  const float c = j::cos(bolt->angle1);
  const float s = j::sin(bolt->angle1);
  for (int k = 0; k < 4; ++k) {
    auto p = std::make_shared<AuraParticle>();
    p->x = static_cast<double>(c * kRadius * size);
    p->y = static_cast<double>(bolt->height1);
    p->z = static_cast<double>(s * kRadius * size);
    // The sparks start at the strike point; the c and s terms push them outward from the figure on
    // top of a random drift.
    p->vx = rng.next_float() * 2.8f - 1.4f + c * 0.8f;
    p->vy = rng.next_float() * 1.4f + 0.2f;
    p->vz = rng.next_float() * 2.8f - 1.4f + s * 0.8f;
    p->life = rng.next_float() * 0.25f + 0.3f;
    p->size = (rng.next_float() * 0.029999997f + 0.05f) * size;
    p->variant = 1;
    add_particle(aura, std::move(p));
  }
}

}  // namespace

void tick_storm(Aura& aura, float dt, float size, float density) {
  // The fraction left over is carried to the next tick, so the rate does not depend on the step:
  // with dt 0.05 and density 1 each tick adds 0.7, the first makes no bolt, the second reaches
  // 1.4, makes one and keeps 0.4.
  aura.spawn_carry2 += dt * 14.0f * density;
  while (aura.spawn_carry2 >= 1.0f) {
    aura.spawn_carry2 -= 1.0f;
    make_bolt(aura, size);
  }
}

BoltShape bolt_shape(const StormBolt& bolt, float size) {
  const std::int64_t k = j::to_long(static_cast<double>(bolt.age * 30.0f));
  // The sum is made unsigned because a seed near the top of the range may overflow, which is
  // undefined for signed integers.
  EffectRandom jitter(static_cast<std::int64_t>(static_cast<std::uint64_t>(bolt.seed) + static_cast<std::uint64_t>(k)));
  BoltShape shape;
  for (int i = 0; i <= 6; ++i) {
    const float t = static_cast<float>(i) / 6.0f;
    const float angle = (bolt.angle1 - bolt.angle0) * t + bolt.angle0;
    const bool inner = i > 0 && i < 6;
    // The ends take no draws, so the flicker below is always the eleventh number of the sequence;
    // another draw in this loop would change it.
    const float jr = inner ? (jitter.next_float() - 0.5f) * 0.22f * size : 0.0f;
    const float jy = inner ? (jitter.next_float() - 0.5f) * 0.18f * size : 0.0f;
    shape.points[static_cast<std::size_t>(i)] = {j::cos(angle) * (jr + kRadius * size),
                                                 t * (bolt.height1 - bolt.height0) + bolt.height0 + jy,
                                                 j::sin(angle) * (jr + kRadius * size)};
  }
  shape.flicker = jitter.next_float() * 0.3f + 0.7f;
  return shape;
}

void draw_storm(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  sink.push_glow(particle_color(aura, look.color, 0.5f, 0.0f), kGlowRound, 0.0f, 1.0f, 0.0f, size * 1.3f,
                 std::abs(j::sin(aura.time * 17.0f)) * 0.04f + 0.05f);
  const std::vector<BoltRef> bolts = aura.bolts;
  for (const BoltRef& bolt : bolts) {
    const BoltShape shape = bolt_shape(*bolt, size);
    // Each bolt keeps its own tint.
    const float mix = (bolt->seed & 1) != 0 ? 1.0f : 0.0f;
    // The low byte of the seed gives the hue and its lowest bit the mix: a byte of 51 is odd, so
    // mix 1 and hue 0.2.
    const std::uint32_t color =
        particle_color(aura, look.color, mix, static_cast<float>(bolt->seed & 0xFF) / 255.0f);
    // Reaches 0 as age reaches life; life must not be 0, and make_bolt gives at least 0.22.
    const float fade = (1.0f - bolt->age / bolt->life) * shape.flicker;
    for (std::size_t k = 0; k < 6; ++k) {
      const auto& a = shape.points[k];
      const auto& b = shape.points[k + 1];
      sink.push_line(color, a[0], a[1], a[2], b[0], b[1], b[2], size * 0.17f, fade * 0.65f);
      sink.push_line(0xFFFFFF, a[0], a[1], a[2], b[0], b[1], b[2], size * 0.05f, fade);
    }
    const auto& strike = shape.points[6];
    sink.push_glow(color, kGlowRound, strike[0], strike[1], strike[2], size * 0.12f, fade);
  }
}

}  // namespace dori_ui::effects::aura
