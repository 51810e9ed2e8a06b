/*
 * Advances the running animations by one pulse: step_animations moves the clock, steps the root
 * records and returns the actions that came due, and run_actions runs them later. A root works out
 * its cycle and its time within it, then apply_at writes a timeline's values or hands the time
 * down to a composite's children. Setters, getters and factories called on the way may free or
 * replace records. The code therefore holds the run counter and key frames by shared pointer, and
 * looks the record up again after such calls.
 */
#include "dori/ui/anim/step.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <string>

#include "dori/ui/anim/paced_step.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::anim {

namespace {

using TK = Target::Kind;

// A key value of a property, read in place from the step's key frames.
struct Point {
  const Value* value = nullptr;
  double time = 0;
  const Interpolator* interpolator = nullptr;
};

// The key values of one property, gathered over the frames. It points into the frame list, which
// must outlive it.
struct Track {
  const Target* target = nullptr;
  std::uint64_t key = 0;
  std::vector<Point> points;
};

// The record at the index while it is still the one whose run counter is
// `cell`: a record freed, or replaced, by code the step called is left alone.
Animation* same_record(ui::Ui& ui, std::size_t index, const std::shared_ptr<std::uint32_t>& cell) {
  Animation* a = ui.animation(index);
  return a && a->run_counter == cell ? a : nullptr;
}

// The field an animatable node property lives in.
double* node_field(node::Node& n, TK kind) {
  // Null for kinds without a node field; callers check is_node first, as they dereference the
  // result.
  switch (kind) {
    case TK::Opacity: return &n.opacity;
    case TK::TranslateX: return &n.translate_x;
    case TK::TranslateY: return &n.translate_y;
    case TK::ScaleX: return &n.scale_x;
    case TK::ScaleY: return &n.scale_y;
    case TK::Rotate: return &n.rotate;
    case TK::LayoutX: return &n.layout_x;
    case TK::LayoutY: return &n.layout_y;
    case TK::PrefWidth: return &n.pref_width;
    case TK::PrefHeight: return &n.pref_height;
    case TK::MinHeight: return &n.min_height;
    case TK::MaxHeight: return &n.max_height;
    default: return nullptr;
  }
}

// The resolved style's value of a transform or opacity property.
std::optional<double> styled_value(const node::Node& n, TK kind) {
  if (!n.computed) return std::nullopt;
  const style::Style& s = *n.computed;
  switch (kind) {
    case TK::Opacity: return s.opacity;
    case TK::TranslateX: return s.translate_x;
    case TK::TranslateY: return s.translate_y;
    case TK::ScaleX: return s.scale_x;
    case TK::ScaleY: return s.scale_y;
    case TK::Rotate: return s.rotate;
    default: return std::nullopt;
  }
}

void write_number(ui::Ui& ui, const Target& target, double v) {
  if (target.kind == TK::Custom) {
    if (target.set) (*target.set)(ui, v);
    return;
  }
  if (!target.is_node()) return;
  node::Node* n = ui.node(target.node);
  if (!n) return;
  double* field = node_field(*n, target.kind);
  // An unchanged value asks for no layout or paint, which keeps a resting property cheap.
  if (*field == v && !std::isnan(v)) return;
  // A move, scale or turn repaints where it was too; what the node draws
  // in its own space is unchanged, so a kept picture of it still holds.
  if (target.kind != TK::Opacity && target.kind < TK::PrefWidth) ui.invalidate_placement(target.node);
  *field = v;
  if (target.kind == TK::Opacity) n->style.edit().opacity = v;
  // This and the range test above rely on the order in which the kinds are declared: a new kind
  // must go on the right side of PrefWidth.
  if (target.kind >= TK::PrefWidth) {
    ui.request_layout(target.node);
    return;
  }
  ui.request_placement_paint(target.node);
  if (target.kind == TK::LayoutX || target.kind == TK::LayoutY) {
    if (n->parent && ui.live(*n->parent) && ui.node(*n->parent)->kind.tag() == node::KindTag::Group) {
      ui.request_layout(*n->parent);
    }
  }
}

void write_value(ui::Ui& ui, const Target& target, const Value& value) {
  if (const auto* v4 = std::get_if<Vec4>(&value)) {
    if (target.kind == TK::CustomVec4 && target.set4) (*target.set4)(ui, *v4);
    return;
  }
  write_number(ui, target, std::get<double>(value));
}

// Values of different types cannot be mixed, so the end is taken at once. Numbers may overshoot:
// from 10 to 20 with k = 1.2 gives 22. A Vec4 stops at its ends.
Value blend(const Value& start, const Value& end, double k) {
  if (start.index() != end.index()) return end;
  if (const auto* a = std::get_if<double>(&start)) return (std::get<double>(end) - *a) * k + *a;
  const Vec4& a = std::get<Vec4>(start);
  const Vec4& b = std::get<Vec4>(end);
  if (k <= 0) return a;
  if (k >= 1) return b;
  Vec4 out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = (b[i] - a[i]) * k + a[i];
  return out;
}

// Tracks come in the order in which their properties first appear. Opacity keyed at 0 and 300 ms
// gives one track with two points.
std::vector<Track> tracks_of(const std::vector<KeyFrame>& frames) {
  std::vector<Track> tracks;
  for (const KeyFrame& frame : frames) {
    for (const KeyValue& kv : frame.values) {
      const std::uint64_t key = kv.target.property_key();
      auto it = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.key == key; });
      if (it == tracks.end()) it = tracks.insert(tracks.end(), Track{&kv.target, key, {}});
      it->points.push_back({&kv.value, frame.time, &kv.interpolator});
    }
  }
  return tracks;
}

