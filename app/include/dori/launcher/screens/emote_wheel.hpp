#pragma once
// The emote wheel over Home and the emotes of the player figure.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dori/ui/node/node.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_net::social {
class Social;
}

namespace dori_launcher::screens::emote_wheel {

using Pick = std::function<void(dori_ui::ui::Ui&, const std::string&)>;

// Plays the emote on the Home player's figure.
void play(dori_ui::ui::Ui& ui, dori_ui::node::NodeId figure, std::string_view emote);
// Opens the wheel over the window root, or closes it when it is open; the
// pick receives the chosen emote's name.
void toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root, Pick pick);
// Whether the wheel is open.
bool is_open();
// Plays the emote on the Home player and shares it with the party.
void trigger(dori_ui::ui::Ui& ui, std::string_view emote);
// The emote shared with the party (POST /v1/party/emote with
// {"payload": {"name"}}); the outcome is dropped. Blocks: trigger runs it on
// a thread of its own.
void send_party_emote(std::shared_ptr<dori_net::social::Social> social, const std::string& name);

// The window root's key-released handler: releasing B picks and closes.
dori_ui::node::InputCallback release_handler(dori_ui::node::NodeId root);

}  // namespace dori_launcher::screens::emote_wheel
