// The gate's steps: what each step name opens before the runner pumps its
// frames and writes its files.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/client_import/scan.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/crash/crash_report.hpp"
#include "dori/launcher/screens/customize/first_run.hpp"
#include "dori/launcher/screens/customize/look_choosers.hpp"
#include "dori/launcher/screens/customize/look_files.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/onboarding/onboarding.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/servers/dialogs.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/sale/check.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/records.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/launcher/scripted/gate_a.hpp"
#include "dori/launcher/scripted/gate_c.hpp"
#include "dori/launcher/scripted/gate_flow.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::gate_a {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace key = dori_ui::event::key;
namespace locker = screens::locker::view;
using dori_net::social::store::StoreState;

// Pause after each pulse. kShort sleeps 1 ms and gives workers real time to answer; kBare makes
// `frames` skip the sleep, so its pulses run back to back.
constexpr auto kShort = std::chrono::milliseconds(1);
constexpr auto kBare = std::chrono::milliseconds(0);

// The steps that only open a page.
const std::map<std::string_view, std::string_view>& page_steps() {
  // Built once, on the first call, from literals, so the views stay valid for the whole run. A
  // name has to match in full; two steps may share a page, as 05h-owner and 08c-owner do.
  static const std::map<std::string_view, std::string_view> steps = {{"01-home", "home"},
                                                                     {"01a-library", "library"},
                                                                     {"03-settings", "settings"},
                                                                     {"04-cosmetics", "locker"},
                                                                     {"05-store", "store-featured"},
                                                                     {"05c-friends", "friends"},
                                                                     {"05d-coins", "coins"},
                                                                     {"05f-clips", "clips"},
                                                                     {"05g-party", "party"},
                                                                     {"05h-owner", "owner"},
                                                                     {"06-servers", "servers"},
                                                                     {"07-account", "account"},
                                                                     {"08-themes", "themes"},
                                                                     {"08b-referrals", "referrals"},
                                                                     {"08c-owner", "owner"},
                                                                     {"09-switch", "client-import"},
                                                                     {"40-advent-home", "home"}};
  return steps;
}

// The locker kind each cosmetics step opens on.
const std::map<std::string_view, std::uint8_t>& locker_steps() {
  static const std::map<std::string_view, std::uint8_t> steps = {{"04b-cosmetics-wings", locker::kWings},
                                                                 {"04c-cosmetics-auras", locker::kAuras},
                                                                 {"04e-cosmetics-wear", locker::kBodywear},
                                                                 {"04f-cosmetics-emotes", locker::kEmotes},
                                                                 {"04g-badges", locker::kBadges}};
  return steps;
}

// A service request made on a worker while the frames go on (short ones,
// so the launcher keeps moving as it would while it waits); its reply, none
// without a service client or when the request fails.
std::optional<dori_core::Json> fetched(Ui& ui,
                                       dori_net::social::StoreResult<dori_core::Json> (*request)(StoreState&)) {
  const std::shared_ptr<StoreState> store = screens::store::coins::store_of_app();
  if (!store) return std::nullopt;
  // Two layers tell two things apart: the outer one is filled once the worker has answered, the
  // inner one only when the request succeeded. A failed request therefore fills the outer layer
  // with an empty inner one, and the loop below ends.
  auto back = std::make_shared<std::optional<std::optional<dori_core::Json>>>();
  // The worker holds its own share of the store, so the store lives until the request is over even
  // if the app lets it go. The wait has no limit besides the request itself.
  widgets::background(
      ui,
      [store, request]() -> std::optional<dori_core::Json> {
        try {
          auto reply = request(*store);
          if (reply) return std::move(*reply);
        } catch (...) {
          // Handed back as a failure: the frames stop waiting.
        }
        return std::nullopt;
      },
      [back](Ui&, std::optional<dori_core::Json> reply) { *back = std::move(reply); });
  while (!*back) frames(ui, 1, kShort);
  return std::move(**back);
}

