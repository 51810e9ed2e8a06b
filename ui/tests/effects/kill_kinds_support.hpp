#pragma once
// Helpers of the kill-kind tests: an effect stepped between two clocks, the
// particles it made, its frame at a clock drawn without stepping, the
// commands of one style, and the cubes a frame drew.

#include <algorithm>
#include <vector>

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::kill::kill_tests {

// One step of the effects' 30 Hz clock, as a float.
constexpr float kTick = 0.033333335f;

// An effect between two clocks, as if a step had just ended at `to`.
inline FxRef stepped(Kind kind, float from, float to) {
  FxRef fx = new_state(kind);
  fx->prev_time = from;
  fx->time = to;
  fx->started = from > 0.0f;
  tick(*fx);
  fx->started = true;
  return fx;
}

inline std::vector<std::int32_t> kinds_of(const KillFx& fx) {
  std::vector<std::int32_t> out;
  for (const ParticleRef& p : fx.particles) out.push_back(p->kind);
  return out;
}

inline std::size_t count_kind(const KillFx& fx, std::int32_t kind) {
  const auto k = kinds_of(fx);
  return static_cast<std::size_t>(std::count(k.begin(), k.end(), kind));
}

// The frame at clock t, drawn from the state without its particles.
inline std::vector<DrawCmd> own_frame(Kind kind, float t, std::int32_t choice = 0) {
  FxRef fx = new_state(kind);
  fx->time = t;
  fx->prev_time = t;
  fx->started = true;
  return draw_frame(*fx, choice, 420, 480, 0.45);
}

inline std::vector<DrawCmd> with_style(const std::vector<DrawCmd>& cmds, DrawKind kind, double style_or_cell) {
  std::vector<DrawCmd> out;
  for (const DrawCmd& c : cmds) {
    if (c.kind != kind) continue;
    const double code = kind == DrawKind::Quad ? c.param2 : static_cast<double>(c.style);
    if (code == style_or_cell) out.push_back(c);
  }
  return out;
}

// One cube of a frame's buffer, in the order the frame added it.
struct DrawnCube {
  float x, y, z, hx, hy, hz, yaw, tilt;
  std::int32_t color;
};

// The cubes the effect's frame at its clock added, read back from the
// buffer: the frame tail leaves the records and fills one order slot per cube.
inline std::vector<DrawnCube> drawn_cubes(KillFx& fx, std::int32_t choice = 0) {
  for (std::int32_t i = 0; i < kMaxCubes; ++i) fx.cube_order[i] = -1;
  (void)draw_frame(fx, choice, 420, 480, 0.45);
  std::vector<DrawnCube> out;
  for (std::int32_t i = 0; i < kMaxCubes && fx.cube_order[i] != -1; ++i) {
    auto at = [&](int f) { return fx.cube_data[8 * i + f]; };
    out.push_back({at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), fx.cube_colors[i]});
  }
  return out;
}

// The cubes of the kind's frame at clock t, without particles.
inline std::vector<DrawnCube> cubes_at(Kind kind, float t, std::int32_t choice = 0) {
  FxRef fx = new_state(kind);
  fx->time = t;
  fx->prev_time = t;
  fx->started = true;
  return drawn_cubes(*fx, choice);
}

}  // namespace dori_ui::effects::kill::kill_tests
