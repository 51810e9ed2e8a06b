// Kill-effect state, stepping and the motion of every particle kind.

#include <algorithm>

#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::kill {

namespace j = java;

namespace {

// The soft length of the kind; the hard limit is 0.6 s later.
float length_of(Kind kind) {
  switch (kind) {
    case 2:
    case 18: return 2.4f;
    case 3:
    case 4:
    case 6:
    case 9:
    case 10: return 2.6f;
    case 16:
    case 19: return 2.3f;
    case 17: return 2.1f;
    default: return 2.2f;
  }
}

// Updates velocity before position, so a step already moves with the new speed.
void integrate(Particle& p, float dt) {
  p.vy -= p.gravity * dt;
  if (p.drag > 0.0f) {
    float f = 1.0f - p.drag * dt;
    // With strong drag or a long step the factor can fall below zero, which would throw the
    // particle backwards; drag 2 with dt 0.6 would give -0.2. Zero just stops it.
    if (f <= 0.0f) f = 0.0f;
    p.vx *= f;
    p.vy *= f;
    p.vz *= f;
  }
  p.x += dt * p.vx;
  p.y += dt * p.vy;
  p.z += dt * p.vz;
}

// Pulled into the vortex around (0, 1, 0); false once swallowed.
bool pull_into_vortex(Particle& p, Kind effect_kind, float dt) {
  const float d = j::sqrt(p.z * p.z + (1.0f - p.y) * (1.0f - p.y) + p.x * p.x);
  const float u = j::max(0.05f, d);
  if (u < 0.12f) {
    // advance tests the age before it calls update, so a swallowed particle is removed in the next
    // step.
    p.age = p.life;
    return false;
  }
  const float pull = (effect_kind == 6 ? 9.0f : 5.0f) / (u + 0.3f);
  // The 2.5 terms act at right angles to the horizontal radius and make the particle circle, while
  // the pull terms draw it inward. The pull grows as the distance u shrinks.
  p.vx += (2.5f * p.z / u - pull * p.x / u) * dt;
  p.vy += (1.0f - p.y) / u * pull * dt;
  p.vz += (-2.5f * p.x / u - pull * p.z / u) * dt;
  const float w = 1.0f - 1.2f * dt;
  p.vx *= w;
  p.vy *= w;
  p.vz *= w;
  return true;
}

// Moves the particle around the vertical axis at 7 radians a second while its radius drifts
// towards a funnel that widens with height, 0.65 at y = 1. After 1.9 s the funnel opens by 4 units
// a second.
void whirl(Particle& p, float dt, float t) {
  const float a = j::atan2(p.z, p.x) + 7.0f * dt;
  const float r = j::sqrt(p.z * p.z + p.x * p.x);
  float target = p.y * 0.4f + 0.25f;
  if (t > 1.9f) target = (t - 1.9f) * 4.0f + p.y * 0.4f + 0.25f;
  // The cap of 1 keeps a long step from carrying the radius past its target.
  const float r2 = r + (target - r) * j::min(1.0f, 3.0f * dt);
  p.x = j::cos(a) * r2;
  p.z = r2 * j::sin(a);
  p.y += p.vy * dt;
  p.rot += p.spin * dt;
}

constexpr float kQuarterTurn = 1.5707964f;

void move_cube_piece(Particle& p, float dt) {
  if (p.age < p.delay) return;
  p.vy -= p.gravity * dt;
  p.x += dt * p.vx;
  p.y += dt * p.vy;
  p.z += dt * p.vz;
  // For these pieces size is also the resting height of the centre above the ground.
  if (p.y <= p.size && p.vy < 0.0f) {
    p.y = p.size;
    // A slow impact ends the bouncing; a faster one goes to the other branch and returns with 0.42
    // of its speed. Without this threshold the piece would keep making ever smaller hops.
    if (p.vy > -1.4f) {
      p.vy = 0.0f;
      const float h = j::max(0.0f, 1.0f - 9.0f * dt);
      p.vx *= h;
      p.vz *= h;
      p.spin *= h;
      // Finds the nearest quarter turn, so the piece settles flat on a face: a tilt of 2.0 gives q
      // = 1 and eases towards 1.5708.
      const std::int32_t q = j::to_int(std::floor(static_cast<double>(p.tilt / kQuarterTurn) + 0.5));
      p.tilt += (static_cast<float>(q) * kQuarterTurn - p.tilt) * j::min(1.0f, 14.0f * dt);
    } else {
      p.vy *= -0.42f;
      p.vx *= 0.5f;
      p.vz *= 0.5f;
      p.spin *= 0.5f;
    }
  } else {
    p.tilt += p.spin * 0.8f * dt;
  }
  p.rot += p.spin * dt;
}

// The particle's own motion; false when it is done for this step.
bool move_by_kind(Particle& p, Kind effect_kind, float dt, float t) {
  switch (p.kind) {
    case 5: return pull_into_vortex(p, effect_kind, dt);
    case 6:
    case 9:
      // The sideways speed is set anew, not added to, so vx and vz from the spawner have no effect
      // on these kinds. The particle's seed shifts the phase, so neighbours do not sway together.
      p.vx = j::sin(p.age * 2.1f + p.seed * 20.0f) * 0.25f;
      p.vz = j::cos(p.seed * 13.0f + p.age * 1.7f) * 0.25f;
      return true;
    case 7: return p.age >= p.spin;
    case 10: {
      const float c = j::cos(2.2f * dt);
      const float s = j::sin(2.2f * dt);
      // Both new coordinates are computed from the old pair before either is stored; writing p.z
      // first would distort the rotation.
      const float z = p.z * c + p.x * s;
      const float x = p.x * c - p.z * s;
      p.z = z;
      p.x = x;
      return true;
    }
    case 13: whirl(p, dt, t); return false;
    case 17:
      if (p.age > 0.6f) {
        p.vx += j::sin(p.age * 2.3f + p.seed * 20.0f) * 0.6f * dt;
        p.vz += j::cos(p.seed * 13.0f + p.age * 1.9f) * 0.6f * dt;
      }
      return true;
    case 19: move_cube_piece(p, dt); return false;
    default: return true;
  }
}

void update(Particle& p, Kind effect_kind, float dt, float t) {
  // Kinds 13 and 19 return false after moving themselves, so the shared gravity, drag and bounce
  // below do not act on them a second time.
  if (!move_by_kind(p, effect_kind, dt, t)) return;
  integrate(p, dt);
  if (p.y < 0.02f && p.bounce && p.vy < 0.0f) {
    p.y = 0.02f;
    p.vy *= -0.35f;
    p.vx *= 0.6f;
    p.vz *= 0.6f;
    p.spin *= 0.5f;
  }
  if (p.kind == 1 || p.kind == 6 || p.kind == 12 || p.kind == 17) {
    // Kind 12 turns an extra 6 radians a second while it is above the ground.
    const float e = (p.kind == 12 && p.y > 0.05f) ? 6.0f * dt : 0.0f;
    p.rot = p.rot + (p.spin * dt + e);
  }
}

}  // namespace