// The owner page on its bundle list, the first bundle of the admin
// catalogue in the editor when `edit` (none when there is no catalogue or
// no bundle).
void owner_bundles(const app::AppPtr& app, Ui& ui, bool edit) {
  namespace owner = screens::owner::view;
  std::optional<dori_core::Json> editing;
  if (edit) {
    // Fetched before the page state is borrowed, because the wait pumps frames and page code may
    // run in them.
    const std::optional<dori_core::Json> catalog = fetched(ui, &owner::fetch_catalog);
    // The pointer may lead into `catalog`, so the first bundle is copied into `editing` before
    // this block ends.
    const dori_core::Json* bundles = catalog ? &owner::array_of(*catalog, "bundles") : nullptr;
    if (bundles && !bundles->empty()) editing = bundles->front();
  }
  {
    auto state = owner::state().borrow_mut();
    state->section = owner::Section::Bundles;
    // Without `edit` this is empty and clears a bundle that an earlier step left in the editor.
    // The block around it gives the borrow back before `navigate` opens the page.
    state->editing_bundle = std::move(editing);
  }
  app->navigate(ui, "owner");
}

// The text after every leading repetition of the prefix, when the name has it.
std::optional<std::string_view> after_prefix(std::string_view name, std::string_view prefix) {
  // `13-minsize-home` gives `home`; a doubled prefix is cut twice. A name that is only the prefix
  // gives an empty view, not none. The view points into the caller's string and must not outlive
  // it.
  if (!name.starts_with(prefix)) return std::nullopt;
  while (name.starts_with(prefix)) name.remove_prefix(prefix.size());
  return name;
}

void remove_root_children_with(Ui& ui, const app::App& app, std::string_view cls) {
  const NodeId root = ui.windows()[app.shell_handles().window].root;
  for (const NodeId child : ui.children(root)) {
    if (ui.has_class(child, cls)) ui.destroy(child);
  }
}

// Home with its player showing, then the figure dragged right by `drag`.
void look(const app::AppPtr& app, Ui& ui, double drag) {
  // Home is opened only when its player is not there yet, so look steps played in a row go on with
  // the same figure.
  if (app->state().borrow()->page != "home" || !screens::home_player::is_showing(ui)) {
    app->navigate(ui, "home");
    frames(ui, 375, kShort);
  }
  // The player wears what the wallet owns.
  const std::shared_ptr<StoreState> store = screens::store::coins::store_of_app();
  // The reply itself is dropped: the fetch is made for what it leaves in the store, and the frames
  // after it give the figure time to change. A wallet already loaded skips both.
  if (store && !dori_net::social::store::wallet_loaded(*store)) {
    (void)fetched(ui, &dori_net::social::store::fetch_wallet);
    frames(ui, 250, kShort);
  }
  // Asked again, since the frames above may have rebuilt the page and its stage.
  const std::optional<NodeId> stage = screens::home_player::is_showing(ui);
  if (drag == 0 || !stage) return;
  const std::size_t window = app->shell_handles().window;
  const dori_ui::ui::Bounds b = ui.bounds_in_window(*stage);
  const double x = b.x + b.width / 2;
  const double y = b.y + b.height / 2;
  const auto move = [&](double px, double py) { dori_ui::event::handle_pointer_moved(ui, window, std::pair{px, py}); };
  move(x, y);
  dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, true, {});
  // With a drag of 150 the pointer goes to x + 15, x + 30 and on to x + 150, one frame at each
  // stop, so the figure sees a motion rather than one jump.
  for (int i = 1; i <= 10; ++i) {
    move(x + drag * i / 10, y);
    frames(ui, 1, kBare);
  }
  // The button stays down for 40 more frames while the pointer sways one unit either side of the
  // end. The release then follows an almost still pointer, at x + 149 for a drag of 150, and not
  // the sweep.
  for (int i = 0; i < 40; ++i) {
    move(x + drag + (i % 2 == 0 ? 1 : -1), y);
    frames(ui, 1, std::chrono::milliseconds(3));
  }
  dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, false, {});
  // Only after the release, or this move to the window's corner would still belong to the drag.
  move(8, 8);
}

