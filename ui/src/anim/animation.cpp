/*
 * Turns linear progress into eased progress, derives the key that groups a property's key values,
 * and rewraps or resets an animation record. The stepping code takes the blend factor of a segment
 * from ease. Frames already resolved for a run are kept, so a new interpolator shows only after
 * reset_run has dropped them.
 */
#include "dori/ui/anim/animation.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dori/splitmix64.hpp"

namespace dori_ui::anim {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// One coordinate of the cubic Bezier from 0 to 1 with inner points a and b.
double bezier(double a, double b, double g) {
  const double h = 1 - g;
  return 3 * a * g * h * h + 3 * b * g * g * h + g * g * g;
}

// Bisects for the g whose x coordinate is x and returns the y there. This needs x to grow with g,
// as it does with p[0] and p[2] within 0 to 1. For {0, 0, 1, 1} and x = 0.5 the first guess fits
// and gives 0.5.
double spline_at(const std::array<double, 4>& p, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  double g = x, low = 0, high = 1;
  for (int i = 0; i < 60; ++i) {
    const double bx = bezier(p[0], p[2], g);
    if (std::abs(bx - x) < 1e-9) break;
    if (bx < x) {
      low = g;
    } else {
      high = g;
    }
    g = (low + high) / 2;
  }
  return bezier(p[1], p[3], g);
}

}  // namespace

double Interpolator::ease(double t) const {
  const double x = clamp01(std::isnan(t) ? 0 : t);
  switch (kind) {
    case Kind::Linear:
      return x;
    case Kind::Discrete:
      return x >= 1 ? 1 : 0;
    case Kind::EaseIn:
      // The pieces join without a step: at x = 0.2 both give about 0.111.
      return clamp01(x < 0.2 ? 2.7777777777777777 * x * x : 1.1111111111111112 * x - 0.1111111111111111);
    case Kind::EaseOut:
      return clamp01(x > 0.8 ? -2.7777777777777777 * x * x + 5.555555555555555 * x - 1.7777777777777777
                             : 1.1111111111111112 * x);
    case Kind::EaseBoth:
      return clamp01(x < 0.2 ? 3.125 * x * x : x > 0.8 ? -3.125 * x * x + 6.25 * x - 2.125 : 1.25 * x - 0.125);
    case Kind::Spline:
      return spline_at(spline, x);
    case Kind::Custom:
      return custom ? (*custom)(x) : x;
  }
  return x;
}

std::uint64_t Target::property_key() const {
  std::uint64_t identity = 0;
  if (is_node()) {
    identity = (std::uint64_t{node.index} << 32) | node.generation;
  } else {
    const void* setter = kind == Kind::Custom ? static_cast<const void*>(set.get()) : set4.get();
    std::memcpy(&identity, &setter, sizeof setter);
  }
  // The kind is mixed in, so opacity and rotation of one node get different keys.
  return dori::splitmix64_mix(dori::splitmix64_mix(static_cast<std::uint64_t>(kind) + 1) ^ identity);
}

void Animation::set_interpolator(Interpolator interpolator) {
  if (!factory) return;
  auto inner = factory;
  factory = std::make_shared<const std::function<std::vector<KeyFrame>(ui::Ui&)>>(
      [inner, interpolator = std::move(interpolator)](ui::Ui& ui) {
        std::vector<KeyFrame> frames = (*inner)(ui);
        for (KeyFrame& frame : frames) {
          // Nothing eases towards a frame at time 0, so it keeps its interpolators.
          if (!(frame.time > 0)) continue;
          for (KeyValue& value : frame.values) value.interpolator = interpolator;
        }
        return frames;
      });
}

void Animation::reset_run() {
  elapsed = 0;
  start_values.clear();
  fired.clear();
  cycle_reached = 0;
  resolved.reset();
}

}  // namespace dori_ui::anim
