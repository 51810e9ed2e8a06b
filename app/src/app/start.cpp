#include "dori/launcher/app/start.hpp"

#include <atomic>
#include <cstdlib>
#include <exception>

#include "dori/clock.hpp"
#include "dori/core/settings/interface_prefs.hpp"
#include "dori/launcher/app/action_log.hpp"
#include "dori/launcher/app/activity.hpp"
#include "dori/launcher/app/coins.hpp"
#include "dori/launcher/app/crash_offer.hpp"
#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/app/online.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/app/sign_in.hpp"
#include "dori/launcher/app/splash.hpp"
#include "dori/launcher/app/startup_jobs.hpp"
#include "dori/launcher/app/theme.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/app/window_frame.hpp"
#include "dori/launcher/common/fault.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/window_state.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/news.hpp"
#include "dori/system/app_update/boot.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/test_aid.hpp"
#include "dori/thread.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/motion.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::ui::Ui;

constexpr double kHandOffPollMs = 25;
constexpr double kUpdateRecheckMs = 10'800'000;  // 3 h
constexpr double kMenuLookOfferMs = 5'000;
constexpr double kReportQuestionsFirstMs = 12'000;
constexpr double kReportQuestionsEveryMs = 180'000;  // 3 min
constexpr auto kNewsAgentLimit = std::chrono::seconds(10);

std::atomic<bool> g_first_run{false};
thread_local bool t_action_logging = false;
thread_local std::weak_ptr<StartupReport> t_latest_report;

// Runs `action` after `ms` on the UI thread; endless timers repeat it every
// `ms`. The record only wakes the loop when it is due.
void timer(Ui& ui, double ms, bool endless, std::function<void(Ui&)> action) {
  const std::size_t index = ui.timeline({dori_ui::anim::KeyFrame{ms, {}, dori_ui::anim::make_action(std::move(action))}});
  dori_ui::anim::Animation* record = ui.animation(index);
  if (!record) throw Fault("animation");
  if (endless) {
    record->set_cycle_count(-1);
  } else {
    record->set_on_finished(dori_ui::anim::make_action([index](Ui& u) { u.remove_animation(index); }));
  }
  ui.play(index);
}

// A hop start is up: its counter goes, and the other unpacked builds.
void confirm_hop(const AppPtr& app) {
  const auto& updates = app->update_context();
  if (!updates || !updates->installed_exe || !updates->hop_version) return;
  dori_system::app_update::confirm_hop(*updates, "window shown");
  dori_system::app_update::remove_unpacked_versions(app->env(), updates->hop_version);
}

void start_action_logging(const AppPtr& app, Ui& ui) {
  if (dori_system::properties::get("dori.dev") != "true") return;
  if (std::exchange(t_action_logging, true)) return;
  log_info("[tester] detailed action logging on");
  log_window_actions(ui, app->shell_handles().window);
}

void start_instant_play_watch(const AppPtr& app) {
  const auto& services = app->services();
  if (!services->instant_play) return;
  services->instant_play->start_upkeep([accounts = services->accounts] { return play_session(accounts); });
}

// A failure while the start is being finished, or once the shell exists:
// the launcher goes on with the shell shown and the error report open.
void recover(const AppPtr& app, Ui& ui, const shell::Splash* splash, const std::optional<std::string>& message,
             const std::string& panic) {
  log_info("The launcher couldn't finish starting: " + message.value_or(""));
  if (splash) remove_splash(ui, *splash);
  ui.set_opacity(app->shell_handles().root, 1);
  // A start that failed before its hand-off has not decoded them yet.
  shell::decode_hidden_pictures(app, ui, nullptr);
  pages::table().failures.report_start_failure(ui, message.value_or("") + "\n" + panic, message);
}

// Runs `step`; a failure escaping it is recovered from as above. Before the
// shell exists there is nothing to show: the failure goes on to the caller.
template <class Step>
void guarded_start(const AppPtr& app, Ui& ui, const SplashCell& splash, Step&& step) {
  std::optional<std::string> message;
  std::string panic;
  try {
    pages::table().failures.capturing([&] { step(); });
    return;
  } catch (...) {
    if (!app->has_shell()) throw;
    message = pages::table().failures.message();
    panic = pages::table().failures.capture("the start-up");
  }
  recover(app, ui, *splash ? &**splash : nullptr, message, panic);
}

// The player's sounds switch of config/interface.json, read beside the UI
// thread; a change the player made meanwhile stays.
void seed_interface_sounds(const AppPtr& app, Ui& ui) {
  const std::uint64_t seen = dori_ui::ui_sounds::enabled_changes();
  widgets::background(
      ui, [data = app->env().data_dir] { return dori_core::settings::InterfacePrefs::load(data).sounds; },
      [seen](Ui&, bool on) {
        if (dori_ui::ui_sounds::enabled_changes() == seen) dori_ui::ui_sounds::set_enabled(on);
      });
}

