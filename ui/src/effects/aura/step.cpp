// The aura's frame: the tick (the kind's emission, then every particle
// aged, updated, moved or expired, the expired rockets and raindrops
// turned into bursts and splashes, the bolts aged) and the draw (the
// kind's shapes, then every particle).

#include <cmath>

#include "dori/ui/effects/aura/aura.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"
#include "effects/aura/kinds/bass.hpp"
#include "effects/aura/kinds/bloom.hpp"
#include "effects/aura/kinds/dragon.hpp"
#include "effects/aura/kinds/festive_seraph.hpp"
#include "effects/aura/kinds/firework_ribbon.hpp"
#include "effects/aura/kinds/galaxy_crystal_butterfly.hpp"
#include "effects/aura/kinds/heartbeat_aurora_hologram.hpp"
#include "effects/aura/kinds/blades_chrono.hpp"
#include "effects/aura/kinds/koi_lantern.hpp"
#include "effects/aura/kinds/payday_runes.hpp"
#include "effects/aura/kinds/toxic_isles.hpp"
#include "effects/aura/kinds/pyjama_lucky.hpp"
#include "effects/aura/kinds/matrix.hpp"
#include "effects/aura/kinds/orbit_ember_frost.hpp"
#include "effects/aura/kinds/raincloud.hpp"
#include "effects/aura/kinds/sakura_soul.hpp"
#include "effects/aura/kinds/storm.hpp"
#include "effects/aura/kinds/void_inferno.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
// Given to willow sparks when the look's colour is 0; with any other colour the sparks keep the
// random particle colours.
constexpr std::uint32_t kGold = 0xFFC45C;

// max(0, h) that also turns NaN into 0.
float non_negative(float h) { return h > 0.0f ? h : 0.0f; }

// Turns the position about the vertical axis by the angle of (c, s).
void turn(AuraParticle& p, float c, float s) {
  // Both old coordinates are copied first, because the new z still needs the x from before the
  // turn. A quarter turn, c = 0 and s = 1, takes (1, 0) to (0, 1).
  const double x = p.x;
  const double z = p.z;
  p.x = x * static_cast<double>(c) - z * static_cast<double>(s);
  p.z = z * static_cast<double>(c) + x * static_cast<double>(s);
}
void turn_by(AuraParticle& p, float angle) { turn(p, j::cos(angle), j::sin(angle)); }

// The factors of one tick's step, the same for every particle.
struct StepFactors {
  // Each drag factor is 1 minus rate x step, so s = 0.05 gives a = 0.925, b = 0.9925, c = 0.975
  // and e = 0.98, while g is a speed change of 0.3. The sine and cosine pairs turn by 1.7 and 0.35
  // radians per unit of step.
  explicit StepFactors(float s)
      : step(s), a(1.0f - 1.5f * s), b(1.0f - 0.15f * s), c(1.0f - 0.5f * s), e(1.0f - 0.4f * s), g(6.0f * s),
        swirl_cos(j::cos(1.7f * s)), swirl_sin(j::sin(1.7f * s)), bloom_cos(j::cos(0.35f * s)),
        bloom_sin(j::sin(0.35f * s)) {}
  float step, a, b, c, e, g, swirl_cos, swirl_sin, bloom_cos, bloom_sin;
};

