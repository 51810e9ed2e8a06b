/*
 * Spawns falling drops and draws the cloud and the lightning over them. tick_raincloud uses the
 * aura's generator for the drops, whereas the cloud takes its layout from hashes and the bolt from
 * generators seeded by the cycle, so neither needs stored state. rain_flash turns the time into
 * one RainFlash per frame, and draw_raincloud hands it on so that ground glow, cloud and bolt
 * brighten together.
 */
#include "effects/aura/kinds/raincloud.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kPuff = 6;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kSlate = 0x232B40;
constexpr float kCloudBase = 2.35f;
constexpr std::int32_t kBoltSegments = 8;

void draw_cloud(const Aura& aura, const Settings& look, DrawSink& sink, float whiten) {
  const float t = aura.time;
  const float size = look.size;
  for (std::int32_t i = 0; i < kCloudPuffs; ++i) {
    const auto fi = static_cast<float>(i);
    float h[4];
    // Four values that depend on the puff's index alone, so a puff keeps its place and size from
    // frame to frame.
    for (std::uint32_t k = 0; k < 4; ++k)
      h[k] = hash01(0x38B9ABAEU + static_cast<std::uint32_t>(i) * 0x27D4EB2DU - (3U - k) * 0x165667B1U);
    const float ox = (h[0] - 0.5f) * 1.25f;
    const float oz = (h[1] - 0.5f) * 0.95f;
    const float oy = (h[2] - 0.5f) * 0.2f + 2.45f;
    const float q = h[3] * 0.16f + 0.32f;
    // The bob also feeds the shade: a puff at 2.45 or higher mixes 0.5 towards slate, one at 2.40
    // mixes 0.65, and from 2.35 down it stays at 0.8.
    const float y = oy + j::sin(0.8f * t + fi) * 0.03f;
    // At least half way to the slate below, lower puffs darker still.
    const float shade = j::max(0.0f, j::min(1.0f, j::max(0.0f, (2.45f - y) / 0.1f) * 0.3f + 0.5f));
    const std::uint32_t base = particle_color(aura, look.color, 0.1f, fi * 0.0625f);
    // Slate comes first and white second, so that a flash lights up even the darkest puffs.
    const std::uint32_t color = mix_toward(mix_toward(base, kSlate, shade), kWhite, whiten);
    const float turn = i % 2 == 0 ? fi + 0.1f * t : fi - 0.1f * t;
    sink.push_sprite(color, kPuff, ox * size + j::sin(0.7f * t + fi) * 0.04f, y,
                     oz * size + j::cos(static_cast<float>(2 * i) + 0.6f * t) * 0.04f, q * size, 0.75f, turn);
  }
}

// Its ends fixed for the whole flash, its zigzag changing 40 times a second.
void draw_bolt(const Aura& aura, const Settings& look, DrawSink& sink, const RainFlash& f) {
  const float size = look.size;
  // Seeded by the cycle alone, which keeps both ends still during a flash and moves them for the
  // next one. The product is unsigned so that overflow wraps instead of being undefined.
  EffectRandom b(static_cast<std::int64_t>(static_cast<std::uint64_t>(f.cycle) * 977U));
  const float angle = b.next_float() * kTwoPi;
  const float e = b.next_float();
  const float bx = (b.next_float() - 0.5f) * 0.5f * size;
  const float bz = (b.next_float() - 0.5f) * 0.4f * size;
  const float reach = (e * 0.3f + 0.6f) * size;
  const float ex = j::cos(angle) * reach;
  const float ez = j::sin(angle) * reach;
  const std::uint32_t k = particle_color(aura, look.color, 0.7f, 0.0f);
  // The second seed also counts fortieths of the time into the cycle: at 0.06 that is 2.4, cut to
  // 2. A flash of 0.22 thus shows up to nine zigzags.
  EffectRandom a(static_cast<std::int64_t>(static_cast<std::uint64_t>(f.cycle) * 31U +
                                           static_cast<std::uint64_t>(j::to_long(static_cast<double>(f.into * 40.0f)))));
  float px = bx, py = kCloudBase, pz = bz;
  for (std::int32_t s = 1; s <= kBoltSegments; ++s) {
    const float u = static_cast<float>(s) * 0.125f;
    float jx = 0.0f, jz = 0.0f;
    // The last point gets no offset, so the bolt ends at ex, ez and height 0, where the ground
    // glow is pushed.
    if (s < kBoltSegments) {
      jx = (a.next_float() - 0.5f) * 0.25f * size;
      jz = (a.next_float() - 0.5f) * 0.25f * size;
    }
    const float x = bx + (ex - bx) * u + jx;
    const float y = (1.0f - u) * kCloudBase;
    const float z = bz + (ez - bz) * u + jz;
    sink.push_line(k, px, py, pz, x, y, z, 0.18f * size, 0.5f * f.flash);
    sink.push_line(kWhite, px, py, pz, x, y, z, 0.05f * size, f.flash);
    px = x;
    py = y;
    pz = z;
  }
  sink.push_glow(k, kGlowFlat, ex, 0.04f, ez, 0.5f * size, f.flash * 0.6f);
}

}  // namespace

// For t = 6.3 this gives into 0.1, cycle 2 and flash about 0.55. It expects t from 0 up, since
// fmod keeps the sign and a negative into would push flash above 1.
RainFlash rain_flash(float t) {
  RainFlash f;
  f.into = std::fmod(t, kRainCycle);
  f.cycle = j::to_long(static_cast<double>(t / kRainCycle));
  f.flash = f.into < 0.22f ? 1.0f - f.into / 0.22f : 0.0f;
  return f;
}

void tick_raincloud(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t n = emit_count(aura, 0, dt, density * 38.0f);
  for (std::int32_t k = 0; k < n; ++k) {
    const float a = r.next_float() * kTwoPi;
    // The square root spreads the drops evenly over the disc; without it they would crowd at the
    // centre.
    const float d = j::sqrt(r.next_float()) * 0.5f * size;
    // The life is the time to fall 2.28 at this speed, 0.54 at 4.2, so slow and fast drops all end
    // just above the ground. Speed and life must come from the same v.
    const float v = r.next_float() * 0.6000004f + 4.2f;
    // The streak's length, whatever the look's size.
    const ParticleRef p = new_particle(aura, kRaindrop, static_cast<double>(j::cos(a) * d), static_cast<double>(2.3f),
                                       static_cast<double>(j::sin(a) * d), 2.28f / v, 0.14f);
    p->vy = -v;
  }
}

void draw_raincloud(const Aura& aura, const Settings& look, DrawSink& sink) {
  const RainFlash f = rain_flash(aura.time);
  sink.push_glow(particle_color(aura, look.color, 0.6f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, look.size,
                 f.flash * 0.3f + 0.12f);
  draw_cloud(aura, look, sink, j::max(0.0f, j::min(1.0f, f.flash * 0.6f)));
  if (f.flash > 0.0f) draw_bolt(aura, look, sink, f);
}

}  // namespace dori_ui::effects::aura
