/*
 * Runs the repeating timeline that takes messages off a worker's channel on the UI thread, and
 * opens web addresses off that thread, handing the outcome back through a callback.
 */
#include "screens/account/sign_in/parts.hpp"

#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/process.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::account::sign_in {

std::size_t start_poller(dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> step) {
  const std::size_t poller =
      ui.timeline({dori_ui::anim::KeyFrame{100, {}, dori_ui::anim::make_action(std::move(step))}});
  // A count of -1 repeats without end, so the timeline runs until stop_poller removes it by the
  // index returned here.
  ui.animation(poller)->set_cycle_count(-1);
  ui.play(poller);
  return poller;
}

void stop_poller(dori_ui::ui::Ui& ui, std::size_t poller) { ui.remove_animation(poller); }

void open_in_browser(dori_ui::ui::Ui& ui, const std::string& address,
                     std::function<void(dori_ui::ui::Ui&, bool)> done) {
  if (!widgets::web_address(address)) {
    // The refusal is posted rather than called directly, so `done` doesn't run inside the caller's
    // own call.
    ui.post_task([done = std::move(done)](dori_ui::ui::Ui& u) { done(u, false); },
                 "dori_launcher::screens::account::sign_in::open_in_browser");
    return;
  }
  widgets::background(
      ui, [address] { return dori_system::process::open(address).ok(); },
      [done = std::move(done)](dori_ui::ui::Ui& u, bool opened) { done(u, opened); });
}

}  // namespace dori_launcher::screens::account::sign_in
