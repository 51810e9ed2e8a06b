/*
 * Pauses registered animations while one watched window is unfocused, minimized, closed or without
 * recent input, and replays them once it is in use again. Input handlers and window hooks stamp
 * activity in a per-thread gate; update combines that with the window's state into one effective
 * flag and, when the flag changes, holds or replays animations and then tells the listeners. A
 * repeating timeline runs tick to notice that input has stopped and is paused by it, so fresh
 * activity has to replay it. install must come first, since update does nothing while no window is
 * recorded.
 */
#include "dori/ui/render_gate.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "dori/test_aid.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::render_gate {

namespace {

using std::chrono::milliseconds;

bool in_state(const ui::Ui& ui, std::size_t index, anim::State state) {
  const anim::Animation* a = ui.animation(index);
  return a && a->state == state;
}

// Whether `since` lies less than `limit` in the past (or in the future).
bool recent(const std::optional<dori::clock::SteadyTime>& since, milliseconds limit) {
  if (!since) return false;
  const auto now = dori::clock::steady_now();
  // The limit itself is outside: with 150 ms, 149 ms ago is recent and 150 ms ago is not.
  return now < *since || now - *since < limit;
}

void add_once(std::vector<std::size_t>& list, std::size_t index) {
  if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
}

// Records activity; true when the gate was idle before.
bool mark_active() {
  Gate& g = gate();
  g.last_activity = dori::clock::steady_now();
  const bool was_active = g.active;
  g.active = true;
  return !was_active;
}

void replay_timeline(ui::Ui& ui) {
  const std::optional<std::size_t> timeline = gate().timeline;
  if (timeline && in_state(ui, *timeline, anim::State::Paused)) ui.play(*timeline);
}

}  // namespace

Gate& gate() {
  thread_local Gate state;
  return state;
}

std::chrono::milliseconds idle_after_from(const char* text) {
  return dori::test_aid::shortened(text, Gate{}.idle_after);
}

void install(ui::Ui& ui, std::size_t window) {
  gate().window = window;
  gate().ui = ui.serial();
  // No input yet: an untouched window costs nothing from its first second.
  gate().last_activity.reset();
  gate().focused_before = false;
  if (window >= ui.windows().size()) return;
  using event::EventType;
  for (EventType type : {EventType::Pressed, EventType::Released, EventType::Moved, EventType::Dragged,
                         EventType::Scroll, EventType::KeyPressed, EventType::KeyReleased}) {
    ui.add_event_handler(ui.windows()[window].root, type,
                         [type](ui::Ui& u, event::InputEvent&) { open_for_input(u, type); }, true);
  }
  // A single keyframe at the end of a 1000 ms cycle runs tick about once a second, so idleness is
  // noticed up to a second late.
  const std::size_t timeline = ui.add_animation(
      anim::AnimationKind::Timeline, {}, {{1000.0, {}, anim::make_action([](ui::Ui& u) { tick(u); })}}, 1000.0);
  ui.animation(timeline)->set_cycle_count(-1);
  ui.play(timeline);
  gate().timeline = timeline;
  auto hook = [](auto fn) { return std::make_shared<const std::function<void(ui::Ui&, std::size_t)>>(fn); };
  ui.windows()[window].handlers.push_back(
      {event::kWindowFocusChanged, hook([](ui::Ui& u, std::size_t w) { open_for_window(u, w); })});
  ui.windows()[window].handlers.push_back(
      {event::kWindowMinimizedChanged, hook([](ui::Ui& u, std::size_t) { update(u); })});
}

void forget_ui(const ui::Ui& ui) {
  Gate& g = gate();
  if (g.ui && *g.ui != ui.serial()) return;
  // Starting from a fresh gate drops the window, timeline and animation indices, which mean
  // nothing without that UI; listeners and the idle span carry over.
  Gate fresh;
  fresh.listeners = std::move(g.listeners);
  fresh.idle_after = g.idle_after;
  g = std::move(fresh);
}

void forget(std::size_t animation) {
  Gate& g = gate();
  // An index left in a list would let a later update pause or replay whatever that index then
  // names.
  for (std::vector<std::size_t>* list : {&g.registered, &g.screen_managed, &g.held}) std::erase(*list, animation);
}

void register_animation(ui::Ui& ui, std::size_t animation) {
  add_once(gate().registered, animation);
  if (!gate().effective) hold(ui, animation);
}

void hold(ui::Ui& ui, std::size_t animation) {
  // An animation its owner has already paused does not enter the held list, so reopening the gate
  // leaves it paused.
  if (!in_state(ui, animation, anim::State::Running)) return;
  ui.pause_animation(animation);
  gate().held.push_back(animation);
}

void open(ui::Ui& ui) {
  // Repeated input ends here, but mark_active has still refreshed the time that tick measures
  // from.
  if (!mark_active()) return;
  replay_timeline(ui);
  update(ui);
}

void open_for_input(ui::Ui& ui, event::EventType type) {
  if (type == event::EventType::Scroll) gate().last_scroll = dori::clock::steady_now();
  open(ui);
}

void open_for_window(ui::Ui& ui, std::size_t window) {
  // The focus a window gets as it first opens is the window manager's; the
  // player coming back to it is activity.
  if (window < ui.windows().size() && ui.windows()[window].system_focus &&
      std::exchange(gate().focused_before, true)) {
    // Reached from the second focus gain on: the first finds focused_before false and merely sets
    // it.
    mark_active();
    replay_timeline(ui);
  }
  update(ui);
}

void update(ui::Ui& ui) {
  const std::optional<std::size_t> window = gate().window;
  if (!window) return;
  const bool shown = *window < ui.windows().size() && ui.windows()[*window].open &&
                     ui.windows()[*window].system_focus && !ui.windows()[*window].minimized;
  const bool effective = gate().active && shown;
  if (effective == gate().effective) return;
  // Stored before anything is played, paused or told, so a nested update returns early and a
  // listener reads the new state.
  gate().effective = effective;
  perf::write_line(effective ? "render_gate active=true" : "render_gate active=false");
  if (effective) {
    gate().last_opened = dori::clock::steady_now();
    const std::vector<std::size_t> held = std::exchange(gate().held, {});
    for (std::size_t index : held) {
      if (in_state(ui, index, anim::State::Paused)) ui.play(index);
    }
  } else {
    const std::vector<std::size_t> registered = gate().registered;
    for (std::size_t index : registered) hold(ui, index);
  }
  // A copy, because a listener may add another one while the loop runs.
  const std::vector<Listener> listeners = gate().listeners;
  for (const Listener& listener : listeners) (*listener)(ui, effective);
}

void tick(ui::Ui& ui) {
  const bool active = recent(gate().last_activity, gate().idle_after);
  if (active != gate().active) {
    gate().active = active;
    update(ui);
  }
  const std::optional<std::size_t> timeline = gate().timeline;
  // An idle gate needs no ticks; the timeline stays paused until replay_timeline starts it again.
  if (!active && timeline && in_state(ui, *timeline, anim::State::Running)) ui.pause_animation(*timeline);
}

bool scrolled_recently() { return recent(gate().last_scroll, milliseconds(150)); }

// Measures from the last opening, so it is true for the first 150 ms after that and false later,
// even while the gate stays open.
bool is_active() { return recent(gate().last_opened, milliseconds(150)); }

void add_listener(Listener listener) { gate().listeners.push_back(std::move(listener)); }

void manage_on_screen(const std::vector<std::size_t>& animations) {
  for (std::size_t index : animations) add_once(gate().screen_managed, index);
}

}  // namespace dori_ui::render_gate
