// The pages' entries in the page table (app/page.hpp): what `navigate`
// opens by name and what the application core and the shell ask of a page.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dori/launcher/app/page.hpp"
#include "dori/launcher/screens/account/profile.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/client_import/page.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/launcher/screens/crash/crash_report.hpp"
#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/launcher/screens/crash/launcher_errors.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/look_choosers.hpp"
#include "dori/launcher/screens/customize/look_files.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/arcade/keys.hpp"
#include "dori/launcher/screens/home/arcade/world_arcade.hpp"
#include "dori/launcher/screens/home/easter_eggs.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/home/player/locker_watch.hpp"
#include "dori/launcher/screens/library/page.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/onboarding/onboarding.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/launcher/screens/running/system_check.hpp"
#include "dori/launcher/screens/running/viewer.hpp"
#include "dori/launcher/screens/servers/page.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/social/events.hpp"
#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/screens/social/friends/view.hpp"
#include "dori/launcher/screens/social/party_host/host.hpp"
#include "dori/launcher/screens/store/coins/page.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/referral/page.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/screens/tester/report_questions.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/screens/themes/page.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"

namespace dori_launcher::app::pages {
namespace {

// The tester window is a window of its own: the main page stays.
void open_tester(const AppPtr& app, Ui& ui) {
  screens::tester::window::open(app, ui);
  if (const auto window = screens::tester::window::state().window) {
    ui.post_window_request(*window, dori_ui::ui::request::Show{});
    ui.post_window_request(*window, dori_ui::ui::request::ToFront{});
  }
}

void open_join_code(const AppPtr&, Ui& ui) {
  screens::profile_code::show_join(
      ui, std::make_shared<const std::function<void(Ui&, const dori_core::instance::Instance&)>>(
              [](Ui& u, const dori_core::instance::Instance& added) { screens::instance::show(app(), u, added); }));
}

// Without a profile the Profiles page shows instead.
void open_profile(const AppPtr& app, Ui& ui) {
  if (const auto profile = screens::instance::profile_to_show(app)) {
    screens::instance::show(app, ui, *profile);
  } else {
    screens::library::show(app, ui);
  }
}

void open_party(const AppPtr& app, Ui& ui) {
  screens::social::friends::party_requested() = true;
  screens::social::friends::build(app, ui);
}

void open_store_featured(const AppPtr& app, Ui& ui) {
  screens::store::view::page_state() = screens::store::view::PageState{};
  screens::store::view::show(app, ui);
}

void register_names(Table& table) {
  table.by_name = {
      {"testing", &open_tester, true},
      {"join-code", &open_join_code},
      {"bug-report", [](const AppPtr&, Ui& ui) { screens::bug_report::show(ui); }},
      {"themes", &screens::dori_color_picker::reopen},
      {"client-import", &screens::client_import::build},
      {"new-profile", [](const AppPtr&, Ui& ui) { screens::instance_edit::create_new(ui); }},
      {"account", &screens::account::profile::show},
      {"profile", &open_profile},
      {"library", &screens::library::show},
      {"servers", &screens::servers::show},
      {"friends", &screens::social::friends::build},
      {"party", &open_party},
      {"news", &screens::news::show},
      {"locker", &screens::locker::view::show},
      {"clips", &screens::media::view::View::build},
      {"skins", &screens::locker::view::show_skins},
      {"coins", &screens::store::coins::show},
      {"owner", &screens::owner::view::build},
      {"referrals", &screens::store::referral::show},
      {"store", &screens::store::view::show},
      {"store-featured", &open_store_featured},
      {"settings", &screens::settings::show},
      {"customize", &screens::customize::show},
      {"home", &screens::home::show},
  };
}

void register_home(Table::Home& home) {
  namespace arcade = screens::home::arcade;
  namespace emote_wheel = screens::emote_wheel;
  home.show = &screens::home::show;
  home.refresh_in_place = &screens::home::refresh_in_place;
  home.fill_late_parts = &screens::home::fill_late_parts;
  home.leave = &screens::home::leave_arcade;
  home.arcade_key = &arcade::route_key;
  home.ready_arcade = [] {
    if (!arcade::factory()) arcade::set_factory(arcade::world_arcade_factory());
  };
  home.install_easter_eggs = &easter_eggs::install_confetti;
  home.install_art_replaced = &screens::home_player::install_art_replaced;
  home.install_locker_watch = &screens::home_player::install_locker_watch;
  home.locker_changed = &screens::home_player::on_locker_changed;
  home.cape_frames_replaced = [](const std::string& cape_id) {
    if (const auto hook = screens::home_player::art_replaced_hook()) hook(cape_id);
  };
  home.emote_wheel_open = &emote_wheel::is_open;
  home.toggle_emote_wheel = [](Ui& ui, NodeId host) {
    emote_wheel::toggle(ui, host, [](Ui& u, const std::string& emote) { emote_wheel::trigger(u, emote); });
  };
  home.emote_wheel_release = &emote_wheel::release_handler;
}

void register_failures(Table::Failures& failures) {
  namespace errors = screens::launcher_errors;
  failures.capturing = [](const std::function<void()>& step) {
    const errors::StartupCapture capturing;
    step();
  };
  failures.message = &errors::failure_message;
  failures.capture = &errors::capture_startup;
  failures.report_start_failure = [](Ui& ui, std::string details, std::optional<std::string> message) {
    errors::Report report;
    report.details = std::move(details);
    report.message = std::move(message);
    errors::show_report_dialog(ui, report, true);
  };
  failures.install = &errors::install;
}

}  // namespace

void register_pages(Table& table) {
  register_names(table);
  register_home(table.home);
  table.locker_holds_change = [](std::uint64_t change) {
    auto locker = screens::locker::view::state();
    return locker->built_at_change >= change || !locker->own_write.expired();
  };
  table.sign_in.open = [](const AppPtr& app, Ui& ui, std::string_view why) {
    (void)screens::account::sign_in::build_browser(app, ui, why);
  };
  table.sign_in.open_and_start = [](const AppPtr& app, Ui& ui) { screens::account::sign_in::open_and_start(app, ui); };
  table.report_bug = [](Ui& ui, std::optional<std::string> summary, std::optional<dori_core::Json> context) {
    screens::bug_report::show(ui, std::move(summary), std::move(context));
  };
  table.reports.threads = &screens::report_questions::threads;
  table.reports.any_unread = [] {
    return screens::report_questions::any_unread(screens::report_questions::threads());
  };
  table.reports.show = &screens::report_questions::show;
  table.reports.check = &screens::report_questions::check;
  table.update.popup_showing = &screens::update_popup::showing;
  table.update.show_ready = &screens::update_popup::show_ready;
  table.update.show_available = &screens::update_popup::show_available;
  table.update.show_installed = &screens::update_popup::show_installed;
  table.update.show_dialog = &screens::update_dialog::show;
  register_failures(table.failures);
  table.start.offer_onboarding = &screens::onboarding::offer;
  table.start.looks_chosen = [] {
    return screens::customize::screens_look_chosen() && screens::customize::menu_theme_chosen();
  };
  table.start.offer_menu_look = &screens::customize::offer_menu_look;
  table.start.upgrade_looks = &screens::customize_file::upgrade_at_start;
  table.start.install_listeners = [](const AppPtr& app, Ui& ui) {
    screens::social::party_host::install(app, ui);
    screens::locker::view::install_loadout_sync(ui);
    screens::social_events::set_handler(screens::social_events::on_event);
    screens::social_events::install(app, ui);
  };
  table.play.stop_arcade = &screens::home::arcade::stop_for_launch;
  table.play.system_check = &screens::system_check::before_play;
  table.play.doctor = [](Ui& ui, launch::PlayContext context) {
    screens::doctor_panel::before_play(ui, std::move(context));
  };
  table.play.crash_report = &screens::crash_report::show;
  table.game_view = &screens::running_instance::game_view;
  table.store_items.wings = &screens::store::item_pages::show_wings;
  table.store_items.cape = &screens::store::item_pages::show_cape;
  table.store_items.kill_fx = &screens::store::item_pages::show_kill_fx;
  table.store_items.shield = &screens::store::item_pages::show_shield;
  table.store_items.aura = &screens::store::item_pages::show_aura;
}

}  // namespace dori_launcher::app::pages
