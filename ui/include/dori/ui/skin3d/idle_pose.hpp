#pragma once
// The idle figure's pose for a frame: a slow idle cycle (breathing, weight
// shift, looking around, a stretch), the right arm's wave, an emote clip
// blended over it and the user's drag offset.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "dori/core/data/emotes/animation.hpp"
#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::skin3d::idle {

// One part's place and angles in degrees about Z, Y and X.
struct PartPlace {
  scene3d::Vec3 position{};
  double z = 0, y = 0, x = 0;
};

// Head, body, right arm, left arm, right leg, left leg; the model's yaw and
// offset; the bends (angle, direction in radians) of the four limbs.
struct Pose {
  std::array<PartPlace, 6> parts{};
  double yaw = 0;
  std::array<double, 2> offset{};
  std::array<std::array<float, 2>, 4> bends{};
};

// smoothstep: (3 - 2x) x^2.
double smooth(double x);
// The wave's weight at its age in seconds: in over 0.35 s, held to 1.65 s,
// out by 2.1 s.
double wave_weight(double age);
// Degrees into [-180, 180], ties of the turn count to even.
double wrap_degrees(double degrees);
// The drag offset a frame of dt seconds leaves once the figure returns.
double drag_return(double offset, double dt);

// The weight shift a, the look-around s1 and the stretch s2 at t.
struct Signals {
  double a = 0, s1 = 0, s2 = 0;
};
Signals signals(double t);

// The idle pose at t with the wave's weight and age (-1: none) and the
// drag offset.
Pose idle_pose(double t, double wave, double wave_age, double drag);

// An emote clip that plays or stops.
struct Clip {
  std::shared_ptr<const dori_core::data::emotes::Emote> emote;
  std::uint64_t start = 0;               // ns
  std::optional<std::uint64_t> stopped;  // ns: stopping since
};

// A clip's length in seconds: its frames (one less from three on, else
// one) over its rate.
double clip_length(const dori_core::data::emotes::Emote& emote);

// Blends the clip over the pose at now; a looping clip stops at an
// interaction after its start. False once the clip is over (0.3 s after
// its end): the pose is left as it was.
bool blend_clip(Pose& pose, Clip& clip, std::uint64_t now, std::optional<std::uint64_t> last_interaction,
                double drag);

}  // namespace dori_ui::skin3d::idle