// The update of a live particle of kinds 0 to 11; false when it is not to
// move this tick.
bool update_first_kinds(const Aura& aura, AuraParticle& p, const StepFactors& f, float look_size) {
  const float s = f.step;
  switch (aura.kind) {
    case 0:
      // Drag acts on the horizontal speed alone; vy keeps the value it was emitted with.
      p.vx *= f.a;
      p.vz *= f.a;
      break;
    case 1: {
      // The turned vx waits in a local, since the next line must still read the old vx. The turn
      // bends the horizontal path into a spiral while e slows it, and vy has its own weaker drag.
      const float vx = (p.vx * f.swirl_cos - p.vz * f.swirl_sin) * f.e;
      p.vz = (p.vx * f.swirl_sin + p.vz * f.swirl_cos) * f.e;
      p.vx = vx;
      p.vy *= f.b;
      break;
    }
    case 2:
      // The velocity is set afresh from age and phase, not accumulated, so the sway stays bounded
      // at 0.22 per axis and the phase keeps neighbours out of step.
      p.vx = j::sin(1.8f * p.age + 20.0f * p.phase) * 0.22f;
      p.vz = j::cos(13.0f * p.phase + 1.4f * p.age) * 0.22f;
      break;
    case 3: {
      const auto dx = static_cast<float>(-p.x);
      const auto dz = static_cast<float>(-p.z);
      // The floor of 0.05 keeps the divisions by d finite for a particle on the axis.
      const float d = j::max(0.05f, j::sqrt(dx * dx + dz * dz));
      // A particle within 0.18 of the axis has arrived. Setting age to life makes the next
      // particle_pass remove it, and returning false holds it in place until then.
      if (d < 0.18f) {
        p.age = p.life;
        return false;
      }
      // The pull toward the axis grows from 1.1 at birth to 2.5 at the end of life, while the
      // sideways part stays at 1.25, so the orbit tightens. At (1, 0) the velocity is vx = -w, vz
      // = -1.25.
      const float w = (p.age / p.life) * 1.4f + 1.1f;
      p.vx = (dx / d) * w - 1.25f * (dz / d);
      p.vz = (dz / d) * w + 1.25f * (dx / d);
      // Vertical speed is proportional to the distance from height 1, so particles from above and
      // below approach that plane and slow down as they near it.
      p.vy = (1.0f - static_cast<float>(p.y)) * 0.6f;
      break;
    }
    case 4: p.vy -= f.g; break;
    case 6: {
      // Here the wobble is added to the velocity, scaled by the step, so it builds on the speed
      // the particle already has.
      p.vx += j::sin(14.0f * p.age + 30.0f * p.phase) * 2.2f * s;
      p.vz += j::cos(12.0f * p.age + 17.0f * p.phase) * 2.2f * s;
      const auto x = static_cast<float>(p.x);
      const auto y = static_cast<float>(p.y);
      const auto z = static_cast<float>(p.z);
      const float r = j::max(0.05f, j::sqrt(x * x + z * z));
      // A spring toward a ring around the axis: k is positive inside the ring and pushes outward,
      // negative outside and pulls back. With look_size 1 the ring has radius 0.5 at y = 0, 0.44
      // at y = 1 and 0.38 from y = 2 up, so the column narrows with height.
      const float k = ((0.5f - 0.12f * j::min(1.0f, 0.5f * y)) * look_size - r) * 6.0f * s;
      p.vx += k * x / r;
      p.vz += k * z / r;
      if (p.variant == 0) p.vy *= f.c;
      break;
    }
    case 7:
      // The position itself is carried round the axis; the velocities set below only add a sway on
      // top of that turn.
      turn(p, f.bloom_cos, f.bloom_sin);
      // Nonzero variants keep the vy they were emitted with, while variant 0 has all three speeds
      // replaced and so hovers.
      if (p.variant != 0) {
        p.vx = j::sin(1.6f * p.age + 11.0f * p.phase) * 0.12f;
        p.vz = j::cos(3.0f * p.phase + 1.3f * p.age) * 0.12f;
      } else {
        p.vx = j::sin(2.3f * p.age + 9.0f * p.phase) * 0.25f;
        p.vy = j::cos(5.0f * p.phase + 1.7f * p.age) * 0.15f;
        p.vz = j::cos(7.0f * p.phase + 2.1f * p.age) * 0.25f;
      }
      break;
    case 8: p.vx = j::sin(3.0f * p.age + 10.0f * p.phase) * 0.18f; break;
    case 11: p.vx = j::sin(1.7f * p.age + 9.0f * p.phase) * 0.12f; break;
    default: break;  // 5 matrix, 9 aurora, 10 hologram
  }
  return true;
}

// A damped fall: vx and vz times h, vy times h plus `lift` x s.
void damp(AuraParticle& p, float h, float lift, float s) {
  p.vx *= h;
  p.vz *= h;
  p.vy = p.vy * h + lift * s;
}

