#pragma once
// Home's party chat: a glass panel with the party's last 40 messages, a
// field to write to the party and a Leave button. Shown only while there is
// a party; kept current by the App's party listener.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dori/core/json.hpp"
#include "dori/launcher/widgets/field_draft.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::home::party_chat {

using dori_ui::node::NodeId;

// How many of the party's messages the panel shows at most.
inline constexpr std::size_t kWindow = 40;

// The nodes the fill works on.
struct ChatNodes {
  NodeId panel;
  NodeId list;
  NodeId title;
};

// One per panel, UI thread only.
struct ChatState {
  std::optional<std::size_t> shown;  // messages of the window in the list
  std::string party_id;              // the party's "id" at the last rebuild
  dori_core::Json last;              // the newest message in the list
};

// What a fill shows: the party record (none outside a party), the user's
// own player id and the accent colour's components.
struct ChatSource {
  std::optional<dori_core::Json> party;
  std::optional<std::string> self_id;
  int accent_red = 0;
  int accent_green = 0;
  int accent_blue = 0;
};

// Builds the panel, registers its refresh with the App, fills it once and
// appends the spacer and the panel to `column`; gives (spacer, panel). The
// field starts as the draft has it.
std::pair<NodeId, NodeId> create(dori_ui::ui::Ui& ui, NodeId column, const widgets::FieldDraft& draft = {});

// The panel's field as the player left it, for the panel of the Home built
// next; an empty draft for a panel gone.
widgets::FieldDraft draft_of(const dori_ui::ui::Ui& ui, NodeId panel);

// Shows or hides the panel for the current party (the demo party with
// "dori.tourParty"); appends rows for new messages, rebuilds the list for
// another party or a changed window.
void fill(dori_ui::ui::Ui& ui, const ChatNodes& nodes, ChatState& state);
void fill(dori_ui::ui::Ui& ui, const ChatNodes& nodes, ChatState& state, const ChatSource& source);

}  // namespace dori_launcher::screens::home::party_chat
