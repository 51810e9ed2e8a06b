#pragma once
// The chips under Home's Play button that say where Play goes: the title
// screen, up to six servers (recent starts first, then the saved ones) and
// a last chip that lists every server or, with all of them shown, opens
// the Servers page.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home {

using dori_ui::node::NodeId;

// One server Play can go into: its address as stored (empty: the title
// screen) and its display name (may be empty).
struct ServerChip {
  std::string key;
  std::string label;
  bool operator==(const ServerChip&) const = default;
};

// The chips to show: every known server (no key twice), the keys with a
// chip of their own (at most six, the chosen one first when it had none)
// and how many servers have none.
struct ChipList {
  std::vector<ServerChip> chips;
  std::vector<std::string> shown;
  std::size_t hidden = 0;
  bool operator==(const ChipList&) const = default;
};

// The history's servers newest first, then the saved servers in file order;
// a chosen key that is neither gets the first chip and goes last in the list.
ChipList chip_list(const std::vector<dori_core::settings::SavedServer>& servers,
                   const std::vector<dori_core::settings::QuickLaunch>& history, const std::string& chosen);

// The App's chosen server once one was chosen (even the title screen),
// else the target's server, else the title screen ("").
std::string chosen_key(app::App& app, const app::PlayTarget& target);

// The chips for the target from the App's Play data and chosen server.
ChipList shown_chips(app::App& app, const app::PlayTarget& target);

// The chips row's node, shared by the choose callbacks of its chips.
struct ChipsRow {
  NodeId row;
};
using ChooseServer = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const std::string&)>>;

// What the "More" chip opens its popover with.
struct MoreChip {
  std::vector<ServerChip> chips;
  std::string chosen;
  ChooseServer choose;
  std::size_t hidden = 0;
  NodeId chip;
};

// The chips row in its wrapper (a VBox), from the App's Play data.
NodeId server_chips(const app::AppPtr& app, dori_ui::ui::Ui& ui, const app::PlayTarget& target);
// One chip: "home-chip", "home-chip-on" when it is the chosen one; a click
// calls `choose` with its key.
NodeId server_chip(dori_ui::ui::Ui& ui, const std::string& key, const std::string& label, const std::string& chosen,
                   const ChooseServer& choose);
// Makes the key the App's chosen server, refreshes the launch bar and
// rebuilds the row in place while it is still in its wrapper.
void choose_server(const std::shared_ptr<ChipsRow>& row, dori_ui::ui::Ui& ui, const std::string& key);
// The popover over the last chip listing every server, with a search field
// and "Manage servers".
void server_popover(const MoreChip& more, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::home