// Runs before particle_pass, so a particle emitted here is already aged and moved once in the same
// tick.
void kind_tick(Aura& aura, float step, const Settings& look) {
  switch (aura.kind) {
    case kOrbit: tick_orbit(aura, step, look.size, look.density); break;
    case kEmber: tick_ember(aura, step, look.size, look.density); break;
    case kFrost: tick_frost(aura, step, look.size, look.density); break;
    case kVoid: tick_void(aura, step, look.size, look.density); break;
    case kStorm: tick_storm(aura, step, look.size, look.density); break;
    case kMatrix: tick_matrix(aura, step, look.density); break;
    case kInferno: tick_inferno(aura, step, look.size, look.density); break;
    case kBloom: tick_bloom(aura, step, look.size, look.density); break;
    case kHeartbeat: tick_heartbeat(aura, step, look.size, look.density); break;
    case kAurora: tick_aurora(aura, step, look.size, look.density); break;
    case kHologram: tick_hologram(aura, step, look.size, look.density); break;
    case kFestive: tick_festive(aura, step, look.size, look.density); break;
    case kSeraph: tick_seraph(aura, step, look.size, look.density); break;
    case kSakura: tick_sakura(aura, step, look.size, look.density); break;
    case kGalaxy: tick_galaxy(aura, step, look.size, look.density); break;
    case kCrystal: tick_crystal(aura, step, look.size, look.density); break;
    case kSoul: tick_soul(aura, step, look.size, look.density); break;
    case kButterfly: tick_butterfly(aura, step, look.size, look.density); break;
    case kBass: tick_bass(aura, step, look.size, look.density); break;
    case kFirework: tick_firework(aura, step, look.size, look.density); break;
    case kDragon: tick_dragon(aura, step, look.size, look.density); break;
    case kRibbon: tick_ribbon(aura, step, look.size, look.density); break;
    case kRaincloud: tick_raincloud(aura, step, look.size, look.density); break;
    case kKoi: tick_koi(aura, step, look.size, look.density); break;
    case kBlades: tick_blades(aura, look.size, look.density); break;
    case kLantern: tick_lantern(aura, step, look.size, look.density); break;
    case kChrono: tick_chrono(aura, step, look.size, look.density); break;
    case kPyjama: tick_pyjama(aura, step, look.size, look.density); break;
    case kLucky: tick_lucky(aura, step, look.size, look.density); break;
    default: break;
  }
}

// The shape kinds' ticks: the time the previous tick reached is handed
// over and replaced by the new one first.
void shape_kind_tick(Aura& aura, float step, const Settings& look) {
  // Aura::tick has already advanced time, so `before` and aura.time are the two ends of the
  // current step. The toxic tick takes the start of that interval where the others take its
  // length.
  const float before = aura.prev_time;
  aura.prev_time = aura.time;
  switch (aura.kind) {
    case kPayday: tick_payday(aura, step, look.size, look.density); break;
    case kRunes: tick_runes(aura, step, look.size, look.density); break;
    case kToxic: tick_toxic(aura, before, look.size, look.density); break;
    case kIsles: tick_isles(aura, step, look.size, look.density); break;
    default: break;  // 30, 33, 34 and 35 have no tick
  }
}

// Walks from the back, because erasing entry i shifts only the later entries, which are already
// handled. Each particle is aged first, then its velocity is updated, then it is moved with the
// new velocity.
void particle_pass(Aura& aura, float step, float look_size) {
  if (aura.particles.empty()) return;
  const StepFactors factors(step);
  for (std::size_t i = aura.particles.size(); i-- > 0;) {
    // The reference is copied out of the list because the particle is still read, and perhaps
    // queued, after its entry is erased.
    const ParticleRef p = aura.particles[i];
    p->age += step;
    if (p->age >= p->life) {
      aura.particles.erase(aura.particles.begin() + static_cast<std::ptrdiff_t>(i));
      // Bursts and splashes add particles, so they wait in the queue until this loop over the list
      // has finished.
      if (p->variant == kRocket || p->variant == kRaindrop) list_push(aura.spawn_queue, p);
      continue;
    }
    bool moves = true;
    if (aura.kind < 12) {
      moves = update_first_kinds(aura, *p, factors, look_size);
    } else {
      update_particle(aura, *p, step);
    }
    if (!moves) continue;
    // The offset is computed in float and widened, while the position accumulates in double.
    p->x += static_cast<double>(p->vx * step);
    p->y += static_cast<double>(p->vy * step);
    p->z += static_cast<double>(p->vz * step);
  }
}

