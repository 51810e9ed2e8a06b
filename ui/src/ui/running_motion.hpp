#pragma once
// The motions with an end (an entrance, an exit) running now: what a kept
// picture and a list filling in over frames ask of the animations.

#include <cstddef>
#include <vector>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// True for a timeline with an end (an entrance, an exit) running now, past
// its delay.
inline bool running_with_end(const Ui& ui, const anim::Animation* a) {
  if (!a || a->kind != anim::AnimationKind::Timeline || a->elapsed < a->delay || a->cycle_count < 0) return false;
  bool running = a->state == anim::State::Running;
  bool endless = false;
  for (const anim::Animation* up = a; up && up->parent;) {
    up = ui.animation(*up->parent);
    running = running || (up && up->state == anim::State::Running);
    endless = endless || (up && up->cycle_count < 0);
  }
  return running && !endless;
}

// True when `found` holds for the target of a value of a running animation
// with an end (an entrance, an exit) now past its delay.
template <class Found>
bool running_target(const Ui& ui, const Found& found) {
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const anim::Animation* a = ui.animation(i);
    if (!running_with_end(ui, a)) continue;
    const std::vector<anim::KeyFrame>& frames = a->resolved ? *a->resolved : a->key_frames;
    for (const anim::KeyFrame& frame : frames) {
      for (const anim::KeyValue& value : frame.values) {
        if (value.target.is_node() && found(value.target)) return true;
      }
    }
  }
  return false;
}

}  // namespace dori_ui::ui
