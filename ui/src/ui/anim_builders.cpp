// The builders of common animation records.

#include <algorithm>
#include <cmath>

#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::anim {

// Runs from 0 at t = 0 to 1 at t = 1, rising above 1 before the end when s is positive: with s =
// 0.9, t = 0.8 gives about 1.02.
double back_out(double s, double t) { return 1 + (t - 1) * (t - 1) * ((s + 1) * (t - 1) + s); }

Interpolator Interpolator::overshoot() {
  return custom_of([](double x) { return back_out(0.9, x); });
}

std::vector<KeyFrame> make_key_frames(std::vector<KeyValue> start, std::vector<KeyValue> end,
                                      const Interpolator& interpolator, double duration) {
  std::vector<KeyFrame> frames;
  // With no start values there is no frame at time 0, and the start then comes from what
  // capture_start_values reads when the record is played.
  if (!start.empty()) {
    for (KeyValue& v : start) v.interpolator = Interpolator::linear();
    frames.push_back({0, std::move(start), nullptr});
  }
  // Replaces the linear interpolator that add_values put on each value; only the end values carry
  // the caller's choice.
  for (KeyValue& v : end) v.interpolator = interpolator;
  frames.push_back({duration, std::move(end), nullptr});
  return frames;
}

}  // namespace dori_ui::anim

