/*
 * Carries one press of Play from jar check to game exit, and blocks the calling thread until the
 * game ends. start_game first has ensure_client_jar settle which client jar the profile gets, then
 * launches directly or through an instant-play hand-over. A failure is explained and posted, and
 * ends the run. After a start it lists the game, hands playtime to a detached thread, waits for
 * the process and then reports the exit. Screen updates go through post as UI tasks, so their
 * captures are copies that outlive the request.
 */
#include "dori/launcher/launch/start_game.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/doctor.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/data/active_modules.hpp"
#include "dori/launcher/launch/explain.hpp"
#include "dori/launcher/screens/crash/files.hpp"
#include "dori/net/social/tester.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/system/game/playtime.hpp"
#include "dori/system/game/progress.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/thread.hpp"

namespace dori_launcher::launch {
namespace {

namespace game = dori_system::game;
using dori_core::instance::Instance;

// Clamps to zero when the clock reads earlier than t0, so callers never see a negative duration.
std::int64_t elapsed_ms(dori::clock::SteadyTime t0) {
  const auto now = dori::clock::steady_now();
  if (now < t0) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - t0).count();
}

// The AI launch enters the table for the start and leaves it when the start
// ends, started or not.
class AiEntry {
 public:
  // on_ is kept because the destructor must take an entry out only if this object put one in. A
  // start without AI leaves the table alone.
  AiEntry(std::string id, const std::optional<AiMode>& ai) : id_(std::move(id)), on_(ai.has_value()) {
    if (on_) game::ai_launches().put(id_, game::AiLaunch{ai->port, ai->hidden});
  }
  ~AiEntry() {
    if (on_) (void)game::ai_launches().take(id_);
  }
  // A copy would take the entry out when the first of the two objects died, while the other still
  // stood for a running start.
  AiEntry(const AiEntry&) = delete;
  AiEntry& operator=(const AiEntry&) = delete;

 private:
  std::string id_;
  bool on_;
};

void post(const StartRequest& request, std::function<void(dori_ui::ui::Ui&)> task, const char* name) {
  (void)request.ui.post(dori_ui::app::Task{std::move(task), name});
}

// Sends only in dev mode and with a tester set. In other cases the event is dropped silently.
void tester_event(const StartRequest& request, dori_core::Json event) {
  if (!request.env.dev || !request.tester) return;
  dori_net::social::tester::send_event_async(request.tester, std::move(event));
}

// A hook replaces the whole context. Without one it is built from the request's environment.
dori_doctor::Context doctor_context(const StartRequest& request) {
  if (request.hooks.doctor) return request.hooks.doctor();
  return screens::crash_report::doctor_context(request.env);
}

// The cached jar of an older download copied into the mods folder under
// its lock, through a temporary sibling.
dori::Status copy_older_download(const std::filesystem::path& cached, const std::filesystem::path& mods,
                                 const std::string& mc) {
  auto bytes = dori_core::mods::read_jar(cached);
  if (!bytes) return bytes.error();
  // Held until the return, so the write below happens entirely under the mods lock. The jar is
  // read before the lock is taken.
  dori_core::instance::ModsLock lock(mods);
  return dori_core::mods::write_client_jar(mods, mc, *bytes);
}

dori::Result<bool> download_jar(const StartRequest& request, const dori_core::launch::SupportedVersion& row) {
  if (!request.updates) return dori::Error("no release source");
  // Both callbacks refer to this listener, so request.progress must be set here. start_game resets
  // it only after the start is over.
  dori_core::launch::Listener& listener = *request.progress;
  return dori_system::game_jars::download_client_jar(
      *request.updates, row, [&listener](std::string_view text) { game::report_download_phase(listener, text); },
      [&listener](const dori_system::update_service::Progress& p) {
        game::report_download_bytes(listener, game::DownloadProgress{p.done, p.total, static_cast<double>(p.speed),
                                                                     p.attempt});
      });
}

}  // namespace

// One instance for the whole process, made on first use. Callers get a reference, so a change made
// through it is seen by later callers.
StartHooks& start_hooks() {
  static StartHooks hooks;
  return hooks;
}

