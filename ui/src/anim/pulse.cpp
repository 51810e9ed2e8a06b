#include "dori/ui/anim/pulse.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <unordered_map>
#include <cmath>
#include <limits>

#include "dori/clock.hpp"
#include "dori/guards.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::anim {

namespace {

// Its key frames only carry actions.
bool without_values(const Animation& a) {
  return !a.factory &&
         std::all_of(a.key_frames.begin(), a.key_frames.end(), [](const KeyFrame& k) { return k.values.empty(); });
}

bool actions_only(const Animation& a) {
  if (!(a.duration > 0) || a.auto_reverse) return false;
  if (a.kind != AnimationKind::Timeline && a.kind != AnimationKind::Pause) return false;
  return without_values(a);
}

void write_state_lines(const ui::Ui& ui) {
  perf::write_line(running_line(ui, render_gate::gate().effective));
  std::unordered_map<std::string, std::uint32_t> counts = perf::take_counts();
  perf::write_line(paint_requests_line({std::make_move_iterator(counts.begin()), std::make_move_iterator(counts.end())}));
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

bool timer_running(const FrameTimer& t) { return t.slot != kTimerFree && t.active; }

// Whether the running timer asks for pulses: paced picture loops only while the
// gate is open and their node was on screen.
bool timer_wakes(const FrameTimer& t, bool gate_open) {
  return timer_running(t) && (t.slot != kTimerGated || (gate_open && !t.idle));
}

// Calls the active timers as they are now: timers registered or stopped by
// a handler take effect from the next pulse. A timer freed by a handler
// before its turn is not called: its slot may hold another timer by then,
// which the freed handler would stop or start as its own.
void run_frame_timers(ui::Ui& ui) {
  struct Due {
    std::shared_ptr<const std::function<void(ui::Ui&, std::uint64_t)>> handler;
    const char* name;
    bool frame_clock;
    std::size_t slot;
  };
  std::vector<Due> due;
  for (std::size_t i = 0; i < ui.frame_timers().size(); ++i) {
    const FrameTimer& t = ui.frame_timers()[i];
    if (timer_running(t) && t.handler) due.push_back({t.handler, t.name, t.frame_clock, i});
  }
  if (due.empty()) return;
  const Clock& clock = ui.anim_clock();
  std::uint64_t since_first_ns = 0;
  if (clock.first && clock.previous && *clock.previous > *clock.first) {
    since_first_ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(*clock.previous - *clock.first).count());
  }
  for (const auto& [handler, name, on_frame_clock, slot] : due) {
    if (slot >= ui.frame_timers().size() || ui.frame_timers()[slot].handler != handler) continue;
    // A fixed clock holds the paced loops too: a picture of a turning
    // figure or a waving cloak is the same on every run.
    const std::uint64_t time_ns = ui.fixed_clock() ? ui.clock_ms() * 1'000'000
                                  : on_frame_clock ? clock.elapsed_ns
                                                   : since_first_ns;
    const auto start = dori::clock::steady_now();
    (*handler)(ui, time_ns);
    if (!perf::open()) continue;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - start).count();
    if (us >= 3001) perf::write_line("slow_timer " + std::to_string(us) + " " + name);
  }
}

