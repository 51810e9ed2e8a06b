#include "dori/launcher/widgets/slices.hpp"

#include <cstdint>
#include <utility>

#include "dori/clock.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui_motion/motion.hpp"

namespace dori_launcher::widgets {

namespace {

// The next slice at the next frame; while `hold` holds, the frame after.
void post_next(dori_ui::ui::Ui& ui, std::shared_ptr<Slices> slices) {
  const char* name = slices->name;
  ui.post_task(
      [slices = std::move(slices)](dori_ui::ui::Ui& u) mutable {
        if (slices->hold && (!slices->current || slices->current(u)) && slices->hold(u)) {
          post_next(u, std::move(slices));
        } else {
          run_in_slices(u, std::move(slices));
        }
      },
      name);
  ui.wake();
}

// What a slice's steps may take: the time for the steps, and the restyle
// and layout reckoned for each of them.
struct Reckoning {
  dori::clock::Duration steps_time;
  dori::clock::Duration layout_each{0};
};

Reckoning reckon(const dori_ui::ui::Ui& ui, const Slices& slices) {
  const dori::clock::Duration slice = slices.slice;
  if (!slices.with_layout) return {slice};
  if (slices.last_done == 0) return {slice / 3};
  const std::chrono::nanoseconds laid = ui.layout_time() - slices.layout_mark;
  return {slice, laid / static_cast<std::int64_t>(slices.last_done)};
}

}  // namespace

void run_in_slices(dori_ui::ui::Ui& ui, std::shared_ptr<Slices> slices) {
  if (slices->current && !slices->current(ui)) return;
  const dori::clock::SteadyTime start = std::exchange(slices->begun, std::nullopt).value_or(dori::clock::steady_now());
  const Reckoning reckoned = reckon(ui, *slices);
  std::size_t done = 0;
  while (!slices->steps.empty() && (slices->most == 0 || done < slices->most)) {
    SliceStep step = std::move(slices->steps.front());
    slices->steps.pop_front();
    step(ui);
    ++done;
    const dori::clock::SteadyTime now = dori::clock::steady_now();
    if (now >= start && now - start + reckoned.layout_each * static_cast<std::int64_t>(done) >= reckoned.steps_time) break;
  }
  if (slices->after) slices->after(ui);
  slices->layout_mark = ui.layout_time();
  slices->last_done = done;
  if (slices->steps.empty()) return;
  post_next(ui, std::move(slices));
}

bool rows_out_of_sight_while_entering(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId list) {
  const dori_ui::node::Node* n = ui.node(list);
  return n && !n->children.empty() && !dori_ui::render_gate::node_in_view(ui, n->children.back()) &&
         dori_ui::ui_motion::motion_at_or_above(ui, list);
}

}  // namespace dori_launcher::widgets
