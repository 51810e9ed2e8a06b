#pragma once
// The chat drawer beside the friend list: the selected friend's header and
// actions, the conversation with its bubbles and shared waypoints, and the
// message input; the empty-state card the page also uses.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/launcher/screens/social/friends/view.hpp"
#include "dori/net/social/records.hpp"

namespace dori_launcher::screens::social::friends {

// The drawer: close button over the chat column; opens animated the first
// time after a conversation was opened.
NodeId chat_drawer(dori_ui::ui::Ui& ui, NodeId host, const dori_net::social::State& snapshot);
// The chat column, or the empty card when no friend can be shown.
NodeId build_chat(dori_ui::ui::Ui& ui, NodeId host, const dori_net::social::State& snapshot);
// Appends a row for each message of the open chat's conversation newer than
// its last row, keeping the newest 200 rows: a new message builds one row.
// False when the drawer cannot be extended so (it says hi, shows another
// friend, or the history replaced what it shows): it is to be built again.
bool append_messages(dori_ui::ui::Ui& ui, NodeId host, const dori_net::social::State& snapshot);
// One message of the conversation: a bubble or a waypoint card over its time.
NodeId message_row(dori_ui::ui::Ui& ui, const dori_net::social::Message& message, std::string_view own_uuid);

using CardButton = std::pair<std::string, std::function<void(dori_ui::ui::Ui&)>>;
// The centred card: icon, title, text and an optional button.
NodeId empty_card(dori_ui::ui::Ui& ui, std::string_view title, std::optional<std::string> text,
                  std::optional<CardButton> button);

// Sends the input's trimmed text to the friend; blank text does nothing.
void send_chat(dori_ui::ui::Ui& ui, const std::string& uuid, NodeId input, NodeId host);

// Plays the drawer's closing, then closes the conversation.
void close_drawer(dori_ui::ui::Ui& ui, NodeId drawer, NodeId host);

}  // namespace dori_launcher::screens::social::friends