void apply_timeline(ui::Ui& ui, std::size_t index, bool reversed, std::vector<Action>& actions, double t) {
  // Held here: a setter the step calls may end the run or free the record.
  const std::shared_ptr<const std::vector<KeyFrame>> held = resolved_frames(ui, index);
  if (!held) return;
  const std::vector<KeyFrame>& frames = *held;
  const Animation* first = ui.animation(index);
  if (!first) return;
  const std::shared_ptr<std::uint32_t> cell = first->run_counter;
  for (Track& track : tracks_of(frames)) {
    const Target& target = *track.target;
    // A dead node loses only its own track; the others still run.
    if (target.is_node() && !ui.live(target.node)) continue;
    // A total order even with NaN times, which a plain less-than would not give the sort. Stable
    // sorting keeps points of equal time in frame order, so the later one wins below.
    const auto earlier = [](const Point& a, const Point& b) { return std::strong_order(a.time, b.time) < 0; };
    // Key frames mostly come in order: no sort, and none of its scratch memory.
    if (!std::is_sorted(track.points.begin(), track.points.end(), earlier)) {
      std::stable_sort(track.points.begin(), track.points.end(), earlier);
    }
    // Fetched anew for each track, as the previous track's setter may have removed the record.
    Animation* rec = same_record(ui, index, cell);
    if (!rec) return;
    std::optional<Value> start;
    for (const auto& [key, value] : rec->start_values) {
      if (key == track.key) start = value;
    }
    if (!start) {
      // Read once and kept for the run. Read again at a later step, it would be the value this
      // animation had just written, and the blend would drift.
      start = start_value(ui, target, *track.points.front().value);
      // The getter is foreign code too, so the old pointer may no longer hold.
      rec = same_record(ui, index, cell);
      if (!rec) return;
      rec->start_values.emplace_back(track.key, *start);
    }
    double prev = 0;
    Value current = *start;
    bool segment = false;
    // Passed points move the segment's start, and the first one ahead is eased towards with its
    // own interpolator. With linear points 10 at 100 ms and 30 at 300 ms, t = 200 starts from 10
    // at 100, gets f = 0.5 and writes 20.
    for (const Point& p : track.points) {
      if (p.time <= t) {
        current = *p.value;
        prev = p.time;
        continue;
      }
      const double f = p.time - prev <= 0 ? 1 : (t - prev) / (p.time - prev);
      current = blend(current, *p.value, p.interpolator->ease(f));
      segment = true;
      break;
    }
    if (!segment) current = *track.points.back().value;
    write_value(ui, target, current);
  }

  std::vector<std::size_t> with_action;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].action) with_action.push_back(i);
  }
  std::stable_sort(with_action.begin(), with_action.end(), [&](std::size_t a, std::size_t b) {
    return std::strong_order(frames[a].time, frames[b].time) < 0;
  });
  // Going backwards, time falls from the end, so the later frame's action comes first.
  if (reversed) std::reverse(with_action.begin(), with_action.end());
  Animation* rec = same_record(ui, index, cell);
  if (!rec) return;
  for (std::size_t i : with_action) {
    const bool due = reversed ? frames[i].time >= t : t >= frames[i].time;
    // The fired list queues an action once per cycle; cycle_done empties it. Backwards at t = 250,
    // the frame at 300 is due and the one at 100 is not yet.
    if (!due || std::find(rec->fired.begin(), rec->fired.end(), i) != rec->fired.end()) continue;
    rec->fired.push_back(i);
    actions.push_back(frames[i].action);
  }
}

