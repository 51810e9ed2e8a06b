#include "dori/launcher/screens/profile/settings/card_menu.hpp"

#include <functional>
#include <memory>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/profiles/archive.hpp"
#include "dori/launcher/profiles/duplicate.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance_settings {

using dori_core::instance::Instance;
using dori_ui::ui::MenuItem;
using dori_ui::ui::Ui;

namespace {


MenuItem entry(std::string text, const Instance& profile, std::function<void(Ui&, Instance)> action) {
  MenuItem item = MenuItem::make(std::move(text));
  item.action = std::make_shared<const std::function<void(Ui&)>>([profile, action = std::move(action)](Ui& u) {
    action(u, profile);
  });
  return item;
}

MenuItem separator() {
  MenuItem item;
  item.separator = true;
  return item;
}

void open_page(Ui& ui, const Instance& profile) { instance::show(app::app(), ui, profile); }

}  // namespace

std::vector<MenuItem> profile_menu(const Instance& profile) {
  std::vector<MenuItem> items;
  items.push_back(entry("Rename & change icon", profile, [](Ui& u, Instance p) { instance_edit::edit(u, p); }));
  items.push_back(entry("Profile settings", profile, [](Ui& u, Instance p) { show_from_library(u, p); }));
  items.push_back(separator());
  items.push_back(entry("Duplicate profile", profile, [](Ui& u, Instance p) { profiles::duplicate(u, p); }));
  items.push_back(entry("Share as code", profile, [](Ui& u, Instance p) { profile_code::show_share(u, std::move(p)); }));
  items.push_back(entry("Export as .zip", profile, [](Ui& u, Instance p) { profiles::export_profile(u, p); }));
  items.push_back(separator());
  MenuItem remove =
      entry("Delete profile", profile, [](Ui& u, Instance p) { app::confirm_delete_profile(u, std::move(p)); });
  remove.classes.push_back("menu-item-danger");
  items.push_back(std::move(remove));
  return items;
}

void play_from_card(Ui& ui, const Instance& profile) {
  const app::AppPtr owner = app::app();
  owner->select_profile_target(ui, profile);
  owner->state().borrow_mut()->play_into.reset();
  owner->navigate(ui, "home");
  if (owner->has_shell() && owner->sync_play_target()) launch::on_play(owner, ui);
}

void register_card_handlers(Ui& ui, const CardNodes& card, const Instance& profile) {
  ui.add_event_handler(card.card, dori_ui::event::EventType::ContextMenuRequested,
                       [profile](Ui& u, dori_ui::event::InputEvent& e) {
                         u.show_context_menu(e.window, profile_menu(profile), e.scene_x, e.scene_y);
                         e.consumed = true;
                       });
  widgets::on_action(ui, card.play, [profile](Ui& u) { play_from_card(u, profile); });
  widgets::on_action(ui, card.manage, [profile](Ui& u) { open_page(u, profile); });
  ui.add_event_handler(card.card, dori_ui::event::EventType::Clicked,
                       [profile, box = card.card](Ui& u, dori_ui::event::InputEvent& e) {
                         if (e.button != dori_ui::event::MouseButton::Primary || e.click_count != 1) return;
                         if (widgets::inside_button(u, e.target, box)) return;  // Play and Manage act alone
                         open_page(u, profile);
                       });
}

std::string fix_text(std::uint64_t count) {
  return count == 1 ? std::string("1 thing to fix") : std::to_string(count) + " things to fix";
}

void show_fix_status(Ui& ui, const CardNodes& card, std::uint64_t count) {
  if (count == 0 || !ui.live(card.status)) return;
  ui.set_text(card.status, fix_text(count));
  ui.add_class(card.status, "profile-card-status-fix");
  ui.add_class(card.dot, "profile-card-dot-fix");
}

}  // namespace dori_launcher::screens::instance_settings
