#pragma once
// An endless animation for the live tests: the node's translate x goes
// from 0 to 40 in a second, again and again; played.

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

inline std::size_t play_endless_slide(ui::Ui& ui, node::NodeId node) {
  const anim::Target target = anim::Target::of(anim::Target::Kind::TranslateX, node);
  const std::size_t slide = ui.add_animation(anim::AnimationKind::Timeline, {},
                                             {{0, {{0.0, anim::Interpolator::linear(), target}}, nullptr},
                                              {1000, {{40.0, anim::Interpolator::linear(), target}}, nullptr}},
                                             1000);
  ui.animation(slide)->set_cycle_count(-1);
  ui.play(slide);
  return slide;
}

}  // namespace dori_ui::testing