// The child's local time: t capped at its duration (a NaN duration caps nothing).
double child_time(double t, double duration) { return std::isnan(duration) ? t : std::min(t, duration); }

// Parallel children count their delays from the composite's start, sequential ones from the end of
// the child before. With delays 0 and 50 and durations 200 and 100, the second child starts at
// 250, so t = 300 puts the first at its end, 200, and the second at 50. Of a child's timing, only
// delay and duration are used here.
void apply_composite(ui::Ui& ui, std::size_t index, AnimationKind kind, bool reversed, std::vector<Action>& actions,
                     double t) {
  const Animation* rec = ui.animation(index);
  if (!rec) return;
  const std::vector<std::size_t> children = rec->children;
  double offset = 0;
  for (std::size_t child : children) {
    const Animation* c = ui.animation(child);
    if (!c) continue;
    // Copied before apply_at, which may free the child.
    const double delay = c->delay, duration = c->duration;
    const AnimationKind child_kind = c->kind;
    if (kind == AnimationKind::Parallel) {
      if (t >= delay) apply_at(ui, child, child_kind, reversed, actions, child_time(t - delay, duration));
      continue;
    }
    offset += delay;
    if (t >= offset) apply_at(ui, child, child_kind, reversed, actions, child_time(t - offset, duration));
    offset += duration;
  }
}

std::uint64_t cycle_index(double t, double d) {
  const double q = std::floor(t / d);
  // Also catches NaN. Converting a double outside the integer's range is undefined, hence the cap
  // below.
  if (!(q >= 0)) return 0;
  if (q >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(q);
}

// The index must name a live record; the caller has checked it.
void step_record(ui::Ui& ui, std::size_t index, double time_step, bool fixed_step, std::vector<QueuedAction>& queue) {
  Animation* rec = ui.animation(index);
  const std::shared_ptr<std::uint32_t> cell = rec->run_counter;
  // The time before the first pulse after a start does not belong to the run. Fixed steps count in
  // full from the first one.
  const double size = rec->just_played && !fixed_step ? 0 : time_step;
  rec->just_played = false;
  // The rate's sign is dropped: elapsed time only grows here.
  rec->elapsed += size * std::abs(rec->rate);
  const double t = rec->elapsed - rec->delay;
  if (t < 0) return;
  const double d = rec->duration;
  const std::int32_t count = rec->cycle_count;
  const std::uint64_t cycles = static_cast<std::uint64_t>(std::max<std::int32_t>(count, 1));
  // A negative count runs without end, and a count of 0 runs once.
  const double total = count < 0 ? std::numeric_limits<double>::infinity() : d * static_cast<double>(cycles);
  const bool auto_reverse = rec->auto_reverse;
  const AnimationKind kind = rec->kind;
  std::uint64_t s = 0;
  double p = 0;
  if (d > 0) {
    double u = 0;
    // At the end the last cycle stands at d, not at 0 of a cycle that never comes.
    if (t >= total) {
      s = cycles - 1;
      u = d;
    } else {
      s = cycle_index(t, d);
      u = t - static_cast<double>(s) * d;
    }
    // Odd cycles run backwards under auto_reverse: with d = 200, t = 250 is 50 into cycle 1, so p
    // = 150.
    p = auto_reverse && s % 2 == 1 ? d - u : u;
  }

  std::vector<Action> actions;
  // Closes the cycles left behind since the last step by applying each at its end, so a long step
  // does not lose their late actions. From cycle 0 to s = 2, cycles 0 and 1 are closed.
  for (std::uint64_t n = rec->cycle_reached; n < s;) {
    if (auto_reverse) {
      const bool odd = n % 2 == 1;
      apply_at(ui, index, kind, odd, actions, odd ? 0 : d);
      cycle_done(ui, index);
      ++n;
      // The next cycle starts on the frame where this one ended. Applying it there with a
      // discarded list marks that frame's action as fired, so the turn runs it once, not twice.
      std::vector<Action> scratch;
      apply_at(ui, index, kind, n % 2 == 1, scratch, n % 2 == 1 ? d : 0);
    } else {
      apply_at(ui, index, kind, false, actions, d);
      cycle_done(ui, index);
      ++n;
    }
    if (!same_record(ui, index, cell)) break;
  }
  if ((rec = same_record(ui, index, cell))) {
    rec->cycle_reached = s;
    apply_at(ui, index, kind, s % 2 == 1 && auto_reverse, actions, p);
  }
  // Read after the setters have run. An action is dropped later if the counter has moved on from
  // this value.
  const std::uint32_t seen = *cell;
  for (Action& a : actions) queue.push_back({std::move(a), cell, seen});
  // Comes after the queueing above, so on_finished follows the actions of the last step.
  if (t >= total && same_record(ui, index, cell)) finish(ui, index, queue);
}

}  // namespace

