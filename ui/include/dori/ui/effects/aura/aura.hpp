#pragma once
// An aura: the running record of one particle effect of one of 37 kinds
// around the player figure. Aura space has y up and the figure standing at
// the origin, about two units tall. The holder ticks the record once a
// frame and then lets it draw into the frame's draw list; the record
// belongs to the thread that made it. Numbers follow effects/java.hpp:
// positions in double, everything else in float.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/java.hpp"

namespace dori_ui::effects {

class DrawSink;

// The aura's generator: java.util.Random, unseeded from the process-wide
// uniquifier and the wall clock.
using EffectRandom = java::JavaRandom;
// The look values every tick and draw receives.
using Settings = aura_fx::Settings;

}  // namespace dori_ui::effects

namespace dori_ui::effects::aura {

// 0 orbit ... 36 isles, in the order of effect_index.
using AuraKind = std::uint8_t;
inline constexpr AuraKind kOrbit = 0;
inline constexpr AuraKind kEmber = 1;
inline constexpr AuraKind kFrost = 2;
inline constexpr AuraKind kVoid = 3;
inline constexpr AuraKind kStorm = 4;
inline constexpr AuraKind kMatrix = 5;
inline constexpr AuraKind kInferno = 6;
inline constexpr AuraKind kBloom = 7;
inline constexpr AuraKind kHeartbeat = 8;
inline constexpr AuraKind kAurora = 9;
inline constexpr AuraKind kHologram = 10;
inline constexpr AuraKind kFestive = 11;
inline constexpr AuraKind kSeraph = 12;
inline constexpr AuraKind kSakura = 13;
inline constexpr AuraKind kGalaxy = 14;
inline constexpr AuraKind kCrystal = 15;
inline constexpr AuraKind kSoul = 16;
inline constexpr AuraKind kButterfly = 17;
inline constexpr AuraKind kBass = 18;
inline constexpr AuraKind kFirework = 19;
inline constexpr AuraKind kDragon = 20;
inline constexpr AuraKind kRibbon = 21;
inline constexpr AuraKind kRaincloud = 22;
inline constexpr AuraKind kKoi = 23;
inline constexpr AuraKind kBlades = 24;
inline constexpr AuraKind kLantern = 25;
inline constexpr AuraKind kChrono = 26;
inline constexpr AuraKind kPyjama = 27;
inline constexpr AuraKind kLucky = 28;
inline constexpr AuraKind kPayday = 29;
inline constexpr AuraKind kCosmos = 30;
inline constexpr AuraKind kRunes = 31;
inline constexpr AuraKind kToxic = 32;
inline constexpr AuraKind kStacker = 33;
inline constexpr AuraKind kSatellite = 34;
inline constexpr AuraKind kDominoes = 35;
inline constexpr AuraKind kIsles = 36;
// Kinds from here on draw their shapes through base_draw.
inline constexpr AuraKind kFirstShapeKind = 29;
inline constexpr AuraKind kLastKind = kIsles;

inline constexpr std::size_t kMaxParticles = 340;
inline constexpr std::size_t kBands = 32;
// Variants that turn into something when they expire.
inline constexpr std::int32_t kRocket = 1000;
inline constexpr std::int32_t kRaindrop = 1007;

// One particle; every field 0 unless its maker sets it.
struct AuraParticle {
  double x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;  // units per second of effect time
  float age = 0;
  float life = 0;
  float size = 0;   // in units, the look's size already applied
  float phase = 0;  // drawn in [0, 1) when the particle is added
  std::int32_t variant = 0;
  float rot = 0;
  float spin = 0;
  std::int32_t tag = 0;  // a colour, an index or a flag, by kind
};
using ParticleRef = std::shared_ptr<AuraParticle>;
using ParticleList = std::vector<ParticleRef>;

// A storm bolt (effects/aura/kinds/storm.hpp).
struct StormBolt;
using BoltRef = std::shared_ptr<StormBolt>;

struct Aura;
using AuraRef = std::shared_ptr<Aura>;

struct Aura {
  AuraKind kind = 0;
  ParticleList particles;  // oldest first, at most kMaxParticles
  std::vector<BoltRef> bolts;
  EffectRandom rng = EffectRandom::unseeded();
  float time = 0;  // effect seconds: the steps of dt x speed
  float anchor_y = 0;
  float spawn_carry = 0;
  float spawn_carry2 = 0;
  std::int32_t spawned = 0;  // particles ever added
  std::uint64_t last_frame_ns = 0;
  java::FloatArray column_angle = java::FloatArray::make(0);
  java::FloatArray column_head;
  java::FloatArray column_speed;
  java::IntArray column_length;
  java::JArray<std::int64_t> column_seed;
  std::array<float, 3> emit_acc{};
  ParticleList spawn_queue;  // rockets and raindrops that expired in this tick
  std::array<float, kBands> band_a{};
  std::array<float, kBands> band_b{};
  std::array<float, kBands> band_c{};
  std::int32_t mark_a = -1;
  std::int32_t mark_b = -1;
  float level = 0;
  float prev_time = 0;

