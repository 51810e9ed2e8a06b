/*
 * Ties animation slots to nodes, so that the animations can be removed once their node is gone.
 * hold_for sweeps a thread_local list before adding to it; the sweep, free_gone, frees the slots
 * of dead nodes, and emptying a shared slot tells its other holders that the animation no longer
 * exists.
 */
#include "dori/launcher/widgets/held_animations.hpp"

#include <utility>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::ui::Ui;

struct Held {
  std::uint64_t ui = 0;  // the serial of the Ui the node and slots belong to
  dori_ui::node::NodeId node;
  std::vector<AnimationSlot> slots;
};

std::vector<Held>& held() {
  thread_local std::vector<Held> list;
  return list;
}

}  // namespace

void free_slot(Ui& ui, std::optional<std::size_t>& slot) {
  if (slot && ui.animation(*slot)) ui.remove_animation(*slot);
  slot.reset();
}

void free_gone(Ui& ui) {
  auto& list = held();
  std::erase_if(list, [&](Held& h) {
    // A node is looked up only in the Ui it belongs to, so another Ui's entries are left alone.
    if (h.ui != ui.serial()) return false;
    if (ui.live(h.node)) return false;
    for (auto& slot : h.slots) free_slot(ui, *slot);
    return true;
  });
}

void hold_for(Ui& ui, dori_ui::node::NodeId node, std::vector<AnimationSlot> slots) {
  free_gone(ui);
  held().push_back(Held{ui.serial(), node, std::move(slots)});
}

void free_gone_later(Ui& ui) {
  ui.post_task([](Ui& u) { free_gone(u); }, "dori_launcher::widgets::free_gone_later::{{closure}}");
}

// Drops the records without removing the animations themselves.
void forget_held() { held().clear(); }

std::size_t held_count() {
  std::size_t n = 0;
  for (const Held& h : held()) {
    for (const auto& slot : h.slots) n += slot->has_value();
  }
  return n;
}

}  // namespace dori_launcher::widgets