double Clock::advance(dori::clock::SteadyTime now, bool fixed_step) {
  double step = 0;
  if (fixed_step) {
    step = 16.0;
  } else if (previous) {
    const double since = std::chrono::duration<double, std::milli>(now - *previous).count();
    // A stall may add at most 250 ms beyond the planned sleep. With no planned wait, a gap of 2000
    // ms counts as 250; after a planned 1000, a gap of 1100 counts in full.
    step = std::clamp(since, 0.0, planned_wait_ms + 250.0);
  }
  if (!first) first = now;
  previous = now;
  ++pulses;
  // Sums the clamped steps, so it can fall behind the time between first and previous.
  elapsed_ns += static_cast<std::uint64_t>(std::llround(step * 1e6));
  return step;
}

std::vector<KeyFrame> resolve_key_frames(ui::Ui& ui, std::size_t index) {
  const std::shared_ptr<const std::vector<KeyFrame>> frames = resolved_frames(ui, index);
  return frames ? *frames : std::vector<KeyFrame>{};
}

// The frames are cached on the record until reset_run drops them, so a factory's targets and
// values stay the same through a run.
std::shared_ptr<const std::vector<KeyFrame>> resolved_frames(ui::Ui& ui, std::size_t index) {
  Animation* rec = ui.animation(index);
  if (!rec) return nullptr;
  if (rec->resolved) return rec->resolved;
  const std::shared_ptr<std::uint32_t> cell = rec->run_counter;
  std::shared_ptr<const std::vector<KeyFrame>> frames;
  if (rec->factory) {
    // This copy keeps the factory alive if its own call frees or changes the record.
    const KeyFrameFactory factory = rec->factory;
    frames = std::make_shared<const std::vector<KeyFrame>>((*factory)(ui));
  } else {
    frames = std::make_shared<const std::vector<KeyFrame>>(rec->key_frames);
  }
  if (Animation* again = same_record(ui, index, cell)) again->resolved = frames;
  return frames;
}

// The computed style's value comes before the node's field. A missing node reads as 1 for scale
// and 0 otherwise, the values that leave a transform unchanged.
double read_property(const Target& target, ui::Ui& ui) {
  if (target.kind == TK::Custom) return target.get ? (*target.get)(ui) : 0;
  if (!target.is_node()) return 0;
  node::Node* n = ui.node(target.node);
  if (!n) return target.kind == TK::ScaleX || target.kind == TK::ScaleY ? 1 : 0;
  if (const auto styled = styled_value(*n, target.kind)) return *styled;
  return *node_field(*n, target.kind);
}

// The sample key value chooses the type, so that blend gets two values of the same kind.
Value start_value(ui::Ui& ui, const Target& target, const Value& sample) {
  if (std::holds_alternative<Vec4>(sample)) {
    return target.kind == TK::CustomVec4 && target.get4 ? (*target.get4)(ui) : Vec4{};
  }
  return read_property(target, ui);
}

void apply_at(ui::Ui& ui, std::size_t index, AnimationKind kind, bool reversed, std::vector<Action>& actions,
              double t) {
  switch (kind) {
    case AnimationKind::Timeline:
      apply_timeline(ui, index, reversed, actions, t);
      return;
    case AnimationKind::Parallel:
    case AnimationKind::Sequential:
      apply_composite(ui, index, kind, reversed, actions, t);
      return;
    case AnimationKind::Pause:
      // A pause writes nothing; in a sequence its duration still holds back the children after it.
      return;
  }
}