// A rocket's burst: a flash and a sphere, ring or willow of sparks.
void burst(Aura& aura, const AuraParticle& q, const Settings& look) {
  // The order of the random calls is part of the result: adding, dropping or moving one changes
  // every later draw from the same generator.
  const std::int32_t pattern = aura.rng.next_int(3);  // 0 sphere, 1 ring, 2 willow
  const bool ring = pattern == 1;
  const bool willow = pattern == 2;
  const std::uint32_t c1 = random_particle_color(aura, look.color);
  std::uint32_t c2 = c1;
  // About one burst in three draws a second colour for its odd-numbered sparks; otherwise c2 stays
  // equal to c1.
  if (aura.rng.next_float() < 0.35f) c2 = random_particle_color(aura, look.color);
  // The tag holds the colour's bits as a signed integer, as it does for the sparks below.
  new_particle(aura, 1003, q.x, q.y, q.z, 0.3f, 0.7f * look.size)->tag = static_cast<std::int32_t>(c1);
  const float base = ring ? 30.0f : 44.0f;
  // Density 1 gives 44 sparks, or 30 for a ring. The factor stops at 1.6, reached at density 2.5,
  // which caps the counts at 70 and 48.
  const std::int32_t n = j::to_int(std::floor(static_cast<double>(base * j::min(1.6f, 0.4f * look.density + 0.6f)) + 0.5));
  // Tilt and spin orient the ring only, but they are drawn for all three patterns.
  const float tilt = aura.rng.next_float() * 0.59999996f + 0.3f;
  const float spin = aura.rng.next_float() * kTwoPi;
  const float speed = (willow ? 1.15f : 1.6f) * look.size;
  const std::int32_t variant = willow ? 1002 : 1001;
  const bool gold = willow && look.color == 0;
  for (std::int32_t k = 0; k < n; ++k) {
    float dx = 0, dy = 0, dz = 0;
    if (ring) {
      const float angle = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
      // A unit circle tipped by the tilt, then turned about the vertical by the spin. The
      // direction keeps length 1, so the sparks differ in speed only through f.
      dy = -j::sin(angle) * j::sin(tilt);
      const float w = j::cos(tilt) * j::sin(angle);
      dx = j::cos(spin) * j::cos(angle) - w * j::sin(spin);
      dz = w * j::cos(spin) + j::cos(angle) * j::sin(spin);
    } else {
      // A uniform height with a uniform angle spreads directions evenly over the sphere; two
      // uniform angles would crowd the poles.
      dy = aura.rng.next_float() * 2.0f - 1.0f;
      const float r = j::sqrt(1.0f - dy * dy);
      const float theta = aura.rng.next_float() * kTwoPi;
      dx = j::cos(theta) * r;
      dz = j::sin(theta) * r;
    }
    // A spread of 0.85 to 1.05 in speed gives the shell some thickness.
    const float f = aura.rng.next_float() * 0.19999993f + 0.85f;
    const float life =
        willow ? aura.rng.next_float() * 0.49999988f + 1.6f : aura.rng.next_float() * 0.40000004f + 0.95f;
    const float size = (aura.rng.next_float() * 0.020000003f + 0.065f) * look.size;
    const ParticleRef spark = new_particle(aura, variant, q.x, q.y, q.z, life, size);
    // Sparks inherit 30 % of the rocket's horizontal speed and 15 % of its vertical speed, so the
    // burst drifts the way the rocket was going.
    spark->vx = dx * f * speed + q.vx * 0.3f;
    spark->vy = dy * f * speed + q.vy * 0.15f;
    spark->vz = dz * f * speed + q.vz * 0.3f;
    spark->tag = static_cast<std::int32_t>(gold ? kGold : (k % 2 == 1 ? c2 : c1));
  }
}