void tester_page(const app::AppPtr& app, Ui& ui, const std::string& folder, const std::string& name) {
  screens::tester::window::open(app, ui);
  // The page name is what follows `tw-`, so `tw-plan` shows `plan`.
  screens::tester::window::show_page(ui, std::string_view(name).substr(3));
  frames(ui, 90, kBare);
  // Its files only where the gate writes files.
  if (!dori_system::properties::get("dori.gateTour")) return;
  // The tester has a window of its own, which gets its own files here; the runner's later shot
  // covers the main one.
  if (const auto window = screens::tester::window::state().window) shoot_window(ui, *window, folder, name);
}

void first_run(Ui& ui, std::vector<dori_core::data::client_import::Source> sources, std::size_t step_number) {
  screens::customize::first_run_look_step(ui, std::move(sources), step_number);
}

void update_available(const app::AppPtr& app, Ui& ui) {
  remove_root_children_with(ui, *app, "update-overlay");
  // With no update known an empty release is shown, so the step works without an answer from the
  // service.
  const dori_system::update_service::Release release =
      app->state().borrow()->update_available.value_or(dori_system::update_service::Release{});
  app::show_update_available(app, ui, release);
}

// The steps dispatched before the demo friends are looked at again.
bool first_group(std::string_view name) {
  // A step missing from both this list and the prefixes below counts as a later one, and `step`
  // may then install the demo friends before it. A new step that needs the friends left alone has
  // to be added here.
  static constexpr std::string_view kNames[] = {"01-home",
                                                "01a-library",
                                                "02-profile",
                                                "03-settings",
                                                "06-servers",
                                                "08-themes",
                                                "09-crash",
                                                "09-switch",
                                                "09b-firstrun",
                                                "09d-menu-look-dialog",
                                                "09e-menu-look-chain",
                                                "09f-menu-look-chain-second",
                                                "10-dialog-profile",
                                                "10b-dialog-server",
                                                "10c-dialog-confirm",
                                                "10d-bugreport",
                                                "20-popover-profiles",
                                                "21-popover-account",
                                                "22-popover-notifications",
                                                "23-update-popup",
                                                "23b-update-available",
                                                "41-launcher-tour"};
  for (const std::string_view prefix : {"03c-customize-", "13-minsize-", "09c-firstrun-step"}) {
    if (name.starts_with(prefix)) return true;
  }
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

// Returns true once the step's view has been asked for; the runner then pumps frames and takes the
// picture. False means an unknown name or missing data, such as no profiles or no news post, and
// no picture is taken. The tables are tried first, then single names and prefixes in turn.
bool step(const app::AppPtr& app, Ui& ui, const std::string& folder, const std::string& name) {
  // Friends on the other pages, as long as the service sent no state of its own.
  if (!first_group(name) && dori_system::properties::get("dori.gateFriends") && app->net() && app->net()->social &&
      !app->net()->social->flag()) {
    gate_flow::install_demo_friends(*app->net()->social);
  }
  if (const auto it = page_steps().find(name); it != page_steps().end()) {
    app->navigate(ui, it->second);
    return true;
  }
  if (const auto it = locker_steps().find(name); it != locker_steps().end()) {
    // The locker opens on the kind in this shared state, so it is set before the page is opened.
    locker::state()->selected_kind = it->second;
    app->navigate(ui, "locker");
    return true;
  }
  if (name == "04d-cosmetics-skins") {
    gate_flow::open_locker_default(*app, ui);
    return true;
  }
  if (name == "01b-news") {
    screens::news::show(app, ui);
    return true;
  }
  if (name == "01c-news-post") {
    const std::optional<dori_core::Json> post = app->net() ? gate_flow::latest_news_post(*app->net()) : std::nullopt;
    if (!post) return false;
    screens::news::mark_seen(ui, *post);
    return true;
  }
  if (name == "01d-news-editor") {
    const std::optional<dori_core::Json> post = app->net() ? gate_flow::latest_news_post(*app->net()) : std::nullopt;
    if (!post) return false;
    app->set_content(ui, screens::news::editor::build(ui, *post));
    return true;
  }
  if (name == "02-profile") {
    const std::vector<dori_core::instance::Instance> profiles = dori_core::instance::load_all(app->env().data_dir);
    if (profiles.empty()) return false;
    screens::instance::show(app, ui, profiles.front());
    return true;
  }
  if (const auto section = after_prefix(name, "03c-customize-")) {
    // The page opens on that screen; one it does not know shows the title's.
    screens::customize::selected_screen() = std::string(*section);
    app->navigate(ui, "customize");
    return true;
  }
  if (name == "05b-store-item") {
    const std::vector<dori_core::data::catalog::CapeOffer> capes = dori_core::data::catalog::load(app->env());
    if (capes.empty()) return false;
    screens::store::item_pages::show_cape(app, ui, capes.front());
    return true;
  }
  if (name == "05e-wings") {
    const std::shared_ptr<const std::vector<dori_core::data::wings::Wing>> wings =
        dori_core::data::wings::list(app->env());
    if (!wings || wings->empty()) return false;
    // One id is preferred and the first wing is the fallback; the check above makes `front()`
    // valid. The shared pointer keeps the list alive while the chosen wing is in use.
    const auto wanted = std::find_if(wings->begin(), wings->end(),
                                     [](const dori_core::data::wings::Wing& w) { return w.id == "shadowfang"; });
    screens::store::item_pages::show_wings(app, ui, wanted != wings->end() ? *wanted : wings->front());
    return true;
  }
  if (name == "05j-aura") {
    const std::string id = dori_system::properties::get("dori.tourAura").value_or("storm");
    const std::vector<dori_core::data::auras::Aura> auras = dori_core::data::auras::all(app->env());
    const auto found =
        std::find_if(auras.begin(), auras.end(), [&](const dori_core::data::auras::Aura& a) { return a.id == id; });
    // There is no fallback here, unlike the wings: an id that is not listed fails the step, so a
    // mistyped property does not show a different aura.
    if (found == auras.end()) return false;
    screens::store::item_pages::show_aura(app, ui, *found);
    return true;
  }
  if (name == "08d-owner-bundles" || name == "08e-owner-bundle-edit") {
    owner_bundles(app, ui, name == "08e-owner-bundle-edit");
    return true;
  }
  if (name == "05i-auras" || name == "05l-bundles" || name == "05m-bundle-page") {
    namespace store = screens::store::view;
    store::PageState& state = store::page_state();
    state.tab = name == "05i-auras" ? 3 : store::kBundlesTab;
    // The page state outlives the step. Without the reset, a bundle opened by 05m would still be
    // recorded as open when 05i or 05l runs later.
    state.open_bundle.reset();
    if (name == "05m-bundle-page") {
      const std::vector<store::StoreBundle> bundles = store::store_bundles();
      // With no bundles the step still succeeds and shows the bundles tab itself.
      if (!bundles.empty()) state.open_bundle = bundles.front().id;
    }
    store::show(app, ui);
    return true;
  }
  if (name == "09-crash") {
    app->navigate(ui, "home");
    dori_core::instance::Instance profile;
    profile.id = "tour-demo";
    profile.name = "ZoruruzODO";
    profile.mc_version = "26.2";
    screens::crash_report::show(ui, profile, 1, dori::clock::now_millis(), std::nullopt, nullptr);
    return true;
  }
  if (name == "09b-firstrun") {
    app->navigate(ui, "home");
    std::vector<dori_core::data::client_import::Source> sources = dori_core::data::client_import::scan(app->env());
    // When the scan finds nothing, demo sources are used, so the first step still has something to
    // list.
    if (sources.empty()) sources = gate_flow::demo_import_sources("Lunar Client", "Minecraft Launcher");
    first_run(ui, std::move(sources), 0);
    return true;
  }
  if (const auto number = after_prefix(name, "09c-firstrun-step")) {
    // The scrim of the previous first-run step is removed before the next one opens, or the
    // dialogs would pile up.
    remove_root_children_with(ui, *app, "modal-scrim");
    app->navigate(ui, "home");
    // `09c-firstrun-step3` gives 3; an ending that is no number gives 1.
    const std::size_t step_number = dori_ui::app::plus_decimal<std::size_t>(*number).value_or(1);
    first_run(ui, gate_flow::demo_import_sources("Lunar Client", "Modrinth App"), step_number);
    return true;
  }
  if (name == "09d-menu-look-dialog" || name == "09e-menu-look-chain" || name == "09f-menu-look-chain-second") {
    app->navigate(ui, "home");
    // The chain's second start stores the look as chosen, so nothing is
    // offered there.
    if (name == "09f-menu-look-chain-second") screens::customize::set_menu_look(ui, true);
    // The first name offers the dialog whatever was chosen before, the second only while no look
    // is chosen, the third never. Playing the third before the second therefore leaves the second
    // with nothing to offer.
    if (name == "09d-menu-look-dialog" ||
        (name == "09e-menu-look-chain" && !screens::customize::screens_look_chosen())) {
      screens::customize::offer_menu_look(ui);
    }
    return true;
  }
  if (name == "10-dialog-profile") {
    // The callback is empty, so confirming the form creates no profile.
    screens::instance_edit::show(ui, "New profile", "", "26.3", std::nullopt,
                                 [](Ui&, const screens::instance_edit::FormValues&) {});
    return true;
  }
  if (name == "10b-dialog-server") {
    // The scripted mode's Add dialog stores nothing on its confirmation.
    (void)screens::servers::add_server_dialog(ui);
    return true;
  }
  if (name == "10c-dialog-confirm") {
    app->navigate(ui, "client-import");
    // Only the alert opens: no delete action is attached here, and the profile name is plain text.
    app::show_alert(ui, 3, "Delete \"ZoruruzODO\"?", std::nullopt,
                    "Its mods, worlds and settings are removed from this PC. This can't be undone.");
    return true;
  }
  if (name == "10d-bugreport") {
    app->navigate(ui, "home");
    screens::bug_report::show(ui);
    return true;
  }
  if (const auto page = after_prefix(name, "13-minsize-")) {
    // Sized before the page is opened, so it is built at 1240 by 790. `step` does not put the old
    // size back, so the steps played after it keep the small window.
    ui.set_window_size(app->shell_handles().window, 1240, 790);
    app->navigate(ui, *page);
    return true;
  }
  if (name == "20-popover-profiles" || name == "21-popover-account" || name == "22-popover-notifications") {
    app->navigate(ui, "home");
    // At 16 ms a frame this is 2 seconds, in which Home builds the nodes the popovers attach to.
    frames(ui, 125);
    const shell::Shell handles = app->shell_handles();
    if (name == "20-popover-profiles") {
      // A missing anchor opens no popover, yet the step succeeds and the runner takes Home as it
      // stands.
      if (const auto play = gate_c::play_anchor(*app, ui)) app::play_popover(app, ui, *play);
    } else if (name == "21-popover-account") {
      if (const auto account = gate_c::account_button(*app, ui)) app::account_popover(app, ui, *account);
    } else {
      app::notifications_popover(app, ui, handles.top_bar->bell);
    }
    return true;
  }
  if (name == "23-update-popup") {
    app->navigate(ui, "home");
    dori_system::update_service::Release release;
    release.version = app->env().launcher_version;
    screens::update_popup::show_ready(ui, release);
    return true;
  }
  if (name == "23b-update-available") {
    update_available(app, ui);
    return true;
  }
  if (name == "30-arcade-world") {
    app->navigate(ui, "home");
    // Home has to be up when the key arrives: the letter d is what starts the arcade there, as
    // `arcade_moments` in gate_c checks.
    frames(ui, 93, kShort);
    gate_c::press_key(*app, ui, key::letter('d'));
    return true;
  }
  if (name == "40b-advent-calendar") {
    if (const std::optional<dori_core::Json> calendar = fetched(ui, &dori_net::social::advent::fetch)) {
      screens::advent::on_fetched(ui, true, *calendar);
      return true;
    }
    app->navigate(ui, "home");
    frames(ui, 50, kShort);
    screens::advent::show_from_home(ui, true);
    return true;
  }
  if (name == "40c-advent-present") {
    // Works on the calendar already open, so 40b has to be played before this step, and this one
    // before 40d.
    screens::advent::run_open_action(ui);
    return true;
  }
  if (name == "40d-advent-reward") {
    screens::advent::run_present_action(ui);
    return true;
  }
  if (name == "41-launcher-tour") {
    const std::optional<std::string> stop = dori_system::properties::get("dori.tourLauncherTour");
    screens::launcher_tour::Tour::show(app, ui, dori_ui::app::plus_decimal<std::size_t>(stop.value_or("")).value_or(0));
    return true;
  }
  if (name == "41-sale-home") {
    screens::store::sale::check(app, ui);
    return true;
  }
  if (name == "41b-sale-coins") {
    const NodeId root = ui.windows()[app->shell_handles().window].root;
    // The list is copied before nodes are destroyed. Everything from the third child on goes: with
    // four children, those at 2 and 3 are removed, and overlays from earlier steps with them.
    const std::vector<NodeId> children = ui.children(root);
    for (std::size_t i = 2; i < children.size(); ++i) ui.destroy(children[i]);
    app->navigate(ui, "coins");
    return true;
  }
  if (name == "50-konami") {
    app->navigate(ui, "library");
    frames(ui, 50, kShort);
    gate_c::konami(*app, ui);
    return true;
  }
  // The three turned views use the same drag of 150, each added to where the last one stopped.
  // What they show depends on playing 60, 61, 62 and 63 in this order.
  if (name == "60-look-front" || name == "61-look-side" || name == "62-look-back" || name == "63-look-other-side") {
    look(app, ui, name == "60-look-front" ? 0 : 150);
    return true;
  }
  // Any ending after the prefix is accepted. A failed smoke run ends the process, so steps and
  // script after it are not played.
  if (name.starts_with("99-smoke")) {
    gate_c::smoke(app, ui);
    return true;
  }
  if (name == "07b-signin" || name == "07c-signin-browser" || name == "07d-signin-ask") {
    namespace sign_in = screens::account::sign_in;
    // All three open a separate window and return its index; the last argument tells 07c from 07d.
    // The runner's own shot shows the main window, so the extra picture is taken here, without a
    // JSON file.
    const std::size_t window = name == "07b-signin" ? sign_in::demo_device_code(app, ui)
                                                    : sign_in::demo_browser(app, ui, name == "07c-signin-browser");
    frames(ui, 90, kBare);
    if (dori_system::properties::get("dori.gateTour")) shoot_picture(ui, window, folder, name + "-window.png");
    return true;
  }
  // A fixed list and not a prefix test: another `tw-` name falls through and is reported as
  // unknown.
  for (const char* page : {"tw-plan", "tw-mine", "tw-logs", "tw-known", "tw-results", "tw-report"}) {
    if (name != page) continue;
    tester_page(app, ui, folder, name);
    return true;
  }
  return false;
}

}  // namespace dori_launcher::gate_a