// Opens the hovered node's tooltip once it has been hovered for its delay;
// whether it opened one.
bool open_due_tooltip(ui::Ui& ui) {
  ui::PointerState& ps = ui.pointer();
  if (!ps.hover_since || ps.shown_tooltip || !ps.tooltip_armed || !ps.tooltip_candidate) return false;
  const node::NodeId owner = *ps.tooltip_candidate;
  const node::Node* n = ui.node(owner);
  if (!n || !n->tooltip) return false;
  const std::shared_ptr<const ui::Tooltip> tip = n->tooltip;
  const auto hovered = dori::clock::steady_now() - *ps.hover_since;
  if (hovered < std::chrono::milliseconds(tip->show_delay_ms)) return false;
  const node::NodeId label = ui.label(node::kLabel, "Label", {"label"}, tip->text ? *tip->text : std::string());
  ui.add_class(label, "tooltip");
  ui.add_class(label, "tooltip-popup");
  ui.set_wrap_text(label, tip->wrap_text);
  if (tip->style) ui.set_style(label, *tip->style);
  // Styled as the owner's child, and never in the pointer's way.
  ui.node(label)->anchor = owner;
  ui.node(label)->mouse_transparent = true;
  popup::PopupOptions options;
  options.keep_inside = true;
  const std::uint64_t handle = ui.show_popup(ps.tooltip_window, label, options, ps.last_x + 10.0, ps.last_y + 12.0);
  popup::Popup* shown = ui.find_popup(handle);
  if (!shown) {
    ui.destroy(label);  // the window is gone
    return false;
  }
  // Each showing makes a new label: the closed one goes.
  shown->on_close = std::make_shared<const std::function<void(ui::Ui&)>>([label](ui::Ui& u) { u.destroy(label); });
  ps.shown_tooltip = std::make_pair(handle, owner);
  ui.fire(owner, event::kShowingChanged);
  return true;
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
  const bool gate_open = gate.effective;
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  for (const FrameTimer& t : ui.frame_timers()) {
    if (!timer_wakes(t, gate_open)) continue;
    const double pace = t.pace ? *t.pace : 16.0;
    const double wait = picture_wait_ms(t, now);
    if (!gate_open) {
      lower(scheduled, 200.0);
    } else if (pace >= 30.0) {
      lower(gated, wait);
    } else {
      lower(frame, wait);
    }
  }
  if (frame) return std::min({*frame, gated.value_or(*frame), scheduled.value_or(*frame)});
  if (gated) return gated;
  return scheduled;
}

std::string running_line(const ui::Ui& ui, bool gate_open) {
  std::string list;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const Animation* a = ui.animation(i);
    if (!a || a->parent || a->state != State::Running) continue;
    // The shortest text that reads back as the same number.
    char cycle[32];
    const auto end = std::to_chars(cycle, cycle + sizeof cycle, a->duration).ptr;
    list += " anim#" + std::to_string(i) + "(cycle " + std::string(cycle, end) + " ms, cycles " +
            std::to_string(a->cycle_count) + ", " + (without_values(*a) ? "actions only" : "values") + ")";
  }
  for (std::size_t i = 0; i < ui.frame_timers().size(); ++i) {
    if (timer_running(ui.frame_timers()[i])) list += " timer#" + std::to_string(i);
  }
  if (list.size() > 300) list.resize(300);
  return std::string("running gate=") + (gate_open ? "true " : "false ") + list;
}

std::string paint_requests_line(std::vector<std::pair<std::string, std::uint32_t>> counts) {
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string line = "paint_requests ";
  for (std::size_t i = 0; i < counts.size() && i < 14; ++i) {
    if (i > 0) line += " | ";
    line += std::to_string(counts[i].second) + "x " + counts[i].first;
  }
  return line;
}

bool pulse(ui::Ui& ui, bool fixed_step) {
  const auto on_ui = dori::thread::mark_ui_thread();
  ui.run_posted_tasks();
  std::vector<QueuedAction> actions = step_animations(ui, fixed_step);
  if (perf::open() && ui.anim_clock().pulses % 300 == 0) write_state_lines(ui);
  run_frame_timers(ui);
  run_actions(ui, std::move(actions));
  const bool gate_open = render_gate::gate().effective;
  const bool running = busy(ui) || std::any_of(ui.frame_timers().begin(), ui.frame_timers().end(),
                                               [gate_open](const FrameTimer& t) { return timer_wakes(t, gate_open); });
  // The hover and a tooltip's node checked once this pass has placed the
  // nodes, before the delay's tooltip opens. What that changed (an opened
  // tooltip, a control shown on hover of a row built under a still pointer)
  // is placed before the frame, not drawn unplaced until the next one.
  ui.layout();
  event::rehover_at_rest(ui);
  const bool opened = open_due_tooltip(ui);
  if (opened || ui.needs_layout() || ui.needs_restyle()) ui.layout();
  // Frames use the sizes just laid out.
  scene3d::view::render_pending(ui);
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