// Reads the cached news feed and counts it on a worker while the splash
// plays; the flag is set once its completion has kept the feed (unless a
// fresh one came first) or found none.
std::shared_ptr<const bool> read_cached_news(const AppPtr& app, Ui& ui) {
  auto done = std::make_shared<bool>(false);
  const auto& net = app->net();
  if (!net || !net->core) {
    *done = true;
    return done;
  }
  dori_net::social::news::Client client{
      net->core, dori_net::http::agent_with_timeouts(kNewsAgentLimit, dori_net::http::RedirectPolicy::Normal)};
  widgets::background(
      ui,
      [client = std::move(client), data_dir = app->env().data_dir]() -> std::optional<ReadNews> {
        try {
          auto feed = dori_net::social::news::cached(client);
          if (!feed) return std::nullopt;
          return read_news(std::move(*feed), data_dir);
        } catch (const std::exception& e) {
          log_warn("The cached news couldn't be read", e.what());
        } catch (...) {
          log_warn("The cached news couldn't be read", "unknown failure");
        }
        return std::nullopt;
      },
      [done](Ui& u, std::optional<ReadNews> read) {
        *done = true;
        const AppPtr current = app::app();
        if (!read || current->news_feed()) return;
        keep_news(*current, std::move(*read));
        shell::nav_rail::refresh_news_dot(current, u);
      });
  return done;
}

// The hand-off's one look, without a poll after it: with all three in,
// takes the splash and runs `finish_startup` (once; true from then on).
bool hand_off_if_ready(const AppPtr& app, Ui& ui, const SplashCell& splash, const std::shared_ptr<StartupReport>& report,
                       const std::shared_ptr<const bool>& news_read, const std::shared_ptr<const bool>& pictures_in) {
  bool first = false;
  if (report->poll(first) == StartupReport::Poll::Nothing || !*news_read || !*pictures_in) return false;
  if (!*splash) return true;
  const SplashCell record = std::make_shared<std::optional<shell::Splash>>(std::exchange(*splash, std::nullopt));
  guarded_start(app, ui, record, [&] { finish_startup(app, ui, **record, first); });
  return true;
}

void report_questions_timers(const AppPtr& app, Ui& ui) {
  std::weak_ptr<App> weak = app;
  timer(ui, kReportQuestionsFirstMs, false, [weak](Ui& u) {
    const AppPtr owner = weak.lock();
    if (!owner) return;
    pages::table().reports.check(owner, u);
    timer(u, kReportQuestionsEveryMs, true, [weak](Ui& again) {
      if (const AppPtr a = weak.lock()) pages::table().reports.check(a, again);
    });
  });
}

}  // namespace

bool first_run() { return g_first_run.load(); }

bool action_logging() { return t_action_logging; }

void begin(const AppPtr& app, Ui& ui, std::optional<std::pair<double, double>> fixed_size) {
  perf::mark("begin");
  auto cell = std::make_shared<std::optional<shell::Splash>>();
  guarded_start(app, ui, cell, [&] {
    // Test aids, read once here: DORI_WARM_UP_MS shortens the warm-up's
    // 25 s and DORI_RENDER_GATE_IDLE_MS the gate's 30 s without input, so
    // the live test of an idle window waits for both to end without waiting
    // out their whole spans.
    const auto warm_up = dori::test_aid::shortened(std::getenv("DORI_WARM_UP_MS"), shell::kWarmUp);
    *cell = shell::build(app, ui, fixed_size, warm_up);
    if (!app->has_shell()) fatal("the shell is built");
    const shell::Splash& splash = **cell;
    const shell::Shell handles = app->shell_handles();
    ui.insert_child(handles.window_root, Ui::kEnd, splash.root);
    apply_theme(*app, ui);
    dori_ui::ui_motion::install_pointer_motion(ui, handles.window_root);
    dori_ui::render_gate::install(ui, handles.window);
    dori_ui::render_gate::gate().idle_after =
        dori_ui::render_gate::idle_after_from(std::getenv("DORI_RENDER_GATE_IDLE_MS"));
    set_anniversary(is_anniversary(record_first_start(app->env().data_dir), dori::clock::now_millis()));
    pages::table().home.install_easter_eggs(ui, handles.window_root);
    seed_interface_sounds(app, ui);
    dori_ui::ui_sounds::install(ui, handles.window_root);
    install_arcade_keys(app, ui);
    // Tests that bring an arcade of their own keep it.
    pages::table().home.ready_arcade();
    install_search_shortcut(ui, handles.window);
    install_window_frame(ui, handles.window, handles.window_root, handles.top_bar->bar);
    install_splash_title_bar(ui, handles.window, splash.root, handles.top_bar->bar);
    track_window_geometry(ui, handles.window);
    perf::mark("splash_built");

    auto channel = StartupReport::make();
    const std::shared_ptr<StartupReport> report = channel.first;
    t_latest_report = report;
    StartupWork work{app->env(), app->update_context(), ui.waker()};
    auto started = dori::thread::spawn_detached(
        "", [sender = std::make_shared<StartupReport::Sender>(std::move(channel.second)),
             work = std::move(work)]() mutable { run_startup_work(std::move(*sender), std::move(work)); });
    if (!started) fatal("failed to spawn thread");

    confirm_hop(app);
    dori_ui::app::set_process_wake(ui.waker());
    start_action_logging(app, ui);
    start_instant_play_watch(app);

    const std::shared_ptr<const bool> news = read_cached_news(app, ui);
    play_splash_entrance(ui, **cell, [app, cell, report, news](Ui& u) {
      // Decoded beside the entrance's frames, the pictures slowed them.
      // They come in last: Home is built with them, not a poll later.
      auto pictures_in = std::make_shared<bool>(false);
      shell::decode_hidden_pictures(app, u, [app, cell, report, news, pictures_in](Ui& v) {
        *pictures_in = true;
        hand_off_if_ready(app, v, cell, report, news, pictures_in);
      });
      hand_off(app, u, cell, report, news, pictures_in);
    });
  });
}