// Sets only the kind and the cube buffers, which are sized once for kMaxCubes cubes with eight
// floats apiece.
FxRef new_state(Kind kind) {
  auto fx = std::make_shared<KillFx>();
  fx->kind = kind;
  fx->cube_data = j::FloatArray::make(8 * kMaxCubes);
  fx->cube_colors = j::IntArray::make(kMaxCubes);
  fx->cube_keys = j::FloatArray::make(kMaxCubes);
  fx->cube_order = j::IntArray::make(kMaxCubes);
  return fx;
}

j::FloatArray framing(std::int32_t kind) {
  switch (kind) {
    case 3: return j::FloatArray::of({2.7f, 1.55f});
    case 6:
    case 9: return j::FloatArray::of({1.6f, 1.3f});
    case 10:
    case 14: return j::FloatArray::of({1.4f, 1.0f});
    case 15:
    case 16:
    case 18:
    case 19: return j::FloatArray::of({1.2f, 1.0f});
    case 17: return j::FloatArray::of({1.9f, 1.3f});
    default: return j::FloatArray::of({1.6f, 1.0f});
  }
}

// One step of the effect: move the clock, let tick spawn, then age and move the particles. New
// particles are aged in the same step. A zero, negative or NaN dt leaves the state untouched.
void advance(KillFx& fx, float dt) {
  if (!(dt > 0.0f)) return;
  fx.prev_time = fx.time;
  fx.time = fx.time + dt;
  tick(fx);
  // Set after tick, because crossed recognises the very first step by started still being false.
  fx.started = true;
  // Runs backwards, so erasing an entry shifts only particles that were already handled.
  for (std::size_t i = fx.particles.size(); i-- > 0;) {
    Particle& p = *fx.particles[i];
    p.age += dt;
    if (p.age >= p.life) {
      fx.particles.erase(fx.particles.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    update(p, fx.kind, dt, fx.time);
  }
}

// Tests the half-open span from prev_time to time. Steps join without overlap, so an event fires
// once: a step from 0.94 to 0.96 crosses 0.95, the next one from 0.96 does not.
bool crossed(const KillFx& fx, float t) {
  if (fx.prev_time < t && t <= fx.time) return true;
  // An event at exactly 0 fails the test above, since prev_time is then 0 too, so the first step
  // is accepted separately.
  return t == 0.0f && !fx.started && fx.prev_time == 0.0f && fx.time > 0.0f;
}

// A kind with the default length of 2.2 s ends after that time as soon as no particles are left,
// and past 2.8 s even if some remain.
bool is_finished(const KillFx& fx) {
  const float soft = length_of(fx.kind);
  if (fx.time > soft + 0.6f) return true;
  return fx.time > soft && fx.particles.empty();
}

ParticleRef spawn(KillFx& fx, std::int32_t k, float x, float y, float z, float life, float size) {
  auto p = std::make_shared<Particle>();
  p->x = x;
  p->y = y;
  p->z = z;
  p->life = life;
  p->size = size;
  p->kind = k;
  p->seed = fx.rng.next_float();
  // When the list is full the particle is not stored but still returned, so callers can set its
  // fields without a check. Its seed has been drawn by then, so the cap does not shift the random
  // sequence.
  if (fx.particles.size() < kMaxParticles) fx.particles.push_back(p);
  return p;
}

// Throws n particles from (0, h, 0) with speeds from 0.4 * s to s and lives from 0.6 * t to t. The
// call to spawn draws a value too, between w and d, so moving it changes the whole pattern.
void spray(KillFx& fx, std::int32_t n, float h, float s, float t) {
  for (std::int32_t i = 0; i < n; ++i) {
    const float e = fx.rng.next_float();
    const float g = fx.rng.next_float();
    const float o = fx.rng.next_float();
    const float w = fx.rng.next_float();
    const ParticleRef p = spawn(fx, 2, 0.0f, h, 0.0f, o * (t - 0.6f * t) + 0.6f * t, w * 0.04f + 0.04f);
    const float d = fx.rng.next_float();
    const float a = g * 6.2831855f;
    const float speed = d * (s - 0.4f * s) + 0.4f * s;
    // Vertical part of a unit direction, from -0.4 up to 1, so the spray leans upward and the root
    // below does not get a negative value.
    const float up = e * 1.4f - 0.4f;
    const float across = j::sqrt(1.0f - up * up);
    p->vx = j::cos(a) * across * speed;
    p->vy = up * speed;
    p->vz = across * j::sin(a) * speed;
    p->gravity = 4.0f;
    p->drag = 1.4f;
  }
}

float rand_range(KillFx& fx, float lo, float hi) { return lo + (hi - lo) * fx.rng.next_float(); }

}  // namespace dori_ui::effects::kill
