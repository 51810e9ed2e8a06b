#include "dori/launcher/widgets/slices.hpp"

#include <utility>

#include "dori/clock.hpp"

namespace dori_launcher::widgets {

void run_in_slices(dori_ui::ui::Ui& ui, std::shared_ptr<Slices> slices) {
  if (slices->current && !slices->current(ui)) return;
  const dori::clock::SteadyTime start = std::exchange(slices->begun, std::nullopt).value_or(dori::clock::steady_now());
  for (std::size_t done = 0; !slices->steps.empty() && (slices->most == 0 || done < slices->most);) {
    SliceStep step = std::move(slices->steps.front());
    slices->steps.pop_front();
    step(ui);
    ++done;
    const dori::clock::SteadyTime now = dori::clock::steady_now();
    if (now >= start && now - start >= slices->slice) break;
  }
  if (slices->after) slices->after(ui);
  if (slices->steps.empty()) return;
  const char* name = slices->name;
  ui.post_task([slices = std::move(slices)](dori_ui::ui::Ui& u) { run_in_slices(u, slices); }, name);
  ui.wake();
}

}  // namespace dori_launcher::widgets
