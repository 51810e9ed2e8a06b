// A cape's replaced art: the pictures made from it are dropped and the
// figure (or the page on show) is made again, once for several
// replacements within 50 ms.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home_player {
namespace {

using dori_ui::ui::Ui;

constexpr double kCoalesceMs = 50;

std::mutex g_hook_mutex;
ArtReplaced g_hook;

// The card is dropped on every call, even while a rebuild is waiting, so several capes replaced
// together all lose their old pictures.
void art_replaced_task(Ui& ui, const std::string& cape_id, const std::shared_ptr<std::atomic<bool>>& pending) {
  cosmetic_ui::forget_card("lib:" + cape_id);
  // Only the call that finds false arms the timer, and later ones don't restart it: replacements
  // at 0, 20 and 45 ms give one rebuild at about 50 ms.
  if (pending->exchange(true)) return;
  const std::size_t timer = ui.timeline({dori_ui::anim::KeyFrame{kCoalesceMs, {}, nullptr}});
  ui.animation(timer)->set_on_finished(dori_ui::anim::make_action([timer, pending](Ui& u) {
    u.remove_animation(timer);
    // Cleared before the rebuild, so a replacement handled from here on arms a timer of its own.
    pending->store(false);
    const app::AppPtr owner = app::app();
    if (owner->state().borrow()->page == "home") {
      refresh(u);
    } else {
      owner->reload_page(u);
    }
  }));
  ui.play(timer);
}

}  // namespace

ArtReplaced art_replaced_hook() {
  // The caller gets a copy, so the hook runs without this lock held.
  std::lock_guard lock(g_hook_mutex);
  return g_hook;
}

void set_art_replaced_hook(ArtReplaced hook) {
  std::lock_guard lock(g_hook_mutex);
  g_hook = std::move(hook);
}

void install_art_replaced(const app::AppPtr&, Ui& ui) {
  auto pending = std::make_shared<std::atomic<bool>>(false);
  auto sending = std::make_shared<std::mutex>();
  set_art_replaced_hook([wake = ui.waker(), pending, sending](std::string_view cape_id) {
    // The view need not outlive the call, so the posted task owns a copy.
    std::string id(cape_id);
    std::lock_guard lock(*sending);
    wake.post([id = std::move(id), pending](Ui& u) { art_replaced_task(u, id, pending); });
  });
}

}  // namespace dori_launcher::screens::home_player
