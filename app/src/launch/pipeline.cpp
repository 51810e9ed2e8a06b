// The Play pipeline: from a Play action to the start thread.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/diagnose.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/fault.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/launch/progress.hpp"
#include "dori/launcher/launch/start_game.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/auth/shared_handle.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/tester.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/system_health/check_selection.hpp"
#include "dori/thread.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "launch/carry.hpp"

namespace dori_launcher::launch {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::Instance;
using dori_ui::ui::Ui;

constexpr const char* kJarWarning = "Couldn't refresh the Dori jars - launching anyway";

bool auto_launch() { return dori_system::properties::get("dori.autoLaunch").has_value(); }

bool ends_with_any(std::string_view name, std::initializer_list<std::string_view> ends) {
  return std::any_of(ends.begin(), ends.end(), [&](std::string_view e) { return name.ends_with(e); });
}

// Whether the profile's mods are about to change at this start (the waiting
// game was started with the old ones). The first file that decides ends the
// look.
bool mods_about_to_change(const dori_core::Env& env, const fs::path& mods, const std::string& mc) {
  // Outside dev mode a version without a cached client jar counts as a change at once, before the
  // folder is opened.
  if (!env.dev && !dori_core::mods::find_cached_client_jar(env, mc)) return true;
  const std::string ours = dori_core::mods::client_jar_file_name(mc);
  // The game's folder: opened never through a link, each jar read beneath it.
  auto folder = dori_core::folder_io::open_last_step(mods, false);
  // What can't be read is taken as a change, here and for the jars below, so the doubtful case
  // releases the waiting game rather than keeping an outdated one.
  if (!folder) return true;
  for (const std::string& name : dori_core::folder_io::names(folder->get())) {
    // Files with this prefix count under all three endings, whereas the client jar is looked at
    // only under a plain ".jar".
    if (name.size() > 11 && name.starts_with("veru-rozoze-") &&
        ends_with_any(name, {".jar", ".jar.disabled", ".jar.mismatch"})) {
      return true;
    }
    if (!name.starts_with(dori_core::mods::kClientJarPrefix) || !name.ends_with(".jar")) continue;
    // A client jar under another name than the one for this version can't be the jar this start
    // wants.
    if (name != ours) return true;
    auto cached = dori_core::mods::cached_client_jar(env, mc);
    // Two layers: an error from the cache counts as a change, while a successful look that finds
    // no jar does not.
    if (!cached) return true;
    if (!*cached) continue;  // nothing cached counts as equal
    // The comparison is byte for byte, with the read bounded by kMaxJarBytes; a failed read counts
    // as different.
    auto have = dori_core::folder_io::read_regular(folder->get(), name, dori_core::mods::kMaxJarBytes);
    if (!have || *have != **cached) return true;
  }
  return false;
}

// Needs a profile with both id and mc_version, as they are read without a test here; run_checks
// sees to that. Failures are only logged and the start goes on with the jars that are there.
void refresh_client_jar(const Instance& profile, const app::Services& services) {
  auto row = dori_core::launch::SupportedVersion::lookup(*profile.mc_version);
  if (!row) {
    dori_system::log::warn(kJarWarning, row.error());
    return;
  }
  const fs::path mods = dori_core::instance::mods_dir(services.env.data_dir, *profile.id);
  // The waiting game has to be released before ensure_for_profile touches the folder, since it was
  // started with the old jars. The question must also be asked first, while the old files can
  // still be compared.
  if (mods_about_to_change(services.env, mods, row->mc_version) && services.instant_play) {
    services.instant_play->release_for(*profile.id);
  }
  if (auto st = dori_system::game_jars::ensure_for_profile(services.env, mods, row->mc_version); !st) {
    dori_system::log::warn(kJarWarning, st.error());
  }
}

// Only issues of severity Crash hold up a start. No diagnosis, as after a failed or skipped doctor
// check, doesn't block either.
bool has_blocking_issue(const std::optional<dori_doctor::diagnosis::Diagnosis>& diagnosis) {
  if (!diagnosis) return false;
  return std::any_of(diagnosis->issues.begin(), diagnosis->issues.end(), [](const dori_doctor::diagnosis::Issue& i) {
    return i.severity == dori_doctor::diagnosis::Severity::Crash;
  });
}

// The party's launch, when the player leads a party of two or more that
// launches together.
void tell_party(const app::AppPtr& app, const Instance& profile, const std::optional<std::string>& server) {
  // Without a network part or a social connection there is no party to tell.
  const std::shared_ptr<dori_net::social::Social> social = app->net() ? app->net()->social : nullptr;
  if (!social) return;
  const auto party = dori_net::social::party::party_record(*social);
  if (!party || !dori_net::social::party::has_others(*party)) return;
  if (!dori_net::social::party::is_leader(*social)) return;
  if (!app::load_launcher_settings(app->env().data_dir).party_launch_together) return;
  dori_core::Json body = {{"server", server.value_or("")}, {"mcVersion", profile.mc_version.value_or("")}};
  // Sent on its own thread so the click doesn't wait for the network. The thread shares ownership
  // of the connection, and the answer is ignored: the player's own start doesn't depend on it.
  const auto sent = dori::thread::spawn_detached("", [social, body = std::move(body)] {
    (void)social->request("/v1/party/launch", body);
  });
  if (!sent) throw Fault("failed to spawn thread");
}

std::string server_suffix(const std::optional<std::string>& server) { return server ? " -> " + *server : ""; }

// A game of the profile still runs: a second one would write the same folder.
// An entry whose process ended but that is not yet taken off the list (a
// relaunch waits for that very end) does not count.
bool game_running(const std::string& id) {
  // Profiles without an id can't be told apart, so an empty id never counts as running.
  if (id.empty()) return false;
  const auto games = dori_system::game::running_games();
  return std::any_of(games.begin(), games.end(),
                     [&](const auto& g) { return g->profile.id == id && g->is_running(); });
}

}  // namespace

