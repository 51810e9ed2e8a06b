#include "dori/launcher/app/startup_jobs.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "dori/core/log.hpp"
#include "dori/immortal.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/net/auth/flow.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/party/hosted_world.hpp"
#include "dori/net/party/mod_fix.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/signals.hpp"
#include "dori/system/single_instance.hpp"
#include "dori/thread.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

using dori_net::auth::session::MinecraftSession;
using dori_ui::ui::Ui;

constexpr auto kRelaunchPoll = std::chrono::seconds(3);
constexpr auto kPartyAgentLimit = std::chrono::seconds(10);

// The relays the party threads reach the UI through; each posts its work
// as a task of the UI thread.
struct Relays {
  std::function<void(const std::string&, const std::string&)> show_message;
  std::function<void(const dori_core::instance::Instance&, const std::optional<std::string>&)> relaunch;
};

Relays make_relays(const dori_ui::app::Wake& wake) {
  Relays relays;
  relays.show_message = [wake](const std::string& title, const std::string& text) {
    wake.post(dori_ui::app::Task{[title, text](Ui& ui) { app()->show_message(ui, title, text); },
                                 "dori_launcher::app::install_relaunchers::{{closure}}::{{closure}}"});
  };
  relays.relaunch = [wake](const dori_core::instance::Instance& profile, const std::optional<std::string>& server) {
    wake.post(dori_ui::app::Task{[profile, server](Ui& ui) { launch::play_selected(app(), ui, profile, server); },
                                 "dori_launcher::app::install_relaunchers::{{closure}}::{{closure}}::{{closure}}"});
  };
  return relays;
}

// The mod fix's context, one per process: its flag says whether its thread runs.
std::shared_ptr<dori_net::party::mod_fix::Context>& mod_fix_context() {
  static std::shared_ptr<dori_net::party::mod_fix::Context> context;
  return context;
}

std::atomic<bool> g_world_relaunch_running{false};

// What the relaunch thread runs on, one per process and never freed: the
// thread runs until the process ends, so its worker and hooks are held here
// rather than only by the thread, whose start argument nothing else can see
// before it runs.
struct WorldRelaunch {
  std::shared_ptr<dori_net::party::WorldWorker> worker;
  dori_net::party::WorldHooks hooks;
};

WorldRelaunch& world_relaunch() {
  static dori::Immortal<WorldRelaunch> state;
  return *state;
}

[[noreturn]] void world_relaunch_loop(const WorldRelaunch& state) {
  for (;;) {
    // Real time: a signal does not shorten the wait.
    std::this_thread::sleep_for(kRelaunchPoll);
    dori_net::party::join_hosted_world(*state.worker, state.hooks);
  }
}

}  // namespace

void install_relaunchers(const AppPtr& app, Ui& ui) {
  const Relays relays = make_relays(ui.waker());
  const dori_net::core::ServiceContext& net = *app->net();
  auto agent = dori_net::http::agent_with_timeouts(kPartyAgentLimit, dori_net::http::RedirectPolicy::Normal);

  auto& mod_fix = mod_fix_context();
  if (!mod_fix) {
    mod_fix = std::make_shared<dori_net::party::mod_fix::Context>();
    mod_fix->core = net.core;
    mod_fix->catalogue = net.catalogue;
    mod_fix->agent = agent;
    mod_fix->notice = std::make_shared<const dori_net::party::mod_fix::Notice>(relays.show_message);
    mod_fix->relaunch = std::make_shared<const dori_net::party::mod_fix::Relaunch>(relays.relaunch);
  }
  dori_net::party::mod_fix::start(mod_fix);

  if (!g_world_relaunch_running.exchange(true)) {
    auto worker = std::make_shared<dori_net::party::WorldWorker>();
    worker->core = net.core;
    worker->catalogue = net.catalogue;
    worker->mod_sync = net.mod_sync;
    if (!worker->mod_sync) {
      worker->mod_sync = std::make_shared<dori_net::party::mod_sync::Context>();
      worker->mod_sync->data_dir = app->env().data_dir;
      worker->mod_sync->agent = agent;
    }
    WorldRelaunch& state = world_relaunch();
    state.worker = std::move(worker);
    state.hooks.notice = relays.show_message;
    state.hooks.relaunch = [relaunch = relays.relaunch](const dori_core::instance::Instance& profile) {
      relaunch(profile, std::nullopt);
    };
    // A thread that cannot start is simply not there; its flag stays set.
    (void)dori::thread::spawn_detached("dori-world-relaunch", [] { world_relaunch_loop(world_relaunch()); });
  }
}

void install_instance_notifiers(const AppPtr&, Ui& ui) {
  const dori_ui::app::Wake wake = ui.waker();
  constexpr const char* kLabel = "dori_launcher::app::finish_startup::{{closure}}::{{closure}}";
  dori_system::single_instance::on_launch([wake](const std::string& request) {
    wake.post(dori_ui::app::Task{[request](Ui& u) { launch::launch_from_ai(u, request); }, kLabel});
  });
  dori_system::single_instance::on_show([wake] {
    wake.post(dori_ui::app::Task{
        [](Ui& u) { u.post_window_request(app()->shell_handles().window, dori_ui::ui::request::Show{}); }, kLabel});
  });
  if (const std::optional<std::string> pending = take_pending_launch()) launch::launch_from_ai(ui, *pending);
}

void install_signal_handling() {
  if (auto st = dori_system::signals::install(); !st) return;
  // Without the watcher the signals' default actions stay with the handler
  // only recording them: put the defaults back.
  if (auto st = dori::thread::spawn_detached("instant-play-shutdown", [] { dori_system::signals::watch(); }); !st) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
  }
}

TokenRefresher make_token_refresher(std::shared_ptr<dori_net::auth::session::AccountStore> accounts,
                                    dori_ui::app::Wake wake, TokenRefresh refresh) {
  return [accounts = std::move(accounts), wake = std::move(wake),
          refresh = std::move(refresh)](const MinecraftSession& account) -> std::optional<MinecraftSession> {
    auto renewed = refresh(account);
    if (!renewed) {
      dori_core::log_line("INFO", "Dori social: token refresh failed: " + renewed.error().to_error().full());
      return std::nullopt;
    }
    dori_net::auth::session::replace_account(*accounts, *renewed);
    wake.post(dori_ui::app::Task{[copy = renewed->clone()](Ui&) {
                                   auto state = app()->state().borrow_mut();
                                   if (state->account && state->account->uuid == copy.uuid) state->account = copy;
                                 },
                                 "dori_launcher::app::install_token_refresher::{{closure}}::{{closure}}"});
    return renewed->clone();
  };
}

void install_token_refresher(const AppPtr& app, Ui& ui) {
  if (!app->net()->social) return;
  app->net()->social->install_refresher(
      make_token_refresher(app->services()->accounts, ui.waker(),
                           [](const MinecraftSession& account) { return dori_net::auth::flow::refresh(account); }));
}

}  // namespace dori_launcher::app
