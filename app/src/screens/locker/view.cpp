// The Locker page: its state record, opening, the three background
// refreshes and the rebuild rule.

#include "dori/launcher/screens/locker/view.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/immortal.hpp"
#include "dori/locked.hpp"
#include "dori/core/data/catalog/refresh.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/store/catalog_refresh.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;
namespace store = dori_net::social::store;

thread_local LockerState t_state;
thread_local bool t_borrowed = false;
// Set while a finished refresh opens the page again: that visit starts no
// catalogue refresh of its own, so a catalogue that always differs cannot
// reopen the page for ever.
thread_local bool t_reopening = false;
thread_local bool t_sync_installed = false;
// The loop of the newest App's window, which the sync's notices from other
// threads are posted to.
dori::Immortal<dori::Locked<std::optional<dori_ui::app::Wake>>> g_sync_wake;
// The data folder whose catalogue the page has had loaded, and whether a
// load is on its way.
thread_local std::optional<std::filesystem::path> t_catalogue_for;
thread_local std::optional<std::filesystem::path> t_catalogue_loading;
thread_local std::uint64_t t_catalogue_job = 0;
// The newest page that waits for it: a page opened again meanwhile is built
// once the load lands, not the one that started it.
thread_local NodeId t_catalogue_page{};
thread_local std::function<void(Ui&, NodeId)> t_catalogue_loaded;
// The newest Locker page shown, and the ticket of the latest build asked
// for after a frame's tasks: only the task holding it builds, and a build
// made meanwhile ends them all.
thread_local NodeId t_shown_page{};
thread_local std::uint64_t t_build_ticket = 0;

std::shared_ptr<store::StoreState> store_of(const app::AppPtr& app) {
  return app->net() ? app->net()->store : nullptr;
}

// GETs the wallet and applies it; false when either fails.
bool load_wallet(store::StoreState& state) {
  auto reply = dori_net::social::api::get(state, "/v1/store/wallet");
  if (!reply) return false;
  return static_cast<bool>(store::apply_wallet(state, std::move(*reply)));
}

app::UiAction current_back(const app::AppPtr& app) { return app->state().borrow()->page_action; }

// Opens the page again while `back` is still the App's current page.
void reopen(Ui& ui, const app::UiAction& back) {
  t_reopening = true;
  app::app()->reload_page_if(ui, back);
  t_reopening = false;
}

// Runs `build` in a task of the next frame unless a later build is asked for
// meanwhile.
void build_soon(Ui& ui, NodeId page, void (*build)(Ui&, NodeId)) {
  if (!ui.live(page)) return;
  ui.post_task(
      [page, build, ticket = ++t_build_ticket](Ui& u) {
        if (ticket != t_build_ticket) return;
        build(u, page);
        // Laid out at once: an entrance starting in this frame (a first
        // visit's data lands with it) finds the new parts at their places.
        u.layout();
      },
      "dori_launcher::screens::locker::view::rebuild_soon");
}

void ensure_wallet(Ui& ui, const std::shared_ptr<store::StoreState>& state, NodeId page) {
  widgets::background(
      ui, [state] { return load_wallet(*state); },
      [page](Ui& u, bool applied) {
        if (applied) build_soon(u, page, &build_in_place);
      });
}

void refresh_catalogue(Ui& ui, const app::AppPtr& app) {
  widgets::background(
      ui, [env = app->env()] { return dori_core::data::catalog::refresh(env); },
      [back = current_back(app)](Ui& u, bool changed) {
        t_reopening = true;
        screens::store::art::after_catalog_refresh(u, back, changed);
        t_reopening = false;
      });
}

// Whether `root` is an ancestor of the node.
bool lies_under(const Ui& ui, NodeId node, NodeId root) {
  const dori_ui::node::Node* n = ui.node(node);
  while (n && n->parent) {
    if (*n->parent == root) return true;
    n = ui.node(*n->parent);
  }
  return false;
}

// The detach hook: a page that left the window lets its kept viewers go.
// Only its own: a page opened over it may show them already.
void on_page_moved(Ui& ui, NodeId page) {
  if (ui.window_of(page)) return;
  std::vector<KeptViewer> kept;
  {
    auto s = state();
    kept = s->kept_viewers;
  }
  for (const KeptViewer& entry : kept) {
    if (lies_under(ui, entry.node, page)) ui.detach(entry.node);
  }
}

}  // namespace

StateAccess::StateAccess() : state_(&t_state) {
  if (t_borrowed) throw std::logic_error("the Locker state is already in use");
  t_borrowed = true;
}

StateAccess::~StateAccess() { t_borrowed = false; }

StateAccess state() { return StateAccess(); }

