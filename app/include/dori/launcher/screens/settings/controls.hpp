#pragma once
// What the Settings page's controls do: each stores its setting at once.
// UI thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_core::settings {
struct Settings;
}
namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::settings {

// The action of a settings check box: stores whether it is selected (a box
// that is gone counts as off) under its one key of the launcher settings. A
// failed save is logged and the box keeps its new look.
void setting_toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId check_box, bool dori_core::settings::Settings::*key);

// The Instant Play switch: stored as `setting_toggle` does; switched on with
// somebody signed in, the waiting game starts a second later on its own
// thread; switched off, a waiting game ends on a thread of its own.
void instant_play_toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId check_box);

// The text of every Label in the subtree, each followed by a space, in
// tree order and lower-cased; empty for a node that is gone.
std::string search_text(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);

// The search field's text changed: with the text trimmed and lower-cased
// as the query, each card shows the rows whose search text holds it, all
// of its rows when its title holds it, and itself only when something of it
// matched; an empty query shows every row and card.
void filter(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field, const std::vector<dori_ui::node::NodeId>& cards);

// "Open" of a folder row: makes the folder with its missing parents and
// opens it with the system; a folder that cannot be made gives the message
// "Couldn't open folder" with the reason.
void open_folder(dori_ui::ui::Ui& ui, const std::filesystem::path& folder);

// One choice of the in-game menu key: its shown name and the key name the
// game reads (empty for a choice that is no key).
struct KeyChoice {
  std::string name;
  std::string key;
};

// The key chooser's selection changed: the chosen entry's key name is
// written whole to `file` as {"key": ...} and the status label shows "Saved",
// or "Couldn't save: {}" with the reason. No selection, a position past the
// table or an empty key name writes nothing and leaves the label.
void menu_key_changed(dori_ui::ui::Ui& ui, dori_ui::node::NodeId chooser, const std::vector<KeyChoice>& choices,
                      const std::filesystem::path& file, dori_ui::node::NodeId status);

// The prompt that tells an AI agent how to reach the game's local API: nine
// lines with the API's usual address on `port` and the token.
std::string ai_prompt(const std::string& token, std::uint16_t port);
// "Copy prompt": makes the AI token when there is none yet, copies the
// prompt for the base port to the clipboard and names the button "Copied".
// A token that cannot be made is logged ("Couldn't make the AI token: {}")
// and nothing is copied.
void ai_access_card(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button, std::uint16_t port);

}  // namespace dori_launcher::screens::settings