void hand_off(const AppPtr& app, Ui& ui, SplashCell splash, std::shared_ptr<StartupReport> report,
              std::shared_ptr<const bool> news_read, std::shared_ptr<const bool> pictures_in) {
  if (!hand_off_if_ready(app, ui, splash, report, news_read, pictures_in)) {
    const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kHandOffPollMs);
    ui.animation(pause)->set_on_finished(
        dori_ui::anim::make_action([app, splash, report, news_read, pictures_in, pause](Ui& u) {
          u.remove_animation(pause);
          hand_off(app, u, splash, report, news_read, pictures_in);
        }));
    ui.play(pause);
  }
}

void finish_startup(const AppPtr& app, Ui& ui, shell::Splash splash, bool first_start) {
  const shell::Shell handles = app->shell_handles();
  app->refresh_play_data(ui);
  pages::table().home.show(app, ui);
  refresh_news(app, ui);
  refresh_coins(app, ui);
  if (!app->scripted()) probe_connectivity(ui);
  check_for_updates(app, ui);
  if (!app->exchange_update_timer_installed() && !app->scripted()) {
    std::weak_ptr<App> weak = app;
    timer(ui, kUpdateRecheckMs, true, [weak](Ui& u) {
      const AppPtr owner = weak.lock();
      if (!owner) return;
      if (owner->state().borrowed_mutably()) throw Fault("already mutably borrowed");
      if (!owner->state().borrow()->launcher_ready) check_for_updates(owner, u);
    });
  }
  shell::nav_rail::refresh_friends_badge(app, ui);

  play_splash_exit(ui, splash, handles.root, handles.main_column);
  perf::mark("home_built");
  perf::set_home_built();

  dori_ui::anim::after_first_frame(ui, [](Ui&) {
    if (dori_ui::ui_sounds::enabled()) dori_ui::ui_sounds::play_launcher_start();
  });
  for (dori_ui::ui::Window& w : ui.windows()) w.needs_repaint = true;
  ui.wake();

  // Each start decides it: a start that found the marker is no first run,
  // whatever an earlier start of the process found.
  g_first_run.store(first_start);
  if (first_start) {
    pages::table().start.offer_onboarding(app, ui);
  } else if (!app->scripted() && !pages::table().start.looks_chosen()) {
    timer(ui, kMenuLookOfferMs, false, [](Ui& u) { pages::table().start.offer_menu_look(u); });
  }
  pages::table().start.upgrade_looks(app->env().data_dir);
  install_window_activity(app, ui);
  install_relaunchers(app, ui);
  install_instance_notifiers(app, ui);
  install_signal_handling();
  auto jar = dori::thread::spawn_detached("", [env = app->env()] { dori_system::game_jars::ensure_profile_jar(env); });
  if (!jar) fatal("failed to spawn thread");
  offer_previous_crash(app, ui);
  install_home_key_bindings(app, ui);
  pages::table().home.install_art_replaced(app, ui);
  install_cosmetics_listeners(app, ui);
  if (!app->scripted()) {
    pages::table().home.install_locker_watch(app, ui);
    static std::once_flag errors_once;
    std::call_once(errors_once, [] { pages::table().failures.install(); });
    report_questions_timers(app, ui);
    install_bug_report_shortcut(app, ui);
  }
  install_token_refresher(app, ui);
  attempt_silent_sign_in(app, ui);
}

std::optional<dori_system::game::PlaySession> play_session(
    const std::shared_ptr<dori_net::auth::session::AccountStore>& accounts) {
  const auto account = dori_net::auth::session::active_session(*accounts);
  if (!account) return std::nullopt;
  return dori_system::game::PlaySession::make(account->minecraft_access_token.value_or(""), account->uuid,
                                              account->username, account->access_token_expires_at_epoch_millis);
}

namespace detail {

bool startup_reported() {
  const std::shared_ptr<StartupReport> report = t_latest_report.lock();
  bool value = false;
  return report && report->poll(value) != StartupReport::Poll::Nothing;
}

void turn_on_action_logging() { t_action_logging = true; }

void set_first_run(bool on) { g_first_run.store(on); }

}  // namespace detail

}  // namespace dori_launcher::app
