#pragma once
// Animation records: timelines of key frames that drive node properties or
// custom setters, parallel and sequential composites, and pauses. The Ui
// keeps them in a list addressed by plain indices; free slots are reused
// lowest first.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::anim {

using Vec4 = std::array<double, 4>;
// A number or four numbers.
using Value = std::variant<double, Vec4>;

// Runs with the Ui; shared between records and the code that built them.
using Action = std::shared_ptr<const std::function<void(ui::Ui&)>>;

inline Action make_action(std::function<void(ui::Ui&)> fn) {
  return std::make_shared<const std::function<void(ui::Ui&)>>(std::move(fn));
}

// An easing curve from a fraction of a segment to a progress.
struct Interpolator {
  enum class Kind : std::uint8_t { Linear, Discrete, EaseIn, EaseOut, EaseBoth, Spline, Custom };

  Kind kind = Kind::Linear;
  std::array<double, 4> spline{};  // x1, y1, x2, y2
  std::shared_ptr<const std::function<double(double)>> custom;

  static Interpolator linear() { return {}; }
  static Interpolator discrete() { return {Kind::Discrete, {}, nullptr}; }
  static Interpolator ease_in() { return {Kind::EaseIn, {}, nullptr}; }
  static Interpolator ease_out() { return {Kind::EaseOut, {}, nullptr}; }
  static Interpolator ease_both() { return {Kind::EaseBoth, {}, nullptr}; }
  static Interpolator spline_of(double x1, double y1, double x2, double y2) {
    return {Kind::Spline, {x1, y1, x2, y2}, nullptr};
  }
  static Interpolator custom_of(std::function<double(double)> fn) {
    return {Kind::Custom, {}, std::make_shared<const std::function<double(double)>>(std::move(fn))};
  }
  // An ease-out that rises above 1 before settling: back_out(0.9).
  static Interpolator overshoot();

  // The eased fraction; the fraction is clamped to 0..1 first.
  double ease(double t) const;
};

inline double interpolate(const Interpolator& interpolator, double t) { return interpolator.ease(t); }

// The back-out ease: 1 + (s + 1)(t - 1)^3 + s(t - 1)^2, above 1 before it
// settles; the larger s, the further it overshoots.
double back_out(double s, double t);

// What a key value writes.
struct Target {
  enum class Kind : std::uint8_t {
    Opacity, TranslateX, TranslateY, ScaleX, ScaleY, Rotate, LayoutX, LayoutY,
    PrefWidth, PrefHeight, MinHeight, MaxHeight, Custom, CustomVec4,
  };
  using Setter = std::shared_ptr<const std::function<void(ui::Ui&, double)>>;
  using Getter = std::shared_ptr<const std::function<double(ui::Ui&)>>;
  using Setter4 = std::shared_ptr<const std::function<void(ui::Ui&, const Vec4&)>>;
  using Getter4 = std::shared_ptr<const std::function<Vec4(ui::Ui&)>>;

  Kind kind = Kind::Opacity;
  node::NodeId node;  // the node properties
  Setter set;
  Getter get;
  Setter4 set4;
  Getter4 get4;

  static Target of(Kind kind, node::NodeId node) { return {kind, node, {}, {}, {}, {}}; }
  static Target custom(Setter set, Getter get) { return {Kind::Custom, {}, std::move(set), std::move(get), {}, {}}; }
  static Target custom4(Setter4 set, Getter4 get) {
    return {Kind::CustomVec4, {}, {}, {}, std::move(set), std::move(get)};
  }
  bool is_node() const { return kind < Kind::Custom; }
  // Equal for two targets that drive one property: the same node field, or
  // the same setter.
  std::uint64_t property_key() const;
};

struct KeyValue {
  Value value;
  Interpolator interpolator;  // of the segment that ends at this key frame
  Target target;
};

struct KeyFrame {
  double time = 0;  // ms from the start of the cycle
  std::vector<KeyValue> values;
  Action action;  // runs when the play head passes the key frame
};

using KeyFrameFactory = std::shared_ptr<const std::function<std::vector<KeyFrame>(ui::Ui&)>>;

// The pace of a slow endless record that steps on its own rather than at
// every pulse (`anim::set_pace`).
struct Pace {
  // The longest wait between steps in milliseconds (a pulse a quarter of it
  // early still steps); 0 steps at every pulse.
  double ms = 0;
  // Also steps in a pulse in which something below this node asked for a
  // repaint since the record's last step (a picture that came back).
  std::optional<node::NodeId> with;
};

// A paced record's pace, its last step and the followed node's paint
// version then.
struct PacedSteps {
  Pace pace;
  std::optional<dori::clock::SteadyTime> last_step;
  std::uint64_t seen_version = 0;
};

enum class AnimationKind : std::uint8_t { Timeline, Parallel, Sequential, Pause };

enum class State : std::uint8_t { Stopped = 0, Running = 1, Paused = 2 };

struct Animation {
  Animation(AnimationKind kind_, std::vector<std::size_t> children_, std::vector<KeyFrame> frames, double duration_)
      : kind(kind_), children(std::move(children_)), key_frames(std::move(frames)), duration(duration_) {}

  std::optional<std::size_t> parent;  // the composite that drives it
  AnimationKind kind;
  std::vector<std::size_t> children;  // of a Parallel or Sequential record
  std::vector<KeyFrame> key_frames;
  KeyFrameFactory factory;
  // The key frames made once a run (by the factory, if any), shared with
  // the steps that read them.
  std::shared_ptr<const std::vector<KeyFrame>> resolved;
  std::vector<std::pair<std::uint64_t, Value>> start_values;
  std::vector<std::size_t> fired;
  // Raised whenever the record is stopped or removed; it also tells records
  // apart that took the same slot one after the other.
  std::shared_ptr<std::uint32_t> run_counter = std::make_shared<std::uint32_t>(0);
  double duration;
  double delay = 0;
  double rate = 1.0;
  double elapsed = 0;
  Action on_finished;
  std::uint64_t cycle_reached = 0;
  std::int32_t cycle_count = 1;  // negative: indefinite; 0 counts as 1
  bool auto_reverse = false;
  bool just_played = false;
  State state = State::Stopped;
  std::optional<PacedSteps> paced;  // none: steps at every pulse

  void set_cycle_count(std::int32_t count) { cycle_count = count; }
  void set_auto_reverse(bool on) { auto_reverse = on; }
  void set_delay(double ms) { delay = ms; }
  void set_on_finished(Action action) { on_finished = std::move(action); }
  // Gives the key values the factory makes after time 0 this interpolator;
  // a record without a factory is left as it is.
  void set_interpolator(Interpolator interpolator);
  // Back to the start of a run; the state stays.
  void reset_run();
};

}  // namespace dori_ui::anim
