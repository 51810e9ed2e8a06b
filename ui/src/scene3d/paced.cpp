// The paced frame loop of animated viewers: a frame timer whose callback
// runs the viewer's frame function while its node is in a window and on
// screen, and which frees itself once the node is gone.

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
// window and waking the loop). A node that leaves its window is often
// destroyed next, which no handler hears of: its slot then runs one more
// pulse, whose call frees it, or stops it while the node lives.
void follow_attachment(ui::Ui& ui, NodeId node, const SlotCell& cell) {
  if (slot_of(ui, cell) && ui.window_of(node)) ui.start_timer(**cell);
}

}  // namespace

std::size_t while_shown_paced(ui::Ui& ui, NodeId node, std::shared_ptr<const double> interval, FrameFunction frame,
                              const char* name) {
  const SlotCell cell = std::make_shared<std::optional<std::size_t>>();
  anim::FrameTimer timer;
  timer.name = name;
  timer.handler = std::make_shared<const std::function<void(ui::Ui&, std::uint64_t)>>(
      [cell, node, frame = std::move(frame)](ui::Ui& u, std::uint64_t time_ns) {
        anim::FrameTimer* own = slot_of(u, cell);
        if (!u.live(node)) {
          if (own) u.free_frame_timer(**cell);
          return;
        }
        if (!u.window_of(node)) {
          if (own) own->active = false;
          return;
        }
        const bool seen = render_gate::node_on_screen(u, node);
        if (own) own->idle = !seen;
        if (seen) frame(u, time_ns);
      });
  const std::size_t index = ui.add_frame_timer(std::move(timer));
  *cell = index;
  ui.frame_timers()[index].slot = anim::kTimerGated;
  ui.frame_timers()[index].pace = std::move(interval);
  ui.on(node, event::kSceneChanged, [cell](ui::Ui& u, NodeId n) { follow_attachment(u, n, cell); });
  if (ui.window_of(node)) ui.start_timer(index);
  return index;
}

}  // namespace dori_ui::scene3d::view
