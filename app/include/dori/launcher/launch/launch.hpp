#pragma once
// The Play pipeline, from a Play action to the start thread: the
// double-start guard, the announcement, a required update, the party's
// launch, the checks on one background task, the pre-start dialogs, the
// sign-in and the start. Launch requests of the command line and of AI
// agents become an ordinary Play here too. UI thread throughout.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/launch/launch_bar.hpp"
#include "dori/launcher/launch/start_marks.hpp"
#include "dori/system/system_health/system_health.hpp"

namespace dori_launcher::launch {

// The AI interface an AI agent asked the game to open.
struct AiMode {
  std::uint16_t port = 0;  // 0: the default port
  bool hidden = false;     // the game's window stays hidden
};

// What travels from the start request to the start.
struct PlayContext {
  dori_core::instance::Instance profile;
  std::optional<std::string> server;  // a server to join after the start
  LaunchBar bar;
  // The AI launch this start is, if it is one: it enters the AI launch table
  // when the start begins and leaves it when the start ends.
  std::optional<AiMode> ai;
  // The doctor's diagnosis of the profile, once the checks made one.
  std::optional<dori_doctor::diagnosis::Diagnosis> diagnosis;
  // Keeps the profile's start mark alive while this context is carried on.
  StartToken token;

  // The profile's id, "" without one; the key of the start marks.
  std::string id() const { return profile.id.value_or(""); }
  std::string name() const { return profile.name.value_or(""); }
};

// The background checks' result.
struct CheckResult {
  // The profile as stored when the checks ran: what the player saved since
  // the Play data were read is what starts.
  dori_core::instance::Instance profile;
  // Warnings of the system check that are not silenced.
  std::vector<dori_system::system_health::Finding> findings;
  std::optional<dori_doctor::diagnosis::Diagnosis> diagnosis;
};

// Starts a profile asked for by a launch request ("{profile}\t{options}").
void launch_from_ai(dori_ui::ui::Ui& ui, std::string_view request);
// Waits for a sign-in (every 500 ms, 120 times), finds the profile by id,
// then by name (ASCII letter case ignored), and plays it. `mode`: 0 a
// visible AI launch, 1 a hidden one, 2 no AI launch.
void launch_by_name(const app::AppPtr& app, dori_ui::ui::Ui& ui, const std::string& profile_text, std::uint16_t port,
                    std::uint8_t mode, std::uint32_t attempt);

// The Play button: without a profile, the "new-profile" page; signed out,
// the sign-in dialog; otherwise the selected target starts.
void on_play(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The Play of a profile card: the profile read fresh, Home shown, the
// profile's last server joined.
void play_profile(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);
// Runs Play for the profile on the shell's launch bar, into the server when
// one is given; nothing before the shell is built.
void play_selected(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                   const std::optional<std::string>& server, std::optional<AiMode> ai = std::nullopt);

// The start request: guard, announcement, required update, party launch,
// the busy launch bar and the background checks.
void launch(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
            const std::optional<std::string>& server, LaunchBar bar, std::optional<AiMode> ai = std::nullopt);
// The background checks (system health, the client mod jar, the doctor);
// `skip` leaves out the two that end in dialogs. Never fails.
// Reads the profile again by id (the given one stands when it is gone) and
// checks what was read.
CheckResult run_checks(const dori_core::instance::Instance& profile, const app::Services& services, bool skip);
// Frees the launch bar and walks through the dialogs.
void show_check_results(dori_ui::ui::Ui& ui, CheckResult result, PlayContext context);
// The step after the system check: cancelled, the doctor, or the mod rules.
void after_system_check(PlayContext context, dori_ui::ui::Ui& ui, bool go_on);
// The server's mod rules, when a server profile knows them.
void check_mod_rules(const app::AppPtr& app, dori_ui::ui::Ui& ui, PlayContext context);
// The checks passed: the sign-in, then the start.
void checks_done(const app::AppPtr& app, dori_ui::ui::Ui& ui, PlayContext context);
// Marks the start again, shows "Starting..." and starts the start thread.
void begin_start(PlayContext context, dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& session);

// A cancelled start: the profile's mark goes, so Play works again at once.
void cancel_start(const app::AppPtr& app, const PlayContext& context);

}  // namespace dori_launcher::launch