namespace dori_ui::ui {

namespace {

using anim::Target;

// A child's share of a composite: delay plus its cycles (one for endless).
double child_span(const Ui& ui, std::size_t index) {
  const anim::Animation* c = ui.animation(index);
  // A delay of 100 and a duration of 400 with 3 cycles span 1300; with a cycle count of -1 the
  // span is 500. An index naming no record counts as 0.
  return c ? c->delay + c->duration * std::max(c->cycle_count, 1) : 0;
}

// A key value for the property unless the value is open.
void add_values(std::vector<anim::KeyValue>& out, NodeId node, Target::Kind kind, std::optional<double> value) {
  // A property left open gets no key value at all, so the timeline does not animate it: bob moves
  // only y this way.
  if (value) out.push_back({*value, anim::Interpolator::linear(), Target::of(kind, node)});
}

// A timeline whose key frames a factory makes from the Ui at every run.
std::size_t made_at_start(Ui& ui, double duration, std::function<std::vector<anim::KeyFrame>(Ui&)> make) {
  // The record starts without key frames, so its duration must be passed here; it cannot be read
  // from frames that do not exist yet.
  const std::size_t index = ui.add_animation(anim::AnimationKind::Timeline, {}, {}, duration);
  ui.animation(index)->factory =
      std::make_shared<const std::function<std::vector<anim::KeyFrame>(Ui&)>>(std::move(make));
  return index;
}

std::size_t axes_transition(Ui& ui, NodeId node, Target::Kind x_kind, Target::Kind y_kind, const anim::Axes& from,
                            const anim::Axes& to, double duration) {
  // Captured by copy, because the factory runs after this call has returned and from and to are
  // references.
  return made_at_start(ui, duration, [=](Ui&) {
    std::vector<anim::KeyValue> start;
    std::vector<anim::KeyValue> end;
    add_values(start, node, x_kind, from.x);
    add_values(start, node, y_kind, from.y);
    add_values(end, node, x_kind, to.x);
    add_values(end, node, y_kind, to.y);
    return anim::make_key_frames(std::move(start), std::move(end), anim::Interpolator::ease_both(), duration);
  });
}

}  // namespace

std::size_t Ui::timeline(std::vector<anim::KeyFrame> key_frames) {
  double duration = 0;
  // The frames need not be sorted: the latest time wins, and an empty list gives a duration of 0.
  for (const anim::KeyFrame& f : key_frames) {
    if (f.time > duration) duration = f.time;  // NaN is never greater
  }
  return add_animation(anim::AnimationKind::Timeline, {}, std::move(key_frames), duration);
}

std::size_t Ui::animate_together(std::vector<std::size_t> children) {
  double duration = 0;
  for (std::size_t c : children) {
    // Spans are read at this moment, so a delay or cycle count set on a child later does not
    // change this duration. A NaN span fails the comparison and is ignored.
    if (const double span = child_span(*this, c); span > duration) duration = span;
  }
  return add_animation(anim::AnimationKind::Parallel, std::move(children), {}, duration);
}

std::size_t Ui::animate_sequence(std::vector<std::size_t> children) {
  double duration = 0;
  for (std::size_t c : children) {
    // One NaN would turn the whole sum into NaN, so such a child adds nothing. Children spanning
    // 300 and 500 give 800 here and 500 in animate_together.
    if (const double span = child_span(*this, c); !std::isnan(span)) duration += span;
  }
  return add_animation(anim::AnimationKind::Sequential, std::move(children), {}, duration);
}

std::size_t Ui::translate_to(NodeId node, const anim::Axes& from, const anim::Axes& to, double duration) {
  return axes_transition(*this, node, Target::Kind::TranslateX, Target::Kind::TranslateY, from, to, duration);
}

std::size_t Ui::scale_to(NodeId node, const anim::Axes& from, const anim::Axes& to, double duration) {
  return axes_transition(*this, node, Target::Kind::ScaleX, Target::Kind::ScaleY, from, to, duration);
}

std::size_t Ui::fade(NodeId node, std::optional<double> from, double to, double duration) {
  return made_at_start(*this, duration, [=](Ui&) {
    std::vector<anim::KeyValue> start;
    std::vector<anim::KeyValue> end;
    add_values(start, node, Target::Kind::Opacity, from);
    add_values(end, node, Target::Kind::Opacity, to);
    return anim::make_key_frames(std::move(start), std::move(end), anim::Interpolator::ease_both(), duration);
  });
}

std::size_t Ui::spin(NodeId node, double duration) {
  const std::optional<double> to;
  const std::optional<double> by = 360.0;
  const std::optional<double> from;
  return made_at_start(*this, duration, [=](Ui& ui) {
    std::vector<anim::KeyValue> start;
    std::vector<anim::KeyValue> end;
    add_values(start, node, Target::Kind::Rotate, from);
    std::optional<double> last = to;
    // The rotation is read when the factory runs, not when spin is called: a node at 30 by then
    // gets an end value of 390.
    if (!last && by) last = *by + from.value_or(anim::read_property(Target::of(Target::Kind::Rotate, node), ui));
    add_values(end, node, Target::Kind::Rotate, last);
    return anim::make_key_frames(std::move(start), std::move(end), anim::Interpolator::ease_both(), duration);
  });
}

std::size_t Ui::blink(NodeId node, double period_s, double delay_s) {
  const double period = period_s * 1000;
  auto at = [&](double time, double opacity) {
    return anim::KeyFrame{
        time, {{opacity, anim::Interpolator::discrete(), Target::of(Target::Kind::Opacity, node)}}, nullptr};
  };
  // A period of 1 second puts opacity 1.0 at 0 ms, 0.2 at 500 ms and 1.0 at 1000 ms, with discrete
  // interpolators on all three.
  const std::size_t index =
      add_animation(anim::AnimationKind::Timeline, {}, {at(0, 1.0), at(period * 0.5, 0.2), at(period, 1.0)}, period);
  animation(index)->set_cycle_count(-1);
  animation(index)->set_delay(delay_s * 1000);
  return index;
}

std::size_t Ui::bob(NodeId node) {
  const std::size_t index = translate_to(node, {std::nullopt, 0.0}, {std::nullopt, -1.5}, 1700);
  anim::Animation* rec = animation(index);
  rec->set_cycle_count(-1);
  // Reversing each second cycle brings y back from -1.5 to 0 without a jump, so a full rise and
  // fall takes 3400 ms.
  rec->set_auto_reverse(true);
  rec->set_interpolator(anim::Interpolator::ease_both());
  return index;
}

std::size_t Ui::marquee(NodeId node, double distance, double seconds_per_792) {
  // Time grows with distance but has a floor. At 10 seconds per 792, a distance of 1584 takes
  // 20000 ms, while 300 is raised to the 0.6 share and takes 6000 ms.
  const double duration = std::max(distance / 792, 0.6) * seconds_per_792 * 1000;
  const std::size_t index = translate_to(node, {0.0, std::nullopt}, {-distance, std::nullopt}, duration);
  anim::Animation* rec = animation(index);
  rec->set_cycle_count(-1);
  rec->set_interpolator(anim::Interpolator::linear());
  return index;
}

void Ui::after_delay(double ms, std::function<void(Ui&)> action) {
  const std::size_t index = add_animation(anim::AnimationKind::Pause, {}, {}, ms);
  animation(index)->set_on_finished(
      anim::make_action([action = std::move(action), release = anim::remove_animation_action(*this, index)](Ui& ui) {
        // The action runs while the record still holds its slot, so an animation it adds lands in
        // another slot and the release after it does not hit that one.
        action(ui);
        (*release)(ui);
      }));
  play(index);
}

}  // namespace dori_ui::ui
