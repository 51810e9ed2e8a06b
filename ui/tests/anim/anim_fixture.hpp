#pragma once
// A Ui with a fake clock, one node and helpers that build and step
// animations frame by frame.

#include <chrono>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

struct Animated {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  node::NodeId node = ui.region();
  std::vector<std::string> log;

  Animated() { frame(0); }  // the first pulse sets the clock

  // Advances the clock and runs one pulse's step and actions.
  void frame(double ms) {
    clock.advance(std::chrono::microseconds(static_cast<long long>(ms * 1000)));
    anim::run_actions(ui, anim::step_animations(ui, false));
  }
  anim::Action note(std::string text) {
    return anim::make_action([this, text](ui::Ui&) { log.push_back(text); });
  }
  anim::KeyValue tx(double value, anim::Interpolator i = anim::Interpolator::linear()) {
    return {value, i, anim::Target::of(anim::Target::Kind::TranslateX, node)};
  }
  // A timeline moving translate x to `to` over `ms`.
  std::size_t slide(double to, double ms) {
    return ui.add_animation(anim::AnimationKind::Timeline, {}, {{ms, {tx(to)}, nullptr}}, ms);
  }
  double x() { return ui.node(node)->translate_x; }
};

// Frames of `step` ms (a single pulse steps at most 250 ms) until `ms` have
// passed.
inline void run_for(Animated& a, double ms, double step = 10) {
  for (; ms >= step; ms -= step) a.frame(step);
  if (ms > 0) a.frame(ms);
}

}  // namespace dori_ui::testing
