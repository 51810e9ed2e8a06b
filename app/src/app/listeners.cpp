// The App's listeners on the service and game notifications, and the start
// of voice.

#include "dori/launcher/app/listeners.hpp"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/coins.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/voice/audio.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/system/game/game.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/skin3d/worn_items.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

struct Posting {
  std::mutex mutex;
  dori_ui::app::Wake wake;
  ListenerHandler handler;
  const char* name;
};

// Runs the callbacks of one of the App's lists whose node still exists; the
// state is not borrowed while they run.
void call_live(const AppPtr& app, dori_ui::ui::Ui& ui, std::vector<std::pair<NodeId, UiAction>> AppState::*list) {
  std::vector<UiAction> callbacks;
  {
    auto state = app->state().borrow_mut();
    callbacks = live_callbacks(ui, (*state).*list);
  }
  for (const UiAction& callback : callbacks) {
    if (callback) (*callback)(ui);
  }
}

void on_game_activity(const AppPtr& app, dori_ui::ui::Ui& ui) {
  call_live(app, ui, &AppState::running_listeners);
  shell::launch_bar::update(*app, ui);
}

void on_party_change(const AppPtr& app, dori_ui::ui::Ui& ui) { call_live(app, ui, &AppState::party_chat_listeners); }

void on_connectivity_change(const AppPtr& app, dori_ui::ui::Ui& ui) {
  call_live(app, ui, &AppState::connectivity_listeners);
}

// The cosmetics data's own listeners follow the wallet with the locker.
void on_store_change(const AppPtr& app, dori_ui::ui::Ui& ui) { refresh_coins(app, ui); }

std::atomic<std::uint64_t> g_cosmetics_changes{0};

// The Locker's own wear rebuilds the page after its store notified: a
// Locker built since the change, or one whose own write will show it, is
// not shown again.
void on_cosmetics_change(const AppPtr& app, dori_ui::ui::Ui& ui, std::uint64_t change) {
  if (app->state().borrow()->page == "locker") {
    if (pages::table().locker_holds_change(change)) return;
  }
  pages::table().home.locker_changed(app, ui);
}

void on_heads_change(const AppPtr& app, dori_ui::ui::Ui& ui) { app->refresh_account_button(ui); }

// The wallet needs the service session: the start's pill refresh came before it.
void on_session_made(const AppPtr& app, dori_ui::ui::Ui& ui) { fetch_coin_balance(app, ui); }

void on_social_change(const AppPtr& app, dori_ui::ui::Ui& ui) {
  shell::nav_rail::refresh_friends_badge(app, ui);
  pages::table().home.fill_late_parts(app, ui);
}

// Reads the voice settings, puts the voice state in (once per process) and
// starts "dori-voice".
void start_voice(const App& app) {
  auto state = std::make_shared<voice::VoiceShared>();
  state->settings_path = voice::voice_config_path(app.env().data_dir);
  state->config = voice::load_voice_config(app.env().data_dir);
  if (app.net()) state->social = app.net()->social;
  state->audio = voice::sdl_audio();
  if (!voice::install(state)) return;
  // Without the thread voice is off for this run, silently.
  (void)voice::start_loop(state);
}

}  // namespace

std::function<void()> posting_listener(dori_ui::ui::Ui& ui, ListenerHandler handler, const char* task_name) {
  auto posting = std::shared_ptr<Posting>(new Posting{{}, ui.waker(), handler, task_name});
  return [posting] {
    std::lock_guard lock(posting->mutex);
    const ListenerHandler run = posting->handler;
    (void)posting->wake.post(dori_ui::app::Task{[run](dori_ui::ui::Ui& u) { run(app(), u); }, posting->name});
  };
}

namespace {

void drop_gone(const dori_ui::ui::Ui& ui, std::vector<std::pair<NodeId, UiAction>>& entries) {
  std::erase_if(entries, [&ui](const auto& entry) { return ui.node(entry.first) == nullptr; });
}

}  // namespace

std::vector<UiAction> live_callbacks(const dori_ui::ui::Ui& ui, std::vector<std::pair<NodeId, UiAction>>& entries) {
  drop_gone(ui, entries);
  std::vector<UiAction> callbacks;
  callbacks.reserve(entries.size());
  for (const auto& entry : entries) callbacks.push_back(entry.second);
  return callbacks;
}

void add_listener(const dori_ui::ui::Ui& ui, std::vector<std::pair<NodeId, UiAction>>& entries, NodeId node,
                  UiAction callback) {
  drop_gone(ui, entries);
  entries.emplace_back(node, std::move(callback));
}

void install_listeners(const AppPtr& app, dori_ui::ui::Ui& ui) {
  // The 3-D viewers build their worn items from the App's folders.
  dori_ui::skin3d::wear3d::set_wear_context(std::make_shared<const dori_core::Env>(app->env()));
  const auto game = posting_listener(ui, on_game_activity, "game activity");
  dori_system::game::add_running_games_listener(game);
  dori_system::connectivity::on_change(posting_listener(ui, on_connectivity_change, "connectivity change"));
  if (const auto& net = app->net()) {
    if (net->store) {
      const auto store = posting_listener(ui, on_store_change, "store change");
      net->store->add_listener(store);
    }
    if (net->heads) {
      const auto heads = posting_listener(ui, on_heads_change, "heads change");
      net->heads->add_listener([heads](const std::string&) { heads(); });
    }
    if (net->social) {
      // The App's own entries: one id for both lists, never removed.
      const std::uint64_t id = dori_net::social::next_listener_id();
      const auto party = posting_listener(ui, on_party_change, "party change");
      net->social->add_party_listener(id, [party](const dori_net::social::PartyEvent&) { party(); });
      const auto social = posting_listener(ui, on_social_change, "social change");
      const auto session = posting_listener(ui, on_session_made, "session made");
      net->social->add_event_listener(id, [social, session](const dori_net::social::Event& event) {
        social();
        if (event.type == "connected") session();
      });
    }
  }
  pages::table().start.install_listeners(app, ui);
  if (app->scripted()) return;
  start_voice(*app);
}

void install_cosmetics_listeners(const AppPtr&, dori_ui::ui::Ui& ui) {
  // The slot holds one listener; the hook it calls is the running UI's.
  dori_core::data::cape_library::set_frames_listener([](const std::string& cape_id) {
    pages::table().home.cape_frames_replaced(cape_id);
  });
  // One listener per signal for the process, posting to the UI that
  // installed last.
  struct Target {
    std::mutex mutex;
    std::optional<dori_ui::app::Wake> wake;
  };
  static Target target;
  {
    std::lock_guard lock(target.mutex);
    target.wake = ui.waker();
  }
  static std::once_flag subscribed;
  std::call_once(subscribed, [] {
    // Each change is counted before its task is posted.
    const auto post = [] {
      const std::uint64_t change = g_cosmetics_changes.fetch_add(1) + 1;
      std::optional<dori_ui::app::Wake> wake;
      {
        std::lock_guard lock(target.mutex);
        wake = target.wake;
      }
      if (!wake) return;
      (void)wake->post(dori_ui::app::Task{
          [change](dori_ui::ui::Ui& u) { on_cosmetics_change(app(), u, change); }, "cosmetics change"});
    };
    dori_core::data::cape_library::changed().subscribe(post);
    dori_core::data::wings::changed().subscribe(post);
  });
}

std::uint64_t cosmetics_changes() { return g_cosmetics_changes.load(); }

}  // namespace dori_launcher::app