  // A fresh aura of the kind (0 to 36). Its generator replaces the one the
  // record was first filled with, so each creation takes two uniquifier
  // values and two auras of one nanosecond still differ.
  static AuraRef create(AuraKind kind);

  // One frame of dt seconds: time moves by dt x speed; a step above 0 then
  // runs the kind's emission, ages, updates, moves and expires every
  // particle, bursts the rockets and splashes the raindrops that expired,
  // and ages the bolts.
  void tick(const Settings& look, float dt);
  // The kind's shapes, then every particle, pushed into the sink. Changes
  // nothing, so the same state always draws the same commands.
  void draw(const Settings& look, DrawSink& sink) const;
};

// The kind's two colours, 0xRRGGBB, as a new array.
java::IntArray palette(AuraKind kind);
// Through kill::particle_color with the kind's palette and the aura's time.
std::uint32_t particle_color(const Aura& aura, std::int32_t color, float mix, float hue);

// Appends, dropping the oldest beyond kMaxParticles, and draws the phase.
void add_particle(Aura& aura, ParticleRef particle);
// A particle of those fields, every other 0, not yet added.
ParticleRef particle_of(std::int32_t variant, double x, double y, double z, float life, float size);
// A particle of those fields, added; the caller sets the rest.
ParticleRef new_particle(Aura& aura, std::int32_t variant, double x, double y, double z, float life, float size);
// A random place round the vertical axis: the angle drawn first (0 to 2
// pi), then the distance (draw x spread + inner) x size.
struct RoundPlace {
  float angle = 0;
  float distance = 0;
};
RoundPlace draw_round_place(EffectRandom& rng, float spread, float inner, float size);
// new_particle at the place, at height y.
ParticleRef new_particle_round(Aura& aura, std::int32_t variant, const RoundPlace& at, float y, float life,
                               float size);
// One draw of the generator times `width`, plus `from`.
struct Spread {
  float width = 0;
  float from = 0;
};
// A particle round the figure as most kinds emit them: its place (the
// angle, then the distance in look sizes), its height, its life and its
// size (in look sizes) drawn in that order, then added (its phase drawn).
ParticleRef emit_round(Aura& aura, std::int32_t variant, float look_size, Spread distance, Spread height,
                       Spread life, Spread size);
// How many particles a steady emitter of `rate` a second emits in a step
// of dt, the fraction kept in accumulator slot 0 to 2.
std::int32_t emit_count(Aura& aura, int slot, float dt, float rate);
// carry += dt x rate; the whole part (saturating, NaN 0) is taken out and
// returned.
std::int32_t take_whole(float& carry, float dt, float rate);
void list_push(ParticleList& list, ParticleRef particle);
// The list's references in order, to walk while the list may change.
ParticleList snapshot(const ParticleList& list);

// A stable value in [0, 1) for n.
float hash01(std::uint32_t n);
// hash01 of item i and slot k: the same in every aura and frame.
float fixed_value(std::int32_t i, std::int32_t k);

// The per-particle update of kinds 12 to 36.
void update_particle(const Aura& aura, AuraParticle& p, float step);
// The per-particle draw of kinds 12 to 36 and the shapes of kinds 29 to 36.
void draw_particle(const Aura& aura, const AuraParticle& p, float size, std::int32_t color, float x, float y, float z,
                   float life_fraction, DrawSink& sink);
void base_draw(const Aura& aura, std::int32_t color, DrawSink& sink, float size);
// A firework colour for the look's colour, drawn from the aura's generator:
// one of the party colours for 0, a random hue for 10.
std::uint32_t random_particle_color(Aura& aura, std::int32_t color);

}  // namespace dori_ui::effects::aura