// Tries sources in a fixed order: cached jar, fresh download, a jar already in the profile, an
// older download. The error for the user comes only when all of them fail. The version lookup runs
// first, so a version it rejects fails even in dev mode.
dori::Status ensure_client_jar(const StartRequest& request, const std::string& mc) {
  auto row = dori_core::launch::SupportedVersion::lookup(mc);
  if (!row) return row.error();
  if (request.env.dev) return dori::ok();
  if (dori_core::mods::find_cached_client_jar(request.env, mc)) return dori::ok();
  const std::filesystem::path mods = dori_core::instance::mods_dir(request.env.data_dir, request.profile.id.value_or(""));
  auto downloaded = download_jar(request, *row);
  // Once the download succeeds, the outcome of this call is final: an error here does not lead on
  // to the fallbacks below.
  if (downloaded) return dori_system::game_jars::ensure_for_profile(request.env, mods, mc);
  const dori::Error& failure = downloaded.error();
  // A failed listing counts like an empty one and moves on to the older download. The download
  // error is kept for the warning, since the launch goes on.
  if (auto jars = dori_system::game_jars::list_client_jars(mods); jars && !jars->empty()) {
    dori_system::game_jars::JarDownload::warn(
        "Couldn't download the Dori jar for " + mc + " - starting with the one the profile has", failure);
    return dori::ok();
  }
  if (auto older = dori_core::mods::client_jar_path(request.env, mc)) {
    dori_system::game_jars::JarDownload::warn("Couldn't download the Dori jar for " + mc + " - using an older download",
                                              failure);
    return copy_older_download(*older, mods, mc);
  }
  return dori::Error("Couldn't download Dori Client for Minecraft " + mc +
                     " - check your internet connection and press Play again");
}

