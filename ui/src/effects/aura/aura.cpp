// The aura record: creation, the kinds' palettes and the particle helpers
// every kind emits through.

#include "dori/ui/effects/aura/aura.hpp"

#include <algorithm>

#include "dori/core/data/auras.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

// Nothing writes into a palette: each thread keeps one per kind, made once
// from the built-in auras' colours.
const j::IntArray& kept_palette(AuraKind kind) {
  thread_local const auto palettes = [] {
    std::array<j::IntArray, kLastKind + 1> all;
    for (AuraKind k = 0; k <= kLastKind; ++k) all[k] = palette(k);
    return all;
  }();
  return palettes[std::min(kind, kLastKind)];
}

}  // namespace

AuraRef Aura::create(AuraKind kind) {
  auto aura = std::make_shared<Aura>();
  aura->kind = kind;
  aura->rng = EffectRandom::unseeded();
  return aura;
}

// The result has two entries in any case: a kind without built-in colours gets 0 and 0.
j::IntArray palette(AuraKind kind) {
  const auto id = dori_core::data::auras::builtin_id(kind);
  const auto colors = dori_core::data::auras::builtin_colors(id.value_or(""));
  const auto [a, b] = colors.value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
  return j::IntArray::of({static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)});
}

std::uint32_t particle_color(const Aura& aura, std::int32_t color, float mix, float hue) {
  return static_cast<std::uint32_t>(kill::particle_color(kept_palette(aura.kind), color, mix, hue, aura.time));
}

// A full list loses its front entry, the one added longest ago, while spawned goes on counting.
// The phase is drawn here and overwrites whatever the caller set; this draw is part of the aura's
// random sequence.
void add_particle(Aura& aura, ParticleRef particle) {
  if (aura.particles.size() >= kMaxParticles) aura.particles.erase(aura.particles.begin());
  particle->phase = aura.rng.next_float();
  ++aura.spawned;
  list_push(aura.particles, std::move(particle));
}

ParticleRef particle_of(std::int32_t variant, double x, double y, double z, float life, float size) {
  auto p = std::make_shared<AuraParticle>();
  p->variant = variant;
  p->x = x;
  p->y = y;
  p->z = z;
  p->life = life;
  p->size = size;
  return p;
}

// The returned particle is the one in the list, so callers can still set its velocity afterwards.
ParticleRef new_particle(Aura& aura, std::int32_t variant, double x, double y, double z, float life, float size) {
  ParticleRef p = particle_of(variant, x, y, z, life, size);
  add_particle(aura, p);
  return p;
}

RoundPlace draw_round_place(EffectRandom& rng, float spread, float inner, float size) {
  RoundPlace at;
  // Angle first, then distance: swapping the draws would change the picture for a given seed. With
  // a spread of 0.7, an inner of 0.3 and a size of 2, a draw of 0.5 gives a distance of 1.3.
  at.angle = rng.next_float() * 6.2831855f;
  at.distance = (rng.next_float() * spread + inner) * size;
  return at;
}

ParticleRef new_particle_round(Aura& aura, std::int32_t variant, const RoundPlace& at, float y, float life,
                               float size) {
  return new_particle(aura, variant, static_cast<double>(j::cos(at.angle) * at.distance), static_cast<double>(y),
                      static_cast<double>(j::sin(at.angle) * at.distance), life, size);
}

// Every value is drawn in a statement of its own, as C++ leaves the order of evaluating arguments
// open. The look's size scales distance and particle size, but not height or life.
ParticleRef emit_round(Aura& aura, std::int32_t variant, float look_size, Spread distance, Spread height,
                       Spread life, Spread size) {
  EffectRandom& r = aura.rng;
  const RoundPlace at = draw_round_place(r, distance.width, distance.from, look_size);
  const float y = r.next_float() * height.width + height.from;
  const float lived = r.next_float() * life.width + life.from;
  const float s = (r.next_float() * size.width + size.from) * look_size;
  return new_particle_round(aura, variant, at, y, lived, s);
}

// Keeps the fraction for the next step, so that small steps still add up to the rate. Steps of
// 0.033 at a rate of 20 add 0.66 each: the first gives 0, the second reaches 1.32, gives 1 and
// leaves 0.32.
std::int32_t take_whole(float& carry, float dt, float rate) {
  carry += dt * rate;
  const std::int32_t n = j::to_int(carry);
  carry -= static_cast<float>(n);
  return n;
}

// Each slot has its own carry, so two emitters of one aura need different slots.
std::int32_t emit_count(Aura& aura, int slot, float dt, float rate) {
  return take_whole(aura.emit_acc[static_cast<std::size_t>(slot)], dt, rate);
}

void list_push(ParticleList& list, ParticleRef particle) { list.push_back(std::move(particle)); }

// Copies the references only; the particles themselves stay shared with the list.
ParticleList snapshot(const ParticleList& list) { return list; }

float hash01(std::uint32_t n) {
  const std::uint32_t v = (n ^ (n >> 15)) * 0x85EBCA6BU;
  // Both parts fit in 24 bits, so the result is at least 0, below 1 and exact in a float.
  return static_cast<float>((v & 0xFFFFFFU) ^ (v >> 13)) * 0x1.0p-24f;
}

// The same pair gives the same value every time and no random draw is used up, so drawing code can
// call it in each frame.
float fixed_value(std::int32_t i, std::int32_t k) {
  return hash01(static_cast<std::uint32_t>(i) * 0x27D4EB2DU + static_cast<std::uint32_t>(k) * 0x165667B1U);
}

}  // namespace dori_ui::effects::aura
