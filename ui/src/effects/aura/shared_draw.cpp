// What the later kinds share in their draws: the firework colours, the
// fade, twinkle and colour routines, the flat panel, and the entries
// through which kinds 12 to 36 draw their particles and kinds 29 to 36
// their shapes.

#include "effects/aura/shared_draw.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"
#include "effects/aura/kinds/blades_chrono.hpp"
#include "effects/aura/kinds/cosmos_satellite.hpp"
#include "effects/aura/kinds/koi_lantern.hpp"
#include "effects/aura/kinds/payday_runes.hpp"
#include "effects/aura/kinds/pyjama_lucky.hpp"
#include "effects/aura/kinds/stacker_dominoes.hpp"
#include "effects/aura/kinds/toxic_isles.hpp"
#include "effects/aura/particle_draws.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

// random_particle_color draws an index below 6, so the table and that number must change together.
constexpr std::uint32_t kPartyColors[] = {0xFF4D6D, 0xFFD84D, 0x5CFFB0, 0x6FA8FF, 0xD86CFF, 0xFF8A3D};
constexpr std::int32_t kCream = 0xFFE7B0;

// Each 8-bit channel through f, rounded to the nearest whole value.
template <typename F>
std::uint32_t per_channel(std::uint32_t color, F f) {
  // Only the lower 24 bits are filled in, so whatever the colour carries in its top byte is
  // dropped.
  std::uint32_t out = 0;
  for (const int shift : {16, 8, 0}) {
    const auto v = static_cast<float>((color >> shift) & 255U);
    // The mask keeps one channel's result from spilling into its neighbour.
    out |= (static_cast<std::uint32_t>(j::round_channel(f(v))) & 255U) << shift;
  }
  return out;
}

float unit(float w) { return j::max(0.0f, j::min(1.0f, w)); }

}  // namespace

// Halves go up: 2.5 gives 3 and -2.5 gives -2. The sum is made in double because in float a value
// just under 0.5 plus 0.5 would round to 1 and be counted as one.
std::int32_t round_to_int(float x) { return j::to_int(std::floor(static_cast<double>(x) + 0.5)); }

std::int32_t count_between(float x, std::int32_t lo, std::int32_t hi) {
  // Rounds before it clamps, so 4.6 with limits 1 and 4 becomes 5 and then 4.
  const std::int32_t n = round_to_int(x);
  return n < lo ? lo : (n > hi ? hi : n);
}

float fade_alpha(const AuraParticle& p, float rise, float fall) {
  // rise and fall are slopes per unit of age, not durations. With rise 4, fall 2 and life 1, the
  // alpha is 0.4 at age 0.1, 1 in the middle and 0.5 at age 0.75. Past its life a particle gets 0,
  // not a negative alpha.
  return j::max(0.0f, j::min(1.0f, j::min(rise * p.age, fall * (p.life - p.age))));
}

// Swings between 0.1 and 1, so a twinkling particle never goes fully dark; the phase sets where in
// the swing each one starts.
float twinkle(const AuraParticle& p, float rate) { return j::sin(rate * p.age + p.phase * 40.0f) * 0.45f + 0.55f; }

std::uint32_t scale_color(std::uint32_t color, float k) {
  return per_channel(color, [k](float v) { return v * k; });
}

std::uint32_t lift_color(std::uint32_t color, float w) {
  return static_cast<std::uint32_t>(kill::mix_color(static_cast<std::int32_t>(color), 0xFFFFFF, w));
}

// Gives v * k + base for each channel; the bases are in the order red, green, blue, as n steps
// along with the shift.
std::uint32_t affine_color(std::uint32_t color, float k, const std::array<float, 3>& bases) {
  std::uint32_t out = 0;
  std::size_t n = 0;
  for (const int shift : {16, 8, 0}) {
    const auto v = static_cast<float>((color >> shift) & 255U);
    out |= (static_cast<std::uint32_t>(j::round_channel(v * k + bases[n++])) & 255U) << shift;
  }
  return out;
}

std::uint32_t mix_toward(std::uint32_t color, std::uint32_t toward, float w) {
  // Works out the target's share unrounded and leaves the single rounding to affine_color: a
  // channel of 100 toward 200 at w 0.25 is 75 + 50 = 125.
  auto part = [&](int shift) { return static_cast<float>((toward >> shift) & 255U) * w; };
  return affine_color(color, 1.0f - w, {part(16), part(8), part(0)});
}

std::uint32_t pale_color(const Aura& aura, std::int32_t color, float mix, float hue) {
  if (color == 0) return 0xFFFFFF;
  // A tenth of the way to white: 25.5 is a tenth of 255, so 0 rises to 25.5 and 255 stays 255.
  return per_channel(particle_color(aura, color, mix, hue), [](float v) { return v * 0.9f + 25.5f; });
}

std::uint32_t dragon_color(const Aura& aura, std::int32_t color, bool dark, float amount) {
  if (color == aura_fx::kCyclingHue) {
    // The hue goes round once in 12.5 units of time. The dark dragon runs 0.665 of a turn ahead,
    // 0.48 from the 6 added to the time and 0.185 on top. Dropping the whole turns keeps the
    // argument below 6: time 15 gives 1.2, then 0.2, then 1.2 on the scale of six.
    const float b = ((dark ? 6.0f : 0.0f) + aura.time) * 0.08f + (dark ? 0.185f : 0.0f);
    return static_cast<std::uint32_t>(kill::hue_color((b - std::trunc(b)) * 6.0f, 0.75f, 0.25f));
  }
  // Darkens by 15 % at most, however large the amount; the light dragon is mixed toward cream
  // instead.
  if (dark) return scale_color(particle_color(aura, color, 1.0f, 0.0f), 1.0f - unit(amount * 0.15f));
  return static_cast<std::uint32_t>(kill::mix_color(static_cast<std::int32_t>(particle_color(aura, color, 0.0f, 0.0f)),
                                                    kCream, amount * 0.25f));
}

