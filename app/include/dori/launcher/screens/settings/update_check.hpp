#pragma once
// The Settings page's update row and system check: the update button (a
// Shift-click or the test channel marker checks the test channel), the
// manual update check and its completion, and "Run check". UI thread.

#include <filesystem>

#include "dori/core/env.hpp"
#include "dori/system/update_flow/check.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::settings {

// updates/test-channel.txt in the data folder: while it exists every click
// of the update button checks the test channel.
std::filesystem::path test_channel_marker(const dori_core::Env& env);

// Gives the button its press filter (whether Shift is held at the press)
// and its action: the update dialog for a known release, else a check; with
// Shift or the marker the test channel is switched on, the known release
// forgotten and the test channel checked.
void update_button(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button, dori_ui::node::NodeId status);

// Checks for an update on a background task with "Checking..." on the
// label; `check_done` gets the result. Nothing in the scripted mode; a
// tester build only says that its updates come through the Testing page.
void manual_check(dori_ui::ui::Ui& ui, dori_ui::node::NodeId status);

// A finished manual check: an update that did not install is reported,
// a found release or an up-to-date answer is kept by the App, the label
// shows the headline and a found release opens the update dialog.
void check_done(dori_ui::ui::Ui& ui, const dori_system::update_flow::Checked& checked, dori_ui::node::NodeId status);

// "Run check": the system check on a background task, then every finding.
void run_check(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::settings
