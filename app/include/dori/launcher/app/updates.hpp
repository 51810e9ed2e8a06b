#pragma once
// Launcher and client-mod updates: the check, what the App keeps of its
// result, and the preparation of a release in the background.

#include "dori/launcher/app/app.hpp"
#include "dori/system/update_flow/check.hpp"
#include "dori/system/update_service/download.hpp"

namespace dori_launcher::app {

// Checks for a release on a background task (not in the scripted mode); the
// completion reports an update that did not install, keeps the result,
// opens the required-update dialog, offers the release once per version or
// prepares it in the background.
void check_for_updates(const AppPtr& app, dori_ui::ui::Ui& ui);

// The check's completion: the steps above for its result. UI thread.
void act_on_update_check(const AppPtr& app, dori_ui::ui::Ui& ui, const dori_system::update_flow::Checked& checked);

// Keeps the check's release (and its policy, with a release only) and
// refreshes the bell.
void note_update_check(const AppPtr& app, dori_ui::ui::Ui& ui, const dori_system::update_flow::Checked& checked);

// Prepares the release on a background task, showing its progress; one at
// a time per App (a call meanwhile is dropped). Tells the user when the
// launcher or the mod builds are ready.
void background_update(const AppPtr& app, dori_ui::ui::Ui& ui, dori_system::update_service::Release release);

// The "UPDATE AVAILABLE" popup for the release: its post, the versions, its
// notes and the install buttons.
void show_update_available(const AppPtr& app, dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release);

// Ends the launcher after a pause (800 ms unless said): the pause's end
// sets the UI's quit flag and wakes the loop.
void quit_after_delay(dori_ui::ui::Ui& ui, double ms = 800);

// A download's fraction, limited to 1 (-1, indeterminate, without a total),
// and its one-line progress text.
double progress_fraction(const dori_system::update_service::Progress& progress);
std::string progress_text(const dori_system::update_service::Progress& progress);

}  // namespace dori_launcher::app