LaunchBar from_shell(const shell::launch_bar::LaunchBar& bar) { return {bar.play, bar.progress_value, bar.progress_sub}; }

void on_play(const app::AppPtr& app, Ui& ui) {
  // The target is tested before the account, so a player without a profile is sent to create one
  // before being asked to sign in.
  const auto target = app->sync_play_target();
  if (!target) {
    app->navigate(ui, "new-profile");
    return;
  }
  if (!app->account()) {
    app::pages::table().sign_in.open(app, ui, "Sign in to play.");
    return;
  }
  play_selected(app, ui, target->profile, app->selected_server(*target));
}

void play_profile(Ui& ui, const Instance& profile) {
  const app::AppPtr app = app::app();
  app::pages::table().home.show(app, ui);
  std::optional<std::string> server;
  {
    // The borrow ends with this block because launch borrows the same map for writing. The stored
    // value is itself optional, so a profile last played without a server gives no server again.
    const auto last = app->last_server().borrow();
    if (const auto it = last->find(profile.id.value_or("")); it != last->end()) server = it->second;
  }
  // The checks read the profile again by id before anything starts.
  play_selected(app, ui, profile, server);
}

void play_selected(const app::AppPtr& app, Ui& ui, const Instance& profile, const std::optional<std::string>& server,
                   std::optional<AiMode> ai) {
  if (!app || !app->has_shell()) return;
  const auto bar = app->shell_handles().launch_bar;
  // The bar's controls are written to throughout the start, so without a bar nothing begins.
  if (!bar) return;
  launch(app, ui, profile, server, from_shell(*bar), ai);
}

