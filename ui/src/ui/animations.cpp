// The animation registry: adding, playing, pausing, stopping and removing
// records. Stepping them is anim/step.cpp.

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

std::size_t Ui::add_animation(anim::AnimationKind kind, std::vector<std::size_t> children,
                              std::vector<anim::KeyFrame> key_frames, double duration) {
  std::size_t index = 0;
  while (index < animations_.size() && animations_[index]) ++index;
  // Checked before the slot is filled: an index naming no record now (the
  // slot taken here among them) is dropped, so no composite drives itself.
  std::erase_if(children, [&](std::size_t child) { return !animation(child); });
  for (std::size_t child : children) animation(child)->parent = index;
  auto record = std::make_unique<anim::Animation>(kind, std::move(children), std::move(key_frames), duration);
  if (index == animations_.size()) {
    animations_.push_back(std::move(record));
  } else {
    animations_[index] = std::move(record);
  }
  return index;
}

anim::Animation* Ui::animation(std::size_t index) {
  return index < animations_.size() ? animations_[index].get() : nullptr;
}

const anim::Animation* Ui::animation(std::size_t index) const {
  return index < animations_.size() ? animations_[index].get() : nullptr;
}

namespace {

// The start value of every property the run animates, first key value first.
void capture_start_values(Ui& ui, std::size_t index) {
  anim::Animation* rec = ui.animation(index);
  if (!rec) return;
  if (rec->kind == anim::AnimationKind::Parallel || rec->kind == anim::AnimationKind::Sequential) {
    const std::vector<std::size_t> children = rec->children;
    for (std::size_t child : children) capture_start_values(ui, child);
    return;
  }
  if (rec->kind != anim::AnimationKind::Timeline) return;
  const auto cell = rec->run_counter;
  for (const anim::KeyFrame& frame : anim::resolve_key_frames(ui, index)) {
    for (const anim::KeyValue& kv : frame.values) {
      const std::uint64_t key = kv.target.property_key();
      rec = ui.animation(index);
      if (!rec || rec->run_counter != cell) return;
      const bool known = std::any_of(rec->start_values.begin(), rec->start_values.end(),
                                     [&](const auto& entry) { return entry.first == key; });
      if (known) continue;
      anim::Value value = anim::start_value(ui, kv.target, kv.value);
      rec = ui.animation(index);
      if (!rec || rec->run_counter != cell) return;
      rec->start_values.emplace_back(key, std::move(value));
    }
  }
}

}  // namespace

void Ui::play(std::size_t index) {
  anim::Animation* rec = animation(index);
  if (!rec) return;
  if (rec->state == anim::State::Paused) {
    rec->state = anim::State::Running;
  } else {
    reset_animation(index);
    rec->state = anim::State::Running;
    capture_start_values(*this, index);
  }
  if ((rec = animation(index))) rec->just_played = true;
  // A pause changes nothing on screen: the loop only has to be awake for it.
  if (!rec || rec->kind != anim::AnimationKind::Pause) {
    for (Window& w : windows_) w.needs_repaint = true;
  }
  wake();
}

void Ui::reset_animation(std::size_t index) {
  anim::Animation* rec = animation(index);
  if (!rec) return;
  rec->reset_run();
  if (rec->kind != anim::AnimationKind::Parallel && rec->kind != anim::AnimationKind::Sequential) return;
  const std::vector<std::size_t> children = rec->children;
  for (std::size_t child : children) reset_animation(child);
}

void Ui::stop_animation(std::size_t index) {
  anim::Animation* rec = animation(index);
  if (!rec) return;
  rec->state = anim::State::Stopped;
  ++*rec->run_counter;
  reset_animation(index);
}

void Ui::pause_animation(std::size_t index) {
  anim::Animation* rec = animation(index);
  if (rec && rec->state == anim::State::Running) rec->state = anim::State::Paused;
}

void Ui::remove_animation(std::size_t index) {
  if (!animation(index)) return;
  stop_animation(index);
  render_gate::forget(index);
  // Released outside the list, so a closure that reaches the list meanwhile
  // finds the slot already free.
  std::unique_ptr<anim::Animation> dropped = std::move(animations_[index]);
}

}  // namespace dori_ui::ui
