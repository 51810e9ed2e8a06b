#pragma once
// The Settings page's cards: each a "settings-card" of a title and rows
// made by `row`, reading its starting values while it is built; every
// control calls its handler of controls.hpp or update_check.hpp. UI thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/settings/interface_prefs.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/settings/controls.hpp"
#include "dori/launcher/widgets/queued_edits.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core::settings {
struct Settings;
struct InterfacePrefs;
}  // namespace dori_core::settings

namespace dori_launcher::screens::settings {

// A "settings-card" holding its title label.
dori_ui::node::NodeId card(dori_ui::ui::Ui& ui, std::string_view title);

// "Updates & system": the version with the update button, Repair, the
// launch and update switches, the system check and crash reports.
dori_ui::node::NodeId updates_card(dori_ui::ui::Ui& ui, const app::AppPtr& app,
                                   const dori_core::settings::Settings& settings);
// "Sound & guides": the three interface preferences and the launcher tour.
dori_ui::node::NodeId sound_card(dori_ui::ui::Ui& ui, const dori_core::settings::InterfacePrefs& prefs);
// The interface preferences the card shows: the file with the clicks still
// on their way laid over. Any thread.
dori_core::settings::InterfacePrefs read_interface_prefs(const std::filesystem::path& data_dir);
// "Memory & performance": the mode, the amount for every profile and the
// garbage collector, for this PC's memory.
dori_ui::node::NodeId memory_card(dori_ui::ui::Ui& ui, const dori_core::settings::Settings& settings);
// "Controls": the key that opens the Dori menu in the game.
dori_ui::node::NodeId controls_card(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// "AI Access": the two AI launch switches and the prompt for an agent.
dori_ui::node::NodeId ai_card(dori_ui::ui::Ui& ui, const dori_core::settings::Settings& settings);
// "Account": the signed-in player with Sign out and the website sign-in
// code, or "Not signed in" with Sign in.
dori_ui::node::NodeId account_card(dori_ui::ui::Ui& ui, const app::AppPtr& app);
// "Files": the launcher's data folder and its logs.
dori_ui::node::NodeId files_card(dori_ui::ui::Ui& ui, const app::AppPtr& app);
// "About": the installed version.
dori_ui::node::NodeId about_card(dori_ui::ui::Ui& ui, const app::AppPtr& app);

// A check box at the stored value whose action stores its one key.
dori_ui::node::NodeId setting_box(dori_ui::ui::Ui& ui, const dori_core::settings::Settings& settings,
                                  bool dori_core::settings::Settings::*key);
// The writes of config/interface.json, by data folder, one after another on
// "dori-interface-save"; the Sound & guides card reads the file through it.
widgets::QueuedEdits<dori_core::settings::InterfacePrefs>& interface_writes();
// A check box at `on` bound to one switch of config/interface.json: each
// action queues on interface_writes a write that reads the file anew, lets
// `set` put the box's state in and writes it back. `changed`, when given, is
// told the new state at once.
dori_ui::node::NodeId pref_toggle(dori_ui::ui::Ui& ui, bool on,
                                  std::function<void(dori_core::settings::InterfacePrefs&, bool)> set,
                                  std::function<void(bool)> changed = {});
// "Open": the folder's path as its tooltip; the action makes the folder and
// opens it.
dori_ui::node::NodeId open_button(dori_ui::ui::Ui& ui, std::filesystem::path folder);

// The menu key file's key name: a string "key" of the JSON object in a file
// of at most 64 KiB; "key.keyboard.right.shift" for anything else.
std::string read_menu_key(const std::filesystem::path& file);
// The fifty keys offered (named keys, F1 to F12, A to Z) with, in front, a
// "Custom ({})" entry without a key name when `stored` is none of them;
// `selected` gets the stored key's place.
std::vector<KeyChoice> menu_key_choices(const std::string& stored, std::size_t& selected);

}  // namespace dori_launcher::screens::settings