void launch(const app::AppPtr& app, Ui& ui, const Instance& profile, const std::optional<std::string>& server,
            LaunchBar bar, std::optional<AiMode> ai) {
  // An empty address is no server.
  const std::optional<std::string> into = server && !server->empty() ? server : std::nullopt;
  PlayContext context{profile, into, bar, ai, std::nullopt, nullptr};
  const std::string id = context.id();
  const std::string name = context.name();

  // Tested before the start is marked, so that a refused click leaves no mark behind.
  if (game_running(id)) {
    log_info("[play] " + name + ": already running - click ignored");
    if (app->has_shell()) widgets::toast(ui, app->shell(), "info", "#5aa9ff", name + " is already running.");
    return;
  }
  // Only Starting refuses the click. A Stale mark is logged and then replaced by the new one, so a
  // start that got stuck doesn't lock the profile for good.
  const StartMarks::Check found = app->starting().borrow_mut()->check(id, dori::clock::steady_now());
  if (found.found == StartMarks::Found::Stale) {
    log_info("[play] " + name + ": an old start never finished (" + std::to_string(found.elapsed_seconds) +
             " s) - starting again");
  } else if (found.found == StartMarks::Found::Starting) {
    log_info("[play] " + name + ": already starting - click ignored");
    if (app->has_shell()) widgets::toast(ui, app->shell(), "info", "#5aa9ff", name + " is already starting...");
    return;
  }
  // From here on each way out has to clear the mark, through cancel_start or checks_done.
  context.token = app->starting().borrow_mut()->mark(id, dori::clock::steady_now());

  log_info("[play] " + name + " (" + profile.mc_version.value_or("") + ")" + server_suffix(into) + ", " +
           std::to_string(dori_system::game::running_games().size()) + " game(s) running");
  app::pages::table().play.stop_arcade(ui);
  if (app->has_shell()) widgets::toast(ui, app->shell(), "info", "#3ddc97", "Starting " + name + "...");
  dori_ui::ui_sounds::play("launch");

  std::optional<dori_system::update_service::Release> release;
  std::optional<dori_system::update_service::UpdatePolicy> policy;
  {
    // Both values are copied so that the borrow of the state is over before the update dialog is
    // opened.
    const auto state = app->state().borrow();
    release = state->update_available;
    policy = state->update_policy;
  }
  // A known update holds the start back only together with a policy. The mark was already set
  // above and is taken back, so Play works again after the dialog.
  if (release && policy) {
    cancel_start(app, context);
    app::pages::table().update.show_dialog(ui, *release, policy->message.value_or(""));
    return;
  }

  // Comes after the update test, so the party isn't called to a start that was held back.
  tell_party(app, profile, into);
  (*app->last_server().borrow_mut())[id] = into;

  // The button stays off until show_check_results turns it on again.
  ui.set_disable(bar.play_button, true);
  ui.set_text(bar.status, "Checking your mods...");
  ui.set_visible(bar.status, true);
  ui.set_visible(bar.progress, false);

  // Leaves out the system check and the doctor, whose findings would open dialogs; the jar refresh
  // still takes place.
  const bool skip = app->scripted() || auto_launch();
  detail::carry_on_worker(
      ui, std::move(context), [profile, services = app->services(), skip] { return run_checks(profile, *services, skip); },
      [](Ui& u, CheckResult result, PlayContext carried) { show_check_results(u, std::move(result), std::move(carried)); });
}

// Works on a worker without touching the Ui and brings everything back in the result. The order
// matters: the profile is read again first, and the jars are refreshed before the doctor runs, so
// the diagnosis is made after the folder has changed.
CheckResult run_checks(const Instance& asked, const app::Services& services, bool skip) {
  CheckResult result;
  const fs::path& data_dir = services.env.data_dir;
  result.profile = asked;
  if (asked.id) {
    // The click may carry an older copy of the profile, so the stored one replaces it; if none is
    // found, the copy from the click is used.
    if (auto stored = app::find_profile(data_dir, *asked.id)) result.profile = std::move(*stored);
  }
  // Refers into the result, so the profile must not be replaced below this line.
  const Instance& profile = result.profile;
  if (!skip) {
    const auto settings = dori_core::settings::Settings::load(data_dir);
    result.findings = dori_system::system_health::unsilenced_findings(
        dori_system::system_health::check(data_dir, &profile), settings.silenced_checks);
  }
  if (profile.id && profile.mc_version) refresh_client_jar(profile, services);
  if (!skip) {
    auto diagnosis = dori_doctor::diagnose(dori_doctor::launcher_context(services.env), profile);
    if (diagnosis) {
      result.diagnosis = std::move(*diagnosis);
    } else {
      // The diagnosis stays empty, which has_blocking_issue takes as nothing in the way.
      log_info("Doctor check failed - launching anyway: " + diagnosis.error().full());
    }
  }
  return result;
}

void show_check_results(Ui& ui, CheckResult result, PlayContext context) {
  // The bar is set back before a dialog may open. While that dialog is up, a second click is
  // refused by the start mark, not by a disabled button.
  ui.set_disable(context.bar.play_button, false);
  ui.set_visible(context.bar.progress, false);
  ui.set_visible(context.bar.status, false);
  context.diagnosis = std::move(result.diagnosis);
  // From here on the start uses the profile as it was read by the worker, not the copy from the
  // click.
  context.profile = std::move(result.profile);
  if (result.findings.empty()) {
    after_system_check(std::move(context), ui, true);
    return;
  }
  app::pages::table().play.system_check(ui, std::move(result.findings), std::move(context));
}