// A raindrop's splash, with two droplets in most landings.
void splash(Aura& aura, const AuraParticle& q, const Settings& look) {
  new_particle(aura, 1008, q.x, q.y + static_cast<double>(0.02f), q.z, 0.35f, 0.12f * look.size);
  // The chance of droplets is 0.6 from density 1 upward and falls in proportion below it, to 0.3
  // at density 0.5.
  if (!(j::min(1.0f, look.density) * 0.6f > aura.rng.next_float())) return;
  for (int i = 0; i < 2; ++i) {
    const float life = aura.rng.next_float() * 0.099999994f + 0.25f;
    const ParticleRef d = new_particle(aura, 1009, q.x, q.y + static_cast<double>(0.03f), q.z, life, 0.02f * look.size);
    // Droplets leave sideways at up to 0.45 per axis and upward at 0.6 to 1. In the raincloud kind
    // update_particle pulls them down by 6 per unit of time, so they turn back within about 0.17,
    // before their life ends.
    d->vx = aura.rng.next_float() * 0.9f - 0.45f;
    d->vy = aura.rng.next_float() * 0.39999998f + 0.6f;
    d->vz = aura.rng.next_float() * 0.9f - 0.45f;
  }
}

// The loop holds references into the queue, so nothing it calls may append to spawn_queue.
// Particles born here come after particle_pass and are first aged in the next tick.
void spawn_queue_pass(Aura& aura, const Settings& look) {
  for (const ParticleRef& q : aura.spawn_queue) {
    if (q->variant == kRocket) burst(aura, *q, look);
    if (q->variant == kRaindrop) splash(aura, *q, look);
  }
  aura.spawn_queue.clear();
}

