#pragma once
// What the Settings page's controls do: each stores its setting at once.
// UI thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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

// The memory card's controls, shared by their handlers.
struct MemoryCard {
  dori_ui::node::NodeId mode;       // "Automatic", "Fixed amount"
  dori_ui::node::NodeId slider;     // megabytes
  dori_ui::node::NodeId value;      // "{} GB"
  dori_ui::node::NodeId collector;  // "Automatic", "G1 (balanced)", "ZGC (low pauses)"
  std::optional<dori_ui::node::NodeId> amount_row;
  std::optional<dori_ui::node::NodeId> shader_cache;
  bool ready = false;  // set by the first synchronisation, at build
};

// The amount slider for a PC of `pc_mb` megabytes: 2048 to the larger of
// the PC's memory and 6144, less 2048; at the stored amount, kept below the
// top.
dori_ui::node::NodeId memory_slider(dori_ui::ui::Ui& ui, std::int32_t stored_mb, std::int64_t pc_mb);
// A slider value rounded half away from zero to a multiple of 256.
std::int32_t memory_amount(double slider_value);
// "{} GB" of the rounded amount, one decimal.
std::string memory_text(double slider_value);
// Shows the "Amount" row only for a fixed amount and the rounded amount on
// the label; from the second run on also stores memoryMode, fixedMemoryMb,
// gc and (with its box) driverShaderCache.
void memory_sync(dori_ui::ui::Ui& ui, MemoryCard& card);
// Registers the synchronisation on the controls (the slider's only when it
// is not being dragged, and at its release) and runs it once.
void memory_controls(dori_ui::ui::Ui& ui, const std::shared_ptr<MemoryCard>& card);

// "Sign in" of the account card: the browser sign-in with "Use the Microsoft
// account that owns Minecraft.".
void sign_in_button(dori_ui::ui::Ui& ui);

// "Get a code": asks the service for a website sign-in code with the button
// disabled meanwhile (one request at a time); the code shows as "ABC DEF",
// goes to the clipboard as sent and the button becomes "New code". A failure
// or a reply without a code of three characters or more empties the label;
// every outcome is told in a toast at the button.
void request_web_code(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button, dori_ui::node::NodeId code_label);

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
// queued for the look writer, which writes it whole to `file` as
// {"key": ...}; then the status label shows "Saved", or "Couldn't save: {}"
// with the reason (also when the file's folder is missing: it is not made
// here). No selection, a position past the table or an empty key name
// writes nothing and leaves the label.
void menu_key_changed(dori_ui::ui::Ui& ui, dori_ui::node::NodeId chooser, const std::vector<KeyChoice>& choices,
                      const std::filesystem::path& file, dori_ui::node::NodeId status);

// The prompt that tells an AI agent how to reach the game's local API: nine
// lines with the API's usual address on `port` and the token.
std::string ai_prompt(const std::string& token, std::uint16_t port);
// "Copy prompt": makes the AI token when there is none yet, copies the
// prompt for the base port to the clipboard and names the button "Copied".
// A token that cannot be made is logged ("Couldn't make the AI token: {}")
// and nothing is copied. The token is read and made on a worker; a press
// while one is on its way does nothing.
void ai_access_card(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button, std::uint16_t port);

}  // namespace dori_launcher::screens::settings