const j::FloatArray& quad_corners() {
  // Four corners of three floats, one buffer per thread, reused to avoid an allocation per panel.
  // The next push_panel on the thread overwrites it, so nobody may hold on to the contents.
  thread_local const j::FloatArray corners = j::FloatArray::make(12);
  return corners;
}

std::uint32_t material_cell(std::int32_t material) {
  // The cells have a gap: material 51 is cell 463 and material 52 is cell 468.
  return static_cast<std::uint32_t>(material < 52 ? material + 412 : material + 416);
}

// Draws a square panel centred on (x, y, z) from two half-edge vectors. With yaw and tilt 0 it
// stands upright, u along x and v along y; a tilt of a quarter turn swings v onto z and lays it
// flat.
void push_panel(DrawSink& sink, std::int32_t material, std::uint32_t color, float x, float y, float z, float half,
                float yaw, float tilt, float alpha) {
  const float cy = j::cos(yaw), sy = j::sin(yaw);
  const float ct = j::cos(tilt), st = j::sin(tilt);
  const float u[3] = {half * cy, 0.0f, half * sy};
  const float v[3] = {half * (-sy * st), half * ct, half * (cy * st)};
  const float c[3] = {x, y, z};
  // C - U + V, C - U - V, C + U - V, C + U + V.
  constexpr float kAlongU[4] = {-1, -1, 1, 1};
  // Read with kAlongU, the signs walk round the outline; swapping two entries would cross the
  // edges of the quad.
  constexpr float kAlongV[4] = {1, -1, -1, 1};
  const j::FloatArray& corners = quad_corners();
  for (int k = 0; k < 4; ++k) {
    for (int a = 0; a < 3; ++a) corners[k * 3 + a] = c[a] + kAlongU[k] * u[a] + kAlongV[k] * v[a];
  }
  sink.push_quad(corners, material_cell(material), color, alpha);
}

void push_block(DrawSink& sink, std::uint32_t color, float x, float y, float z, float hx, float hy, float hz, float yaw,
                float pitch, float alpha) {
  kill::push_box(sink, kPlainBlock, static_cast<std::int32_t>(color), x, y, z, hx, hy, hz, yaw, pitch, alpha);
}

void push_cube(DrawSink& sink, std::uint32_t color, float x, float y, float z, float half, float yaw, float pitch,
               float alpha) {
  push_block(sink, color, x, y, z, half, half, half, yaw, pitch, alpha);
}

// Each call advances aura.rng and gives a new colour, so the result has to be stored if a particle
// is to keep it from frame to frame.
std::uint32_t random_particle_color(Aura& aura, std::int32_t color) {
  if (color == aura_fx::kCyclingHue)
    return static_cast<std::uint32_t>(kill::hue_color(aura.rng.next_float() * 6.0f, 0.7f, 0.3f));
  if (color == 0) return kPartyColors[aura.rng.next_int(6)];
  const float mix = aura.rng.next_float();
  return particle_color(aura, color, mix, 0.0f);
}

void draw_particle(const Aura& aura, const AuraParticle& p, float size, std::int32_t color, float x, float y, float z,
                   float life_fraction, DrawSink& sink) {
  // Holds references to the aura, the particle and the sink, so it is only good during this call
  // and must not be kept.
  const ParticleAt at{aura, p, size, color, x, y, z, life_fraction, sink};
  switch (aura.kind) {
    case kSeraph: draw_seraph_particle(at); break;
    case kSakura: draw_sakura_particle(at); break;
    case kGalaxy: draw_galaxy_particle(at); break;
    case kCrystal: draw_crystal_particle(at); break;
    case kSoul: draw_soul_particle(at); break;
    case kButterfly: draw_butterfly_particle(at); break;
    case kBass: draw_bass_particle(at); break;
    case kFirework: draw_firework_particle(at); break;
    case kDragon: draw_dragon_particle(at); break;
    case kRibbon: draw_ribbon_particle(at); break;
    case kRaincloud: draw_raincloud_particle(at); break;
    case kKoi: draw_koi_particle(at); break;
    case kBlades: draw_blades_particle(at); break;
    case kLantern: draw_lantern_particle(at); break;
    case kChrono: draw_chrono_particle(at); break;
    case kPyjama: draw_pyjama_particle(at); break;
    case kLucky: draw_lucky_particle(at); break;
    case kPayday: draw_payday_particle(at); break;
    case kRunes: draw_runes_particle(at); break;
    case kToxic: draw_toxic_particle(at); break;
    case kIsles: draw_isles_particle(at); break;
    default: break;  // cosmos, stacker, satellite and dominoes have no particles
  }
}

void base_draw(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  // Payday, runes, toxic and isles appear in this switch and in draw_particle; cosmos, stacker,
  // satellite and dominoes only here. A kind without a case draws nothing and gives no error, so a
  // new one has to be entered wherever it has something to draw.
  switch (aura.kind) {
    case kPayday: draw_payday(aura, color, sink, size); break;
    case kCosmos: draw_cosmos(aura, color, sink, size); break;
    case kRunes: draw_runes(aura, color, sink, size); break;
    case kToxic: draw_toxic(aura, color, sink, size); break;
    case kStacker: draw_stacker(aura, color, sink, size); break;
    case kSatellite: draw_satellite(aura, color, sink, size); break;
    case kDominoes: draw_dominoes(aura, color, sink, size); break;
    case kIsles: draw_isles(aura, color, sink, size); break;
    default: break;  // kinds below 29 have no shapes here
  }
}

}  // namespace dori_ui::effects::aura
