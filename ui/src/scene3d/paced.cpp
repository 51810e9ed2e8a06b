// The paced frame loop of animated viewers: a frame timer whose callback
// runs the viewer's frame function while its node is in a window and on
// screen, and which is freed with the node.

#include <memory>
#include <utility>
#include <vector>

#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::scene3d::view {

using node::NodeId;

namespace {

using SlotCell = std::shared_ptr<std::optional<std::size_t>>;

// The cell's slot when it is in the list and not free.
anim::FrameTimer* slot_of(ui::Ui& ui, const SlotCell& cell) {
  if (!*cell || **cell >= ui.frame_timers().size()) return nullptr;
  anim::FrameTimer& timer = ui.frame_timers()[**cell];
  return timer.slot == anim::kTimerFree ? nullptr : &timer;
}

// Starts the slot when the node comes into a window (repainting every
// window and waking the loop); the pulse after it leaves stops it.
void follow_attachment(ui::Ui& ui, NodeId node, const SlotCell& cell) {
  if (slot_of(ui, cell) && ui.window_of(node)) ui.start_timer(**cell);
}

// Kept on the node: when the node is freed its frame timers are given back,
// placed in a window or not (a stopped timer runs no more pulses to notice).
class TimerLeases {
 public:
  explicit TimerLeases(ui::Ui& ui) : ui_(ui) {}
  ~TimerLeases() {
    auto& timers = ui_.frame_timers();
    for (const auto& [slot, handler] : leases_) {
      // A slot freed already and taken again belongs to another.
      if (slot < timers.size() && anim::runs(timers[slot], handler)) ui_.free_frame_timer(slot);
    }
  }
  TimerLeases(const TimerLeases&) = delete;
  TimerLeases& operator=(const TimerLeases&) = delete;

  void add(std::size_t slot) { leases_.emplace_back(slot, ui_.frame_timers()[slot].handler); }

 private:
  ui::Ui& ui_;
  std::vector<std::pair<std::size_t, std::weak_ptr<const void>>> leases_;
};

void lease(ui::Ui& ui, NodeId node, std::size_t slot) {
  std::shared_ptr<TimerLeases> leases = ui.data_of<TimerLeases>(node);
  if (!leases) {
    leases = std::make_shared<TimerLeases>(ui);
    ui.set_data(node, leases);
  }
  leases->add(slot);
}

}  // namespace

std::size_t while_shown_paced(ui::Ui& ui, NodeId node, std::shared_ptr<const double> interval, FrameFunction frame,
                              const char* name) {
  const SlotCell cell = std::make_shared<std::optional<std::size_t>>();
  // A 3-D viewer's frames go to the worker and back, and each picture that
  // comes back wakes the loop: its loops keep their pace whatever wakes it.
  const bool keeps_pace = ui.data_of<SubScene>(node) != nullptr;
  anim::FrameTimer timer;
  timer.name = name;
  timer.handler = std::make_shared<const std::function<void(ui::Ui&, std::uint64_t)>>(
      [cell, node, keeps_pace, frame = std::move(frame)](ui::Ui& u, std::uint64_t time_ns) {
        anim::FrameTimer* own = slot_of(u, cell);
        if (!u.window_of(node)) {
          if (own) own->active = false;
          return;
        }
        const bool seen = render_gate::node_on_screen(u, node);
        if (own) own->idle = !seen;
        if (!seen) return;
        // A fixed clock runs it at every pulse.
        if (own && keeps_pace && !u.fixed_clock()) {
          const dori::clock::SteadyTime now = dori::clock::steady_now();
          if (!anim::picture_loop_due(*own, now)) return;
          anim::mark_picture_frame(*own, now);
        }
        const PacedFrame paced;
        frame(u, time_ns);
      });
  const std::size_t index = ui.add_frame_timer(std::move(timer));
  *cell = index;
  ui.frame_timers()[index].slot = anim::kTimerGated;
  if (!interval) {
    if (const std::shared_ptr<SubScene> sub = ui.data_of<SubScene>(node)) interval = sub->borrow()->interval;
  }
  ui.frame_timers()[index].pace = std::move(interval);
  lease(ui, node, index);
  ui.on(node, event::kSceneChanged, [cell](ui::Ui& u, NodeId n) { follow_attachment(u, n, cell); });
  if (ui.window_of(node)) ui.start_timer(index);
  return index;
}

}  // namespace dori_ui::scene3d::view
