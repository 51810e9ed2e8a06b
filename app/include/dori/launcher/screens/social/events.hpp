#pragma once
// The social client's events in the window: each one (its type and, for a
// sign-in code, the code) is handed to the social event handler on the UI
// thread; and the action of the OG badge offer's two buttons.

#include <functional>
#include <optional>
#include <string>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/dialog/dialog.hpp"

namespace dori_launcher::screens::social_events {

// Registers the listener with the App's social client, for the process.
void install(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// What answers the events ("web_code", "staff_code", "og_badge",
// "connected", ...): the sign-in code dialogs and the badge offer come with
// the tester program, which sets it. None: events are dropped.
using Handler = std::function<void(dori_ui::ui::Ui&, const std::string& type, const std::optional<std::string>& code)>;
void set_handler(Handler handler);
// Calls the handler, if any; "connected" first runs the run's sale check.
// UI thread.
void handle(dori_ui::ui::Ui& ui, const std::string& type, const std::optional<std::string>& code);

// The tester program's answer to the events, set as the handler at
// start-up: "connected" refreshes the owned cosmetics, runs the advent
// calendar's start check and, in a tester build, opens the tester window,
// shows what is new and starts the run's one tester update check; the two
// sign-in codes open their code dialogs; "og_badge" offers the badge once.
// Every other kind is ignored. UI thread.
void on_event(dori_ui::ui::Ui& ui, const std::string& type, const std::optional<std::string>& code);
// Forgets the run's flags (the update thread started, the badge offered),
// as at the start of a run: tests that start one App after another.
void forget_run();
// The host of a web address ("https://dori-client.net/x" dori-client.net).
std::string host_of(std::string_view address);

// "Use the OG badge" (use) or "Keep the normal badge": stores "use" in
// config/og-badge.json and closes the offer without a result.
void choose_og_badge(dori_ui::ui::Ui& ui, const dori_ui::dialog::PopupCell& popup,
                     const dori_ui::dialog::ResultCell& result, bool use);

}  // namespace dori_launcher::screens::social_events
