// The way into the Store page: its state, `show` with the catalogue refresh
// and prefetch it starts, the build again of a page that came before the
// catalogue, and the tab and bundle setters.

#include <cstdint>

#include "dori/core/data/catalog/refresh.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/screens/store/catalog_refresh.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/tasks.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/focus_spot.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_ui::ui::Ui;
namespace social_store = dori_net::social::store;

// The catalogue refresh on its way (0 for none): a visit while it runs
// starts no other, where each tab click used to start one.
thread_local std::uint64_t t_refresh_job = 0;
// The newest visit's Back target: a refresh that lands while it is still the
// App's page builds that page again.
thread_local app::UiAction t_back;
// Set while a finished refresh opens the page again: that visit starts no
// refresh of its own, so a catalogue that keeps changing cannot reopen the
// page for ever.
thread_local bool t_reopening = false;
// Set while a page built before the service's catalogue came is built again
// with it: that visit fetches nothing again.
thread_local bool t_catalogue_landed = false;
// The Store page last shown, when it was built before the service's
// catalogue came (none otherwise).
thread_local NodeId t_before_catalogue;

void refresh_catalogue(Ui& ui, const app::AppPtr& app) {
  if (t_refresh_job != 0 && widgets::completions::parked(t_refresh_job)) return;
  widgets::background(
      ui, [env = app->env()] { return dori_core::data::catalog::refresh(env); },
      [](Ui& u, bool changed) {
        t_refresh_job = 0;
        t_reopening = true;
        art::after_catalog_refresh(u, t_back, changed);
        t_reopening = false;
      });
  t_refresh_job = widgets::completions::last_id();
}

// Whether the catalogue the service sent holds anything a page shows of it
// beyond its coin packs (which fill in by themselves): items or bundles.
bool shows_anything(const dori_core::Json& catalog) {
  if (!catalog.is_object()) return false;
  for (const char* list : {"items", "bundles"}) {
    const auto it = catalog.find(list);
    if (it != catalog.end() && it->is_array() && !it->empty()) return true;
  }
  return false;
}

// A catalogue landed: the Store page built before it came, still the App's
// page, is built again with it, so its bundles, counts and prices are the
// catalogue's (the wallet refresh builds it again only when what the
// player owns changed).
void catalogue_landed(const app::AppPtr& app, Ui& ui) {
  const NodeId page = t_before_catalogue;
  if (!ui.live(page) || !ui.window_of(page) || app->state().borrow()->last_page != page) return;
  const auto state = store_state();
  const std::optional<dori_core::Json> catalog = state ? social_store::cached_object(*state) : std::nullopt;
  if (!catalog || !shows_anything(*catalog)) return;
  t_catalogue_landed = true;
  show(app, ui);
  t_catalogue_landed = false;
}

// The Store page shown now, if it is.
std::optional<NodeId> shown_store_page(const Ui& ui, const app::App& app) {
  const std::optional<NodeId> page = app.state().borrow()->last_page;
  if (!page || !ui.live(*page) || !ui.has_class(*page, "store-page")) return std::nullopt;
  return page;
}

}  // namespace

PageState& page_state() {
  thread_local PageState state;
  return state;
}

void show(const app::AppPtr& app, Ui& ui) {
  const bool reopened = t_reopening || t_catalogue_landed;
  const bool landed = t_catalogue_landed;
  app->set_page_fn(&show);
  t_back = app->state().borrow()->page_action;
  // Where the focus is on the Store page shown now, if it is.
  const std::optional<NodeId> shown = shown_store_page(ui, *app);
  const std::optional<widgets::FocusSpot> focus = shown ? widgets::focus_spot(ui, *shown) : std::nullopt;
  // Shown afresh (not a Store page built again) with its entrance, the
  // page is not drawn in its opening frame.
  const bool enters = !shown && !widgets::reduced_motion();
  // Looked at before the build: a catalogue landing while it reads the cache
  // builds the page again rather than not at all.
  const auto state = store_state();
  const bool before_catalogue = state && !social_store::cached_object(*state);
  const NodeId page = build(ui, enters ? Content::AfterFirstFrame : Content::InBuild);
  t_before_catalogue = before_catalogue ? page : NodeId{};
  on_catalogue_landed(
      app::posting_listener(ui, &catalogue_landed, "dori_launcher::screens::store::view::catalogue_landed"));
  // The page puts its own scroll positions back, place by place: the
  // content swap leaves them alone.
  app->state().borrow_mut()->reset_scroll_once = true;
  // The tab or wallet rebuilt: the old page, 200 tiles and more, is freed
  // over the frames after the new one's first.
  app::free_replaced_page_in_steps();
  app->set_content(ui, page);
  if (focus) widgets::refocus(ui, page, *focus);
  shell::nav_rail::set_active(app, ui, "store");
  // Started once the opening frame is painted, as the page's own loads.
  dori_ui::anim::after_first_frame(ui, [page, reopened, landed](Ui& u) {
    if (!u.live(page) || !u.window_of(page)) return;
    const app::AppPtr owner = app::app();
    if (!reopened) refresh_catalogue(u, owner);
    if (owner->net() && !landed) prefetch_catalog(owner->net()->store);
  });
}

void select_tab(Ui& ui, std::uint8_t tab) {
  PageState& state = page_state();
  state.tab = tab;
  state.open_bundle.reset();
  state.scrolled.erase(Place{tab, std::nullopt});
  const app::AppPtr app = app::app();
  app->state().borrow_mut()->reset_scroll_once = true;
  show(app, ui);
}

void open_bundle(Ui& ui, const std::string& bundle_id) {
  PageState& state = page_state();
  state.open_bundle = bundle_id;
  state.scrolled.erase(Place{state.tab, bundle_id});
  show(app::app(), ui);
}

}  // namespace dori_launcher::screens::store::view
