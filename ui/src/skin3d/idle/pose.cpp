/*
 * Computes the pose of an idling player figure as a plain function of time and lays an emote clip
 * over it. The clock becomes a steady sway and two occasional pulses, which idle_pose mixes with
 * the wave weight and the drag angle. blend_clip then pulls that finished pose towards the sampled
 * clip, so it has to run after idle_pose on the same Pose. The Clip belongs to the caller, who
 * drops it once blend_clip returns false. Angles are in degrees, except those the sampler gives in
 * radians.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dori/ui/skin3d/idle_pose.hpp"

namespace dori_ui::skin3d::idle {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

double plus(double v) { return std::max(v, 0.0); }

// The sampler's rest pose, in clip space (y 8 more than in model space).
dori_core::data::emotes::Pose rest_pose() {
  dori_core::data::emotes::Pose p{};
  const double at[6][3] = {{0, 0, 0}, {0, 0, 0}, {-5, 2, 0}, {5, 2, 0}, {-1.9, 12, 0}, {1.9, 12, 0}};
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t k = 0; k < 3; ++k) p[i * 6 + k] = static_cast<float>(at[i][k]);
  }
  return p;
}

}  // namespace

// Runs from 0 to 1 with flat ends, so fades start and stop without a jerk. It does not clamp:
// callers must pass 0 to 1.
double smooth(double x) { return (3 - 2 * x) * x * x; }

// Rises for 0.35 s, holds until 1.65 s and falls to 0 at 2.1 s; an age of 1.875 gives 0.5. A
// negative age means no wave.
double wave_weight(double age) {
  if (age < 0 || age >= 2.1) return 0;
  if (age < 0.35) return smooth(std::min(age / 0.35, 1.0));
  if (age <= 1.65) return 1;
  return smooth(std::clamp((2.1 - age) / 0.45, 0.0, 1.0));
}

// Brings an angle to -180 to 180 by taking off whole turns: 190 becomes -170.
double wrap_degrees(double degrees) { return degrees - std::nearbyint(degrees / 360) * 360; }

// Wrapping first sends the figure back the short way: 350 counts as -10, and a dt of 0.05 leaves
// -9.4. The cap at 1 keeps a long step from overshooting zero.
double drag_return(double offset, double dt) { return wrap_degrees(offset) * (1 - std::min(1.2 * dt, 1.0)); }

Signals signals(double t) {
  Signals s;
  s.a = std::sin(0.85 * t);
  const double p = std::fmod(t, 9) / 9;
  // One half-sine in the first 28% of each 9 s, with its sign flipped in every second period. At t
  // = 10.26, p is 0.14 and the sine is 1, and period 1 is odd, so s1 is -1.
  s.s1 = p < 0.28 ? std::sin(std::numbers::pi * p / 0.28) : 0;
  if (static_cast<std::int64_t>(std::trunc(t / 9)) % 2 != 0) s.s1 = -s.s1;
  const double q = std::fmod(t, 16) / 16;
  s.s2 = q > 0.9 ? std::sin(std::numbers::pi * (q - 0.9) / 0.1) : 0;
  return s;
}

Pose idle_pose(double t, double wave, double wave_age, double drag) {
  const auto [a, s1, s2] = signals(t);
  const double breath = std::sin(1.3 * t);
  const double lift = -0.14 * breath - 0.9 * s2;
  const double w = wave;
  Pose p;
  p.parts[0] = {{0, -8 + lift, 0}, 2.5 * a, 16 * std::sin(0.53 * t) + 8 * std::sin(0.21 * t) + 28 * s1,
                5 * std::sin(0.37 * t) - 1.5 * breath - 4 * s2};
  p.parts[1] = {{0, -8 + lift, 0}, -2.2 * a, 9 * s1, 0};
  // The wave takes this arm over by weight: at w = 1 the idle swing is gone and the first angle
  // moves between 132 and 164 degrees.
  p.parts[2] = {{-5, -6 + lift, 0},
                (1 - w) * (5 + 1.6 * breath + 2.5 * plus(a) + 8 * s2) + w * (148 + 16 * std::sin(10.5 * wave_age)), 0,
                (1 - w) * (9 * std::sin(1.05 * t) + 6 * s1)};
  p.parts[3] = {{5, -6 + lift, 0}, -5 - 1.6 * breath - 2.5 * plus(-a) - 8 * s2, 0, 6 * s1 - 9 * std::sin(1.05 * t)};
  p.parts[4] = {{-1.9, 4, 0}, 1.2 * a + 1.5, 0, -4 * s2 - 7 * plus(-a)};
  p.parts[5] = {{1.9, 4, 0}, 1.2 * a - 1.5, 0, -4 * s2 - 7 * plus(a)};
  p.yaw = (1 - 0.85 * w) * (18 + 20 * std::sin(0.31 * t) + 12 * s1) + drag;
  p.offset = {0.35 * a, 0.3 * std::sin(1.3 * t + 0.6) - 1.2 * s2};
  return p;
}

double clip_length(const dori_core::data::emotes::Emote& emote) {
  // The time between first and last frame: 31 frames at 30 fps last 1 s. Fewer than 3 frames count
  // as one step.
  const double frames = emote.frame_count >= 3 ? emote.frame_count - 1.0 : 1.0;
  return emote.fps > 0 ? frames / emote.fps : 0;
}

bool blend_clip(Pose& pose, Clip& clip, std::uint64_t now, std::optional<std::uint64_t> last_interaction,
                double drag) {
  const dori_core::data::emotes::Emote& e = *clip.emote;
  // The comparison is strict, so an interaction in the very frame that starts the clip does not
  // stop it.
  if (e.loop && !clip.stopped && last_interaction && *last_interaction > clip.start) clip.stopped = now;
  const double g = static_cast<double>(now - clip.start) / 1e9;
  const double length = clip_length(e);
  const double end = clip.stopped ? static_cast<double>(*clip.stopped - clip.start) / 1e9 : e.loop ? 12.0 : length;
  if (g > end + 0.3) return false;
  // Fade-in and fade-out are multiplied, so a clip stopped during its fade-in goes out from the
  // weight it has reached, without a jump.
  double m = smooth(std::min(g / 0.22, 1.0));
  if (g > end) m *= 1 - smooth(std::clamp((g - end) / 0.3, 0.0, 1.0));
  // The floor of 0.05 keeps fmod from dividing by a zero length. A clip that does not loop holds
  // its last frame while it fades out.
  const double at = e.loop ? std::fmod(g, std::max(length, 0.05)) : std::min(g, length);
  dori_core::data::emotes::Pose sampled = rest_pose();
  const std::optional<dori_core::data::emotes::LimbBends> bends = e.sample(at * e.fps, sampled);
  for (std::size_t i = 0; i < 6; ++i) {
    PartPlace& part = pose.parts[i];
    const float* s = &sampled[i * 6];
    const scene3d::Vec3 clip_at{s[0], s[1] - 8.0, s[2]};
    for (std::size_t k = 0; k < 3; ++k) part.position[k] += m * (clip_at[k] - part.position[k]);
    // Blends along the shorter arc: from idle 170 to clip -170 the difference of -340 wraps to 20,
    // so the part turns on to 190 instead of swinging back.
    const auto blend = [m](double idle, float radians) {
      return idle + m * wrap_degrees(radians * kDegreesPerRadian - idle);
    };
    part.x = blend(part.x, s[3]);
    part.y = blend(part.y, s[4]);
    part.z = blend(part.z, s[5]);
  }
  for (std::size_t l = 0; l < 4; ++l) {
    pose.bends[l] = bends ? std::array<float, 2>{static_cast<float>((*bends)[2 * l] * m),
                                                 static_cast<float>((*bends)[2 * l + 1] * m)}
                          : std::array<float, 2>{0, 0};
  }
  pose.yaw += m * (drag + 10 - pose.yaw);
  pose.offset = {pose.offset[0] * (1 - m), pose.offset[1] * (1 - m)};
  return true;
}

}  // namespace dori_ui::skin3d::idle