// Backward for the same reason as the particles. The reference must not be used once its entry is
// erased, so age and life are compared first.
void bolt_pass(Aura& aura, float step) {
  for (std::size_t i = aura.bolts.size(); i-- > 0;) {
    StormBolt& bolt = *aura.bolts[i];
    bolt.age += step;
    if (bolt.age >= bolt.life) aura.bolts.erase(aura.bolts.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void kind_draw(const Aura& aura, const Settings& look, DrawSink& sink) {
  switch (aura.kind) {
    case kOrbit: draw_orbit(aura, look, sink); break;
    case kEmber: draw_ember(aura, look, sink); break;
    case kFrost: draw_frost(aura, look, sink); break;
    case kVoid: draw_void(aura, look, sink); break;
    case kStorm: draw_storm(aura, look, sink); break;
    case kMatrix: draw_matrix(aura, look, sink); break;
    case kInferno: draw_inferno(aura, look, sink); break;
    case kBloom: draw_bloom(aura, look, sink); break;
    case kHeartbeat: draw_heartbeat(aura, look, sink); break;
    case kAurora: draw_aurora(aura, look, sink); break;
    case kHologram: draw_hologram(aura, look, sink); break;
    case kFestive: draw_festive(aura, look, sink); break;
    case kSeraph: draw_seraph(aura, look, sink); break;
    case kSakura: draw_sakura(aura, look, sink); break;
    case kGalaxy: draw_galaxy(aura, look, sink); break;
    case kCrystal: draw_crystal(aura, look, sink); break;
    case kSoul: draw_soul(aura, look, sink); break;
    case kButterfly: draw_butterfly(aura, look, sink); break;
    case kBass: draw_bass(aura, look, sink); break;
    case kFirework: draw_firework(aura, look, sink); break;
    case kDragon: draw_dragon(aura, look, sink); break;
    case kRibbon: draw_ribbon(aura, look, sink); break;
    case kRaincloud: draw_raincloud(aura, look, sink); break;
    case kKoi: draw_koi(aura, look, sink); break;
    case kBlades: draw_blades(aura, look, sink); break;
    case kLantern: draw_lantern(aura, look, sink); break;
    case kChrono: draw_chrono(aura, look, sink); break;
    case kPyjama: draw_pyjama(aura, look, sink); break;
    case kLucky: draw_lucky(aura, look, sink); break;
    default:
      // Shape kinds share one draw routine; a lower kind without a case above draws nothing here.
      if (aura.kind >= kFirstShapeKind) base_draw(aura, look.color, sink, look.size);
      break;
  }
}

// min(rise x age, fall x (life - age)).
float fade(const AuraParticle& p, float rise, float fall) { return j::min(rise * p.age, fall * (p.life - p.age)); }

// The ember of inferno without a colour of the look: white-hot, then
// orange, then a deep red.
std::uint32_t fire_ramp(float t) {
  // The first quarter of life is stretched to a mix of 0 to 1, and the rest likewise below. Both
  // halves give 0xFFB02E at t = 0.25, so the colour does not jump; t = 0.1 mixes by 0.4 and t =
  // 0.625 by 0.5.
  if (t < 0.25f) return static_cast<std::uint32_t>(kill::mix_color(0xFFF3B0, 0xFFB02E, 4.0f * t));
  return static_cast<std::uint32_t>(kill::mix_color(0xFFB02E, 0xC7280C, (t - 0.25f) / 0.75f));
}

// The draw of one particle of kinds 0 to 11 at (x, y, z), t its life fraction.
void draw_first_kinds(const Aura& aura, const AuraParticle& p, const Settings& look, float x, float y, float z,
                      float t, DrawSink& sink) {
  auto pc = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  // For kinds 2 and 10 the variant is passed as the glow style itself, so their emitters must
  // store a valid style number there.
  const auto variant_style = static_cast<std::uint32_t>(p.variant);
  switch (aura.kind) {
    case 0:
      sink.push_glow(pc(p.phase, p.phase), kGlowSparkle, x, y, z, (1.0f - 0.5f * t) * p.size, (1.0f - t) * 0.9f);
      break;
    case 1: {
      // Flickers between 0.5 and 1, offset by phase so that particles do not pulse together.
      const float f = j::sin(40.0f * p.phase + 26.0f * p.age) * 0.25f + 0.75f;
      const float w = j::pow(1.0f - t, 1.2f);
      sink.push_glow(pc(j::min(1.0f, 1.4f * t), p.phase), kGlowRound, x, y, z, (1.0f - 0.55f * t) * p.size, f * w);
      // A pale core over the coloured glow, starting at 35 % of its size and shrinking to nothing
      // at the end of life.
      sink.push_glow(0xFFF4D0, kGlowRound, x, y, z, (1.0f - t) * 0.35f * p.size, 0.8f * f * w);
      break;
    }
    case 2:
      // Fades in over the first third of a time unit and out over the last two thirds, peaking at
      // 0.9.
      sink.push_glow(pc(0.6f * p.phase, p.phase), variant_style, x, y, z, p.size,
                     j::min(1.0f, fade(p, 3.0f, 1.5f)) * 0.9f);
      break;
    case 3: {
      // The first entry is the particle itself, the other three the smaller, fainter copies of its
      // trail.
      static constexpr float kSizes[] = {1.0f, 0.78f, 0.56f, 0.34000003f};
      static constexpr float kAlphas[] = {1.0f, 0.42000002f, 0.29000002f, 0.16000003f};
      const std::uint32_t color = pc(t, p.phase);
      // Size swells from 0.6 at birth to 1.2 near t = 0.42 and is back at 0.6 from t = 0.83 on.
      const float big = (j::sin(j::min(1.0f, 1.2f * t) * 3.1415927f) * 0.6f + 0.6f) * p.size;
      const float alpha = (1.0f - 0.4f * t) * j::min(1.0f, 4.0f * p.age);
      for (int k = 0; k < 4; ++k) {
        // Copies are set back along the current velocity, up to 0.105 time units behind, so no
        // past positions need to be stored.
        const float back = 0.035f * static_cast<float>(k);
        sink.push_glow(color, kGlowRound, x - back * p.vx, y - back * p.vy, z - back * p.vz, big * kSizes[k],
                       alpha * kAlphas[k]);
      }
      break;
    }
    case 4: sink.push_glow(pc(p.phase, p.phase), kGlowSparkle, x, y, z, p.size, 1.0f - t); break;
    case 6:
      if (p.variant == 1) {
        sink.push_glow(0xFFE9A0, kGlowSparkle, x, y, z, p.size, 1.0f - t);
      } else {
        const float f = j::sin(30.0f * p.age + 50.0f * p.phase) * 0.15f + 0.85f;
        const std::uint32_t color = look.color != 0 ? pc(t, p.phase) : fire_ramp(t);
        sink.push_glow(color, kGlowRound, x, y, z, (1.0f - 0.65f * t) * p.size, f * j::pow(1.0f - t, 1.4f));
      }
      break;
    case 7: {
      const float shown = j::min(1.0f, fade(p, 2.0f, 1.5f));
      if (p.variant != 0) {
        sink.push_glow(pc(1.0f, p.phase), kGlowEllipse, x, y, z, 0.8f * p.size, shown * 0.9f);
      } else {
        const std::uint32_t color = look.color == 0 ? 0xE8FF8A : pc(0.5f, p.phase);
        // The negative half of the sine is cut to 0, so the light is dark about half the time,
        // blinking roughly every 1.85 time units.
        sink.push_glow(color, kGlowRound, x, y, z, p.size,
                       shown * j::max(0.0f, j::sin(3.4f * p.age + 20.0f * p.phase)));
      }
      break;
    }
    case 8:
      // The heart grows to full size in the first third of a time unit and fades over the last
      // 0.625.
      sink.push_glow(pc(p.phase, p.phase), kGlowHeart, x, y, z, j::min(1.0f, 3.0f * p.age) * p.size,
                     j::min(1.0f, 1.6f * (p.life - p.age)));
      break;
    case 9: sink.push_glow(pc(p.phase, p.phase), kGlowSparkle, x, y, z, p.size, (1.0f - t) * 0.9f); break;
    case 10:
      // Taking the absolute value keeps the flicker within 0.55 to 1 and doubles its rate.
      sink.push_glow(pc(p.phase, p.phase), variant_style, x, y, z, p.size,
                     j::min(1.0f, fade(p, 4.0f, 1.8f)) *
                         (std::abs(j::sin(14.0f * p.age + 30.0f * p.phase)) * 0.45f + 0.55f));
      break;
    case 11: {
      const std::uint32_t color = look.color == 0 ? 0xEAF6FF : pc(0.5f, p.phase);
      sink.push_glow(color, kGlowSparkle, x, y, z, p.size, j::min(1.0f, fade(p, 2.0f, 1.5f)) * 0.9f);
      break;
    }
    default: break;  // 5 matrix draws its columns instead
  }
}

}  // namespace

// Serves kinds 12 and up. It mostly sets velocities, which particle_pass then applies; turns and
// spreads change the position directly.
void update_particle(const Aura& aura, AuraParticle& p, float step) {
  const float s = step;
  // This variant falls the same way in every shape kind, and the early return keeps the kind's own
  // rules off it.
  if (aura.kind >= kFirstShapeKind && p.variant == 1011) {
    p.vy -= 5.5f * s;
    return;
  }
  switch (aura.kind) {
    case 12:
      if (p.variant == 7) {
        // Tilt follows sin(q) and speed cos(q), so a piece leans most where its swing stops to
        // reverse. The phase fixes the compass direction of the swing for its whole life.
        const float q = p.age * p.spin + 20.0f * p.phase;
        p.rot = j::sin(q) * 0.85f;
        p.vx = j::cos(kTwoPi * p.phase) * j::cos(q) * 0.3f;
        p.vz = j::cos(q) * j::sin(kTwoPi * p.phase) * 0.3f;
      }
      break;
    case 13: {
      turn_by(p, (0.6f * p.phase + 1.5f) * s);
      // Widens the orbit by 8 % per unit of time, by scaling the position rather than adding an
      // outward speed.
      const auto spread = static_cast<double>(1.0f + 0.08f * s);
      p.x *= spread;
      p.z *= spread;
      p.vy *= 1.0f - 0.12f * s;
      p.vx = j::sin(17.0f * p.phase + 3.1f * p.age) * 0.12f;
      p.vz = j::cos(11.0f * p.phase + 2.7f * p.age) * 0.12f;
      p.rot += s * p.spin;
      break;
    }
    case 14:
      if (p.variant == 1) turn_by(p, 0.45f * s);
      break;
    case 16:
      p.vx = j::sin(10.0f * p.phase + 4.0f * p.age) * 0.15f;
      p.vz = j::cos(7.0f * p.phase + 3.4f * p.age) * 0.15f;
      break;
    case kBass:
    case 24:
      if (p.variant == 11) p.vy -= 5.0f * s;
      break;
    case kFirework:
      if (p.variant == kRocket) {
        p.vy -= 3.0f * s;
        p.vx += s * j::sin(40.0f * p.phase + 30.0f * p.age) * 0.6f;
      } else if (p.variant == 1001) {
        // The speed settles where drag balances the pull, at -1.6 / 1.5, about -1.07. The clamp
        // matters for steps above 2/3, where a negative factor would reverse the spark.
        damp(p, non_negative(1.0f - 1.5f * s), -1.6f, s);
      } else if (p.variant == 1002) {
        damp(p, non_negative(1.0f - 1.1f * s), -1.2f, s);
      }
      break;
    case kDragon:
      // Here the lift is positive, so these particles end up rising slowly, at about 0.17.
      if (p.variant == 0) damp(p, non_negative(1.0f - 1.8f * s), 0.3f, s);
      break;
    case kRaincloud:
      if (p.variant == 1009) p.vy -= 6.0f * s;
      break;
    case kLantern:
      if (p.variant == 15) {
        // One value drives both sideways speed and rotation, so the lean always matches the drift.
        const float m = j::sin(10.0f * p.phase + p.age * p.spin);
        p.vx = 0.06f * m;
        p.vz = j::cos(7.0f * p.phase + p.age * p.spin * 0.8f) * 0.06f;
        p.rot = 0.08f * m;
      }
      break;
    case 26: turn_by(p, 0.8f * s); break;
    case 27:
      if (p.variant == 6) {
        turn_by(p, 0.18f * s);
      } else if (p.variant == 28) {
        const float m = j::sin(p.age * p.spin + 9.0f * p.phase);
        p.vx = 0.14f * m;
        p.rot = 0.35f * m;
      }
      break;
    case 28:
      if (p.variant == 25) {
        p.vy -= 5.5f * s;
        p.rot += p.spin * s;
        // Drag is horizontal only; the fall keeps gaining speed.
        const float h = non_negative(1.0f - 0.6f * s);
        p.vx *= h;
        p.vz *= h;
      }
      break;
    case 29: {
      const float q = j::cos(20.0f * p.phase + 2.3f * p.age);
      p.vx = j::cos(kTwoPi * p.phase) * q * 0.3f;
      p.vz = q * j::sin(kTwoPi * p.phase) * 0.3f;
      p.rot += s * p.spin;
      break;
    }
    case 31: {
      // Round and into the point (0, spin, 0).
      const auto dx = static_cast<float>(-p.x);
      const auto dy = static_cast<float>(static_cast<double>(p.spin) - p.y);
      const auto dz = static_cast<float>(-p.z);
      // For this kind spin is a target height, not a rotation rate. Beyond 0.05 the pull has a
      // constant speed of 0.95; closer in, the floor makes it shrink with distance, so particles
      // settle instead of overshooting. At (1, spin, 0) the velocity is (-0.95, 0, -0.9).
      const float m = j::max(0.05f, j::sqrt(dx * dx + dy * dy + dz * dz));
      p.vx = 0.95f * dx / m - 0.9f * dz / m;
      p.vy = 0.95f * dy / m;
      p.vz = 0.95f * dz / m + 0.9f * dx / m;
      break;
    }
    case kLastKind: p.vy -= 1.6f * s; break;
    default: break;  // 15 crystal, 17 butterfly, 21 ribbon, 23 koi, 30, 32 to 35
  }
}

// The order matters: emission, then movement, which fills the spawn queue, then the queue, then
// the bolts. With dt = 0.05 and speed 2 each stage sees a step of 0.1.
void Aura::tick(const Settings& look, float dt) {
  const float step = dt * look.speed;
  time += step;
  // A zero step, as when speed is 0, leaves particles, queue and bolts as they are.
  if (!(step > 0.0f)) return;
  if (kind >= kFirstShapeKind) {
    shape_kind_tick(*this, step, look);
  } else {
    kind_tick(*this, step, look);
  }
  particle_pass(*this, step, look.size);
  spawn_queue_pass(*this, look);
  bolt_pass(*this, step);
}

void Aura::draw(const Settings& look, DrawSink& sink) const {
  kind_draw(*this, look, sink);
  for (const ParticleRef& p : snapshot(particles)) {
    // Expiry in particle_pass keeps t from exceeding 1, which the draws rely on: a negative 1 - t
    // raised to a fractional power would be NaN. A kind 3 particle ended early is drawn at exactly
    // 1.
    const float t = p->age / p->life;
    const auto x = static_cast<float>(p->x);
    const auto y = static_cast<float>(p->y);
    const auto z = static_cast<float>(p->z);
    if (kind < 12) {
      draw_first_kinds(*this, *p, look, x, y, z, t, sink);
    } else {
      draw_particle(*this, *p, look.size, look.color, x, y, z, t, sink);
    }
  }
}

}  // namespace dori_ui::effects::aura