void start_game(StartRequest request) {
  const auto t0 = dori::clock::steady_now();
  const Instance& profile = request.profile;
  const std::string id = profile.id.value_or("");
  const std::string name = profile.name.value_or("");

  // Holds an error from the outset, so the check after the block is valid whichever branch assigns
  // it.
  dori::Result<game::Launched> launched = dori::Error("not started");
  {
    // The block bounds the entry's life: it is gone before failures are handled and before the
    // long wait for the game.
    const AiEntry ai(id, request.ai);
    dori::Status jar = dori::ok();
    // Needs both an id and a version. Without either, the jar step is skipped and the launch
    // itself decides.
    if (profile.id && profile.mc_version) jar = ensure_client_jar(request, *profile.mc_version);
    if (!jar) {
      launched = jar.error();
    } else {
      const auto& s = request.session;
      const game::PlaySession session = game::PlaySession::make(
          s.minecraft_access_token.value_or(""), s.uuid, s.username, s.access_token_expires_at_epoch_millis);
      // Captures by reference, session included, so it may be called only while this block is
      // open.
      const auto ordinary = [&]() {
        return game::launch(request.env, profile, session.game_session(), *request.progress, request.server, false,
                            request.hooks.game);
      };
      launched = request.instant_play
                     ? request.instant_play->hand_over(profile, session, *request.progress, request.server, ordinary)
                     : ordinary();
    }
  }

  if (!launched) {
    log_info("Launch of " + name + " failed: " + launched.error().full());
    const Explanation why = explain_launch_error(launched.error());
    // Copied into the task by value: it runs later on the UI thread, when this function may have
    // returned.
    LaunchFailure failure{why.title, why.message, why.details, why.other_error, id, name, request.bar};
    post(request, [failure](dori_ui::ui::Ui& ui) { on_launch_failed(ui, failure); },
         "dori_launcher::launch::on_launch_failed");
    return;
  }

  const std::filesystem::path profile_dir = dori_core::instance::dir(request.env.data_dir, id);
  auto made = game::RunningGame::make(profile, profile_dir, launched->log_path, launched->process, request.server);
  if (!made) {
    // Without an id for the record the game still runs: it is not listed.
    log_info("[play] " + name + ": couldn't list the game: " + made.error().full());
    launched->process->terminate();
    LaunchFailure failure{"", made.error().text(), made.error().debug(), true, id, name, request.bar};
    post(request, [failure](dori_ui::ui::Ui& ui) { on_launch_failed(ui, failure); },
         "dori_launcher::launch::on_launch_failed");
    return;
  }
  const std::shared_ptr<game::RunningGame> running = *made;
  game::add_running_game(running);

  // The detached thread can outlive the request, so it shares ownership of its own copy of the
  // environment.
  const auto env = std::make_shared<const dori_core::Env>(request.env);
  // Only whether the thread started is kept. If it did not, the playtime is recorded further down,
  // after the exit.
  const bool recorder = dori::thread::spawn_detached("dori-running", [id, running, env, service = request.service] {
                          game::record_playtime(id, running, *env, service);
                        }).ok();

  dori_core::settings::QuickLaunch::record(request.env.data_dir, id, request.server);

  post(request,
       [id, log = launched->log_path, process = launched->process, bar = request.bar](dori_ui::ui::Ui& ui) {
         on_game_started(ui, id, log, process, bar);
       },
       "dori_launcher::launch::on_game_started");

  dori_core::Json launch_event = dori_net::social::tester::event_body("launch", request.env.launcher_version);
  launch_event["mc"] = profile.mc_version.value_or("");
  tester_event(request, std::move(launch_event));

  log_info("[play] " + name + ": game process " + std::to_string(launched->process->pid()) + " started");
  // The start is over: the progress reporter and the mark's token go.
  request.progress.reset();
  request.token.reset();

  const int exit_code = launched->process->wait();
  // Counted from t0, so the jar download and the start are included as well as the play. At 125000
  // ms the log says 125 s and the session event about 2.08 minutes.
  const std::int64_t elapsed = elapsed_ms(t0);
  log_info("[play] " + name + ": game exited with " + std::to_string(exit_code) + " after " +
           std::to_string(elapsed / 1000) + " s");
  if (!recorder) {
    // No recorder thread: its work is done here, the game having ended.
    game::record_playtime(id, running, request.env, request.service);
  }

  dori_core::Json session_event = dori_net::social::tester::event_body("session", request.env.launcher_version);
  const double minutes = static_cast<double>(elapsed) / 60000.0;
  session_event["minutes"] = std::isfinite(minutes) ? dori_core::Json(minutes) : dori_core::Json();
  // Modules that can't be read are left out of the event. The event is still sent.
  if (auto modules = app::read_active_modules(profile_dir)) session_event["modules"] = *modules;
  tester_event(request, std::move(session_event));

  post(request, [game_id = running->id](dori_ui::ui::Ui& ui) { on_game_exited(ui, game_id); },
       "dori_launcher::launch::on_game_exited");

  // Read after the process has ended, so a close requested at any time during the game counts.
  const bool stopping = running->close_requested.load();
  // The steady clock has no date, so the wall-clock start is worked back from now: at 1000000 with
  // 90000 elapsed it is 910000.
  const std::int64_t start_ms = dori::clock::now_millis() - elapsed;
  screens::crash_report::CrashTexts texts;
  // Exit code 0 leaves both texts at their defaults.
  if (exit_code != 0) {
    texts = screens::crash_report::gather_crash_texts(request.env.data_dir, profile, start_ms, launched->log_path);
  }
  // A close that was asked for is not recorded as a game end, even with a nonzero exit code. The
  // texts are moved from here and must not be used afterwards.
  if (!stopping) {
    dori_doctor::doctor::record_game_end(doctor_context(request), profile,
                                         dori_doctor::doctor::GameEnd{false, exit_code, elapsed,
                                                                      std::move(texts.crash_text),
                                                                      std::move(texts.log_tail)});
  }
  // Posted for each exit, code 0 and requested closes included. The code and the flag travel along
  // so the receiver can tell them apart.
  post(request,
       [profile, log = launched->log_path, start_ms, exit_code, stopping](dori_ui::ui::Ui& ui) {
         on_game_crashed(ui, profile, log, start_ms, exit_code, stopping);
       },
       "dori_launcher::launch::on_game_crashed");
}

// True only if DISPLAY is unset or empty and WAYLAND_DISPLAY has a value. A session offering both
// gives false.
bool wayland_session() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (!x || !*x) && wayland && *wayland;
}

}  // namespace dori_launcher::launch