// Clears the whole subtree, since a composite's actions are recorded as fired on its children.
// Start values stay, so later cycles blend from the same start.
void cycle_done(ui::Ui& ui, std::size_t index) {
  Animation* rec = ui.animation(index);
  if (!rec) return;
  rec->fired.clear();
  const std::vector<std::size_t> children = rec->children;
  for (std::size_t child : children) cycle_done(ui, child);
}

void finish(ui::Ui& ui, std::size_t index, std::vector<QueuedAction>& queue) {
  Animation* rec = ui.animation(index);
  if (!rec) return;
  rec->state = State::Stopped;
  // With no counter, run_actions cannot drop this one as outdated, even if the animation has been
  // started again by then.
  if (rec->on_finished) queue.push_back({rec->on_finished, nullptr, 0});
  const std::vector<std::size_t> children = rec->children;
  for (std::size_t child : children) finish(ui, child, queue);
  if ((rec = ui.animation(index))) rec->reset_run();
}

namespace {

std::uint64_t paint_version(const ui::Ui& ui, const std::optional<node::NodeId>& id) {
  const node::Node* n = id ? ui.node(*id) : nullptr;
  return n ? n->subtree_paint_version : 0;
}

// Whether the paced record steps in a pulse at `now` (and if so, notes the
// step).
bool paced_step_due(const ui::Ui& ui, PacedSteps& paced, dori::clock::SteadyTime now) {
  const std::uint64_t version = paint_version(ui, paced.pace.with);
  // A step may come a quarter of the pace early: with 40 ms and pulses every 16 ms, the pulse at
  // 32 is past the limit of 30 and steps. A repaint under the linked node allows a step at once.
  const std::chrono::duration<double, std::milli> early_by(paced.pace.ms * 3 / 4);
  if (version == paced.seen_version && paced.last_step && now - *paced.last_step < early_by) return false;
  paced.last_step = now;
  paced.seen_version = version;
  return true;
}

// Time on a paced record between its steps: added to its elapsed time at
// its next step.
bool held_between_steps(ui::Ui& ui, std::size_t index, double time_step, bool fixed_step,
                        dori::clock::SteadyTime now) {
  Animation* rec = ui.animation(index);
  if (!rec || !rec->paced || fixed_step || ui.fixed_clock()) return false;
  if (paced_step_due(ui, *rec->paced, now) || rec->just_played) return false;
  // The step that follows adds only its own pulse, so held time must be counted here, at the same
  // rate. One held pulse of 16 ms and the stepping one make 32.
  rec->elapsed += time_step * std::abs(rec->rate);
  return true;
}

}  // namespace

void set_pace(ui::Ui& ui, std::size_t animation, Pace pace) {
  Animation* rec = ui.animation(animation);
  if (!rec) return;
  if (pace.ms > 0) {
    // Read before pace is moved from below.
    const std::uint64_t version = paint_version(ui, pace.with);
    rec->paced = PacedSteps{std::move(pace), std::nullopt, version};
  } else {
    rec->paced.reset();
  }
}

std::vector<QueuedAction> step_animations(ui::Ui& ui, bool fixed_step) {
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  const double time_step = ui.anim_clock().advance(now, fixed_step);
  std::vector<QueuedAction> queue;
  // Fixed up front: records appended by setters during this loop wait for the next pulse.
  const std::size_t count = ui.animation_count();
  for (std::size_t i = 0; i < count; ++i) {
    const Animation* rec = ui.animation(i);
    // Children are driven by their parent, and stepping them here would apply them twice.
    if (!rec || rec->parent || rec->state != State::Running) continue;
    if (held_between_steps(ui, i, time_step, fixed_step, now)) continue;
    step_record(ui, i, time_step, fixed_step, queue);
  }
  return queue;
}

void run_actions(ui::Ui& ui, std::vector<QueuedAction> actions) {
  for (QueuedAction& queued : actions) {
    // Checked just before the call, so an action that moves a run's counter on also cancels that
    // run's actions still waiting in the list.
    if (!queued.action || (queued.counter && *queued.counter != queued.seen)) continue;
    if (!perf::open()) {
      (*queued.action)(ui);
      continue;
    }
    const auto start = dori::clock::steady_now();
    (*queued.action)(ui);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - start).count();
    if (us >= 3001) perf::write_line("slow_anim_action " + std::to_string(us));
  }
}

bool busy(const ui::Ui& ui) {
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const Animation* rec = ui.animation(i);
    if (rec && !rec->parent && rec->state == State::Running) return true;
  }
  return false;
}

}  // namespace dori_ui::anim
