#include "dori/ui/anim/pulse.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dori/clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::anim {

namespace {

bool actions_only(const Animation& a) {
  if (a.factory || !(a.duration > 0) || a.auto_reverse) return false;
  if (a.kind != AnimationKind::Timeline && a.kind != AnimationKind::Pause) return false;
  return std::all_of(a.key_frames.begin(), a.key_frames.end(), [](const KeyFrame& k) { return k.values.empty(); });
}

// Milliseconds until the next action of an action-only record.
double until_next_action(const Animation& a) {
  const double t = a.elapsed - a.delay;
  const double d = a.duration;
  double remaining = 0;
  if (a.kind == AnimationKind::Pause) {
    remaining = d * (a.cycle_count < 2 ? 1 : a.cycle_count) - t;
  } else if (t < 0) {
    remaining = -t;
  } else {
    const double phase = std::fmod(t, d);
    double next = d;
    for (const KeyFrame& k : a.key_frames) {
      if (k.time > phase + 0.000001) next = std::min(next, k.time);
    }
    remaining = next - phase;
  }
  return std::clamp(remaining / std::max(std::abs(a.rate), 0.01), 4.0, 60000.0);
}

}  // namespace

std::optional<double> pulse_wait_ms(const ui::Ui& ui) {
  std::optional<double> frame;
  std::optional<double> gated;
  std::optional<double> scheduled;
  auto lower = [](std::optional<double>& slot, double v) { slot = slot ? std::min(*slot, v) : v; };
  const render_gate::Gate& gate = render_gate::gate();
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const Animation* a = ui.animation(i);
    if (!a || a->parent || a->state != State::Running) continue;
    if (actions_only(*a)) {
      lower(scheduled, until_next_action(*a));
    } else if (std::count(gate.registered.begin(), gate.registered.end(), i) ||
               std::count(gate.screen_managed.begin(), gate.screen_managed.end(), i)) {
      lower(gated, 33.0);
    } else {
      lower(frame, 16.0);
    }
  }
  if (frame) return std::min({*frame, gated.value_or(*frame), scheduled.value_or(*frame)});
  if (gated) return gated;
  return scheduled;
}

bool pulse(ui::Ui& ui, bool fixed_step) {
  ui.run_posted_tasks();
  std::vector<QueuedAction> actions = step_animations(ui, fixed_step);
  run_actions(ui, std::move(actions));
  const bool running = busy(ui);
  ui.layout();
  if (ui.local_task_count() > 0) {
    ui.pulse_wake_delay() = std::chrono::milliseconds(0);
    return true;
  }
  const std::optional<double> wait = pulse_wait_ms(ui);
  ui.anim_clock().planned_wait_ms = wait && *wait > 16.0 ? *wait : 0;
  ui.pulse_wake_delay().reset();
  if (wait) ui.pulse_wake_delay() = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(*wait)));
  return running;
}

}  // namespace dori_ui::anim
