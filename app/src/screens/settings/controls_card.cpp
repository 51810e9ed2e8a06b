/*
 * Builds the "Controls" card, whose combo box picks the key that opens the Dori menu. The combo is
 * filled at once with the default and filled again when a worker has read the key file, unless the
 * player has chosen by then. The combo's handlers and that late callback share one state, which
 * holds the choices in the order shown and tells a fill from a real choice.
 */
#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/folder_io.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/settings/cards.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::settings {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

constexpr std::string_view kPrefix = "key.keyboard.";
constexpr const char* kDefaultKey = "key.keyboard.right.shift";
// The game's client mod writes the file too: far more than its one member.
constexpr std::size_t kMaxMenuKeyBytes = 64 * 1024;

}  // namespace

// A missing, oversized or unparsable file, a document that is no object and a "key" that is no
// string all give the default, so the caller has no error to handle.
std::string read_menu_key(const std::filesystem::path& file) {
  // The game writes it too: only a regular file is read, so a pipe left
  // there reads as no file.
  const dori::Result<std::string> text = dori_core::folder_io::read_regular(AT_FDCWD, file, kMaxMenuKeyBytes);
  if (!text) return kDefaultKey;
  const dori::Result<dori_core::Json> parsed = dori_core::parse_json(*text);
  if (!parsed || !parsed->is_object()) return kDefaultKey;
  const auto key = parsed->find("key");
  return key != parsed->end() && key->is_string() ? key->get<std::string>() : kDefaultKey;
}

// Lists 50 known keys: the 12 named ones, F1 to F12 and A to Z. `selected` gets the index of the
// stored key in the returned list.
std::vector<KeyChoice> menu_key_choices(const std::string& stored, std::size_t& selected) {
  std::vector<KeyChoice> choices = {
      {"Right Shift", "key.keyboard.right.shift"}, {"Left Shift", "key.keyboard.left.shift"},
      {"Right Ctrl", "key.keyboard.right.control"}, {"Right Alt", "key.keyboard.right.alt"},
      {"Insert", "key.keyboard.insert"},           {"Delete", "key.keyboard.delete"},
      {"Home", "key.keyboard.home"},               {"End", "key.keyboard.end"},
      {"Page Up", "key.keyboard.page.up"},         {"Page Down", "key.keyboard.page.down"},
      {"Tab", "key.keyboard.tab"},                 {"Grave (`)", "key.keyboard.grave.accent"},
  };
  for (int f = 1; f <= 12; ++f) choices.push_back({"F" + std::to_string(f), "key.keyboard.f" + std::to_string(f)});
  for (char c = 'a'; c <= 'z'; ++c) {
    choices.push_back({std::string(1, static_cast<char>(c - 'a' + 'A')), std::string(kPrefix) + c});
  }
  const auto found = std::find_if(choices.begin(), choices.end(), [&](const KeyChoice& k) { return k.key == stored; });
  if (found != choices.end()) {
    selected = static_cast<std::size_t>(found - choices.begin());
    return choices;
  }
  std::string shown = stored;
  // Removes the prefix wherever it occurs, so that "key.keyboard.semicolon" is shown as "Custom
  // (semicolon)". A key without the prefix is shown whole.
  for (std::size_t at = shown.find(kPrefix); at != std::string::npos; at = shown.find(kPrefix, at)) {
    shown.erase(at, kPrefix.size());
  }
  // The empty key keeps this entry from being written back: menu_key_changed returns on it.
  choices.insert(choices.begin(), KeyChoice{"Custom (" + shown + ")", ""});
  selected = 0;
  return choices;
}

NodeId controls_card(const app::AppPtr& app, Ui& ui) {
  const NodeId box = card(ui, "Controls");
  const std::filesystem::path file = app->env().data_dir / "config" / "menu-key.json";
  // The combo shows the default until the file, which the game writes too,
  // has been read on a worker; a choice the player made first stays.
  struct KeyCombo {
    // Must match the combo's items in order, since menu_key_changed uses the selected index to
    // look up the key here.
    std::vector<KeyChoice> choices;
    bool filling = false;
    bool chosen = false;
  };
  auto state = std::make_shared<KeyCombo>();
  const auto fill = [state](Ui& u, NodeId combo, const std::string& stored) {
    std::size_t selected = 0;
    state->choices = menu_key_choices(stored, selected);
    std::vector<std::string> names;
    for (const KeyChoice& k : state->choices) names.push_back(k.name);
    // Setting the items and the selection can raise kValueChanged. The flag makes the handler
    // below ignore that, or a mere fill would count as the player's choice and be written to the
    // file.
    state->filling = true;
    u.set_items(combo, names);
    u.select(combo, selected);
    state->filling = false;
  };
  const NodeId combo = ui.combo_box({});
  fill(ui, combo, kDefaultKey);
  const NodeId status = widgets::text_label(ui, "settings-row-hint", "");
  ui.on(combo, dori_ui::event::kValueChanged, [state, file, status](Ui& u, NodeId c) {
    if (state->filling) return;
    state->chosen = true;
    menu_key_changed(u, c, state->choices, file, status);
  });
  widgets::background(
      ui, [file] { return read_menu_key(file); },
      [state, combo, fill](Ui& u, const std::string& stored) {
        // The read may end after the page has closed or after the player has picked a key; a fill
        // would then touch a dead node or replace the newer choice.
        if (!u.live(combo) || state->chosen) return;
        fill(u, combo, stored);
      });
  row(ui, box, "Open Dori menu", "In game - also changeable there",
      "Default is Right Shift. Takes effect the next time the game starts.", {combo, status});
  return box;
}

}  // namespace dori_launcher::screens::settings
