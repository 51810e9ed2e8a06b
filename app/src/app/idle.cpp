/*
 * Runs the idle check as a chain of timers. arm_idle_timer plays a Pause animation up to the
 * tracker's due time; when it finishes, idle::release gives a decision, apply_idle_decision
 * carries it out and the next timer is armed. The chain stops once the tracker has no delay, and
 * goes on only after another arm_idle_timer call.
 */
#include <algorithm>
#include <chrono>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/aura_fx/prewarm.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::ui::Ui;
namespace idle = dori_system::idle;

constexpr double kMinDelayMs = 50;
constexpr double kLateMs = 5;  // past the due time, so the tracker finds it come

// Only the latest armed timer acts.
thread_local std::uint64_t t_generation = 0;

void trim_caches() {
  dori_ui::aura_fx::clear_model_caches();
  dori_ui::app::request_render_purge();
}

}  // namespace

void App::arm_idle_timer(Ui& ui) {
  dori::clock::SteadyTime due;
  {
    auto tracker = idle_.borrow();
    if (!tracker->delay) return;
    due = tracker->next_check;
    // The earlier of the next check and the deadline, if one is set, is waited for.
    if (tracker->deadline && *tracker->deadline < due) due = *tracker->deadline;
  }
  // Outdates timers armed before: when they finish they remove their animation and return, so
  // repeated calls do not leave several chains running.
  const std::uint64_t generation = ++t_generation;
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  double delay = kMinDelayMs;
  // Due in 200 ms waits 205 ms; due in 10 ms gives 15, raised to 50. A due time already past also
  // waits 50.
  if (due > now) delay = std::max(std::chrono::duration<double, std::milli>(due - now).count() + kLateMs, kMinDelayMs);
  const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, delay);
  ui.animation(pause)->set_on_finished(
      dori_ui::anim::make_action([app = shared_from_this(), generation, pause](Ui& u) {
        u.remove_animation(pause);
        if (generation != t_generation) return;
        std::uint8_t decision = idle::kNothing;
        {
          // The borrow ends with this block, before arm_idle_timer borrows the tracker again.
          auto tracker = app->idle().borrow_mut();
          tracker->paints = u.paint_frames();
          if (tracker->delay) decision = idle::release(*tracker, dori::clock::steady_now());
        }
        app->apply_idle_decision(u, decision);
        app->arm_idle_timer(u);
      }));
  ui.play(pause);
}

void App::apply_idle_decision(Ui& ui, std::uint8_t decision) {
  switch (decision) {
    case idle::kReleaseNow: {
      // The page is kept and its nodes are parked before replace_children empties the host.
      keep_released_page(ui);
      const NodeId host = shell();
      for (const NodeId child : ui.children(host)) park_kept_nodes(ui, child);
      ui.replace_children(host, {});
      {
        auto state = state_.borrow_mut();
        state->leaving_page.reset();
        state->last_page.reset();
      }
      res::clear_cache();
      trim_caches();
      break;
    }
    case idle::kRestore: restore_released_page(ui); break;
    case idle::kTrim: trim_caches(); break;
    default: break;
  }
}

}  // namespace dori_launcher::app