// Continues after the system check, whether it found nothing or its dialog was answered; go_on is
// false when the player cancelled. A blocking issue goes to the doctor page with the diagnosis
// still in the context, anything else to the mod rules.
void after_system_check(PlayContext context, Ui& ui, bool go_on) {
  const app::AppPtr app = app::app();
  if (!go_on) {
    log_info("[play] " + context.name() + ": system check dialog cancelled");
    cancel_start(app, context);
    return;
  }
  if (has_blocking_issue(context.diagnosis)) {
    app::pages::table().play.doctor(ui, std::move(context));
    return;
  }
  context.diagnosis.reset();
  check_mod_rules(app, ui, std::move(context));
}

// Ends the first half of the start. The mark is cleared here because begin_start sets its own and
// turns away a profile that is still marked; between the two, while sign-in may be pending, the
// profile has no mark.
void checks_done(const app::AppPtr& app, Ui& ui, PlayContext context) {
  app->starting().borrow_mut()->clear(context.id());
  log_info("[play] " + context.name() + ": checks done");
  context.token.reset();
  context.diagnosis.reset();
  app->require_signed_in(
      ui, std::make_shared<const std::function<void(Ui&, const dori_net::auth::session::MinecraftSession&)>>(
              [context = std::move(context)](Ui& u, const dori_net::auth::session::MinecraftSession& session) {
                // The callback holds the context as const and passes a copy, so it stays intact if
                // it is called again.
                begin_start(context, u, session);
              }));
}

void begin_start(PlayContext context, Ui& ui, const dori_net::auth::session::MinecraftSession& session) {
  const app::AppPtr app = app::app();
  const std::string id = context.id();
  // Play can be pressed again while the first start waits for sign-in, as no mark is set then.
  // Whichever callback comes first marks the profile, and the second one ends here.
  if (app->starting().borrow()->contains(id)) {
    log_info("[play] " + context.name() + ": another start of this profile is already running");
    return;
  }
  // Travels in the request, so the start thread holds the mark's token once this method has
  // returned.
  const StartToken token = app->starting().borrow_mut()->mark(id, dori::clock::steady_now());
  const LaunchBar bar = context.bar;
  ui.set_disable(bar.play_button, true);
  ui.set_progress(bar.progress, 0);
  ui.set_visible(bar.progress, true);
  ui.set_text(bar.status, "Starting...");
  ui.set_visible(bar.status, true);

  StartRequest request{ui.waker()};
  request.profile = std::move(context.profile);
  request.session = session;
  request.server = std::move(context.server);
  request.env = app->env();
  // When the services exist their environment takes the place of the app's, so that it belongs to
  // the same set as the service and the waiting game.
  const auto& services = app->services();
  if (services) {
    request.env = services->env;
    request.service = services->service;
    request.instant_play = services->instant_play;
  }
  request.updates = app->update_context();
  // The tester client is made only in dev mode with a network part; otherwise the request goes
  // without one.
  if (request.env.dev && app->net()) {
    request.tester = std::make_shared<const dori_net::social::tester::Client>(dori_net::social::tester::Client{
        app->net()->core,
        dori_net::http::agent_with_timeouts(std::chrono::seconds(15), dori_net::http::RedirectPolicy::Normal)});
  }
  request.progress = std::make_shared<Progress>(ui.waker(), bar);
  request.bar = bar;
  request.ai = context.ai;
  request.token = token;
  request.hooks = start_hooks();
  // The start thread moves the request out of this holder, so nothing may read it here once the
  // thread has been asked for.
  auto shared = std::make_shared<StartRequest>(std::move(request));
  const auto started = dori::thread::spawn_detached("", [shared] { start_game(std::move(*shared)); });
  if (!started) throw Fault("failed to spawn thread");
}

// Clears the mark and nothing else, leaving the bar as it is. Skipping it on a way out would make
// later clicks answer "already starting" until the mark counts as stale.
void cancel_start(const app::AppPtr& app, const PlayContext& context) {
  app->starting().borrow_mut()->clear(context.id());
}

}  // namespace dori_launcher::launch