void install_loadout_sync(Ui& ui) {
  g_sync_wake->set(ui.waker());
  namespace data = dori_core::data;
  // The sync runs on the looks thread; a notice from another thread reaches
  // the App through the UI thread (a skin upload's also drops the skin put
  // on meanwhile). The looks thread's own notices come from a wear, which
  // keeps no look active while it writes.
  const auto listener = [ui_thread = std::this_thread::get_id()](bool skin_changed) {
    return [ui_thread, skin_changed] {
      if (loadouts::on_looks_thread()) return;
      const auto run = [skin_changed] {
        if (skin_changed) loadouts::set_skin_override(std::nullopt);
        if (const app::AppPtr a = app::detail::installed_app()) loadouts::queue_sync(a->env());
      };
      if (std::this_thread::get_id() == ui_thread) {
        run();
      } else if (const std::optional<dori_ui::app::Wake> wake = g_sync_wake->get()) {
        (void)wake->post(dori_ui::app::Task{[run](Ui&) { run(); }, "look sync"});
      }
    };
  };
  // The name-style editor saves on its own writer thread; each save syncs
  // the worn look as the stores' notices do.
  name_style_editor::set_after_save(listener(false));
  if (std::exchange(t_sync_installed, true)) return;
  for (data::ChangeSignal* signal : {&data::wings::changed(), &data::auras::changed(), &data::cape_library::changed(),
                                     &data::wear::changed(), &data::kill_fx::changed(), &data::pets::changed(),
                                     &data::shields::changed()})
    signal->subscribe(listener(false));
  data::skin_library::changed().subscribe(listener(true));
}

void release_kept_viewers(Ui& ui) {
  std::vector<KeptViewer> kept;
  {
    auto s = state();
    kept = s->kept_viewers;
  }
  for (const KeptViewer& entry : kept) {
    const dori_ui::node::Node* n = ui.node(entry.node);
    if (n && n->parent) ui.detach(entry.node);
  }
}

void rebuild(Ui& ui, NodeId page) {
  ++t_build_ticket;
  if (!ui.live(page)) return;
  release_kept_viewers(ui);
  const NodeId body = build(ui, page);
  shell::scroll_keeper::keep(ui, page, body);
}

void rebuild_soon(Ui& ui, NodeId page) { build_soon(ui, page, &rebuild); }

void refresh_owned(Ui& ui) {
  const app::AppPtr app = app::app();
  const std::shared_ptr<store::StoreState> state = store_of(app);
  if (!state) return;
  std::vector<std::string> before = store::owned_ids(*state);
  const bool had_wallet = store::wallet_loaded(*state);
  widgets::background(
      ui,
      [state, env = app->env(), before = std::move(before), had_wallet] {
        if (!load_wallet(*state)) return false;
        dori_core::data::cape_library::entries(env);
        if (had_wallet) {
          const std::vector<std::string> after = store::owned_ids(*state);
          if (std::set(before.begin(), before.end()) == std::set(after.begin(), after.end())) return false;
        }
        (void)dori_core::data::catalog::refresh(env);
        return true;
      },
      [back = current_back(app)](Ui& u, bool changed) {
        if (!changed) return;
        // The Locker page the App shows builds what they change; any other
        // page is opened again.
        const app::AppPtr now = app::app();
        if (back && back == current_back(now) && now->state().borrow()->last_page == t_shown_page) {
          build_soon(u, t_shown_page, &build_in_place);
        } else {
          reopen(u, back);
        }
      });
}

bool catalogue_ready(const dori_core::Env& env) { return t_catalogue_for && *t_catalogue_for == env.data_dir; }

bool catalogue_coming(NodeId page) { return page == t_catalogue_page && !catalogue_ready(app::app()->env()); }

void load_catalogue(Ui& ui, NodeId page, std::function<void(Ui&, NodeId)> loaded) {
  const app::AppPtr app = app::app();
  const dori_core::Env& env = app->env();
  if (catalogue_ready(env)) return;
  t_catalogue_page = page;
  t_catalogue_loaded = std::move(loaded);
  // A load of that folder still on its way is enough; one whose window went
  // away never lands and does not count.
  if (t_catalogue_loading == env.data_dir && widgets::completions::parked(t_catalogue_job)) return;
  t_catalogue_loading = env.data_dir;
  widgets::background(
      ui,
      [env] {
        (void)dori_core::data::wings::list(env);
        (void)dori_core::data::cape_library::entries(env);
        return std::pair{env.data_dir, read_worn_files(env)};
      },
      [](Ui& u, std::pair<std::filesystem::path, WornFiles> read) {
        t_catalogue_loading.reset();
        keep_worn_files(read.first, std::move(read.second));
        t_catalogue_for = std::move(read.first);
        const NodeId waiting = std::exchange(t_catalogue_page, NodeId{});
        if (auto then = std::exchange(t_catalogue_loaded, {})) {
          then(u, waiting);
        } else {
          build_soon(u, waiting, &build_in_place);
        }
      });
  t_catalogue_job = widgets::completions::last_id();
}

void show(const app::AppPtr& app, Ui& ui) {
  const bool reopened = t_reopening;
  app->set_page_fn(&show);
  if (!reopened) {
    forget_pet_pictures();
    skins_opened(ui);
  }
  install_loadout_sync(ui);
  release_kept_viewers(ui);
  const NodeId page = ui.stack_pane({});
  t_shown_page = page;
  ui.insert_child(page, 0, build(ui, page));
  load_catalogue(ui, page);
  ui.on(page, dori_ui::event::kSceneChanged, [](Ui& u, NodeId node) { on_page_moved(u, node); });
  const std::shared_ptr<store::StoreState> state = store_of(app);
  if (state && !store::wallet_loaded(*state)) ensure_wallet(ui, state, page);
  app->set_content(ui, page);
  shell::nav_rail::set_active(app, ui, "locker");
  if (!reopened) refresh_catalogue(ui, app);
  refresh_owned(ui);
}

void show_skins(const app::AppPtr& app, Ui& ui) {
  state()->selected_kind = kSkin;
  show(app, ui);
}

}  // namespace dori_launcher::screens::locker::view
