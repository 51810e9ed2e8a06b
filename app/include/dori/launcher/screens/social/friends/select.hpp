#pragma once
// Selecting a friend: the conversation loaded once per page (again after a
// failed load), marked read,
// the row highlighted and the drawer swapped in place; the chat refresh.

#include <optional>
#include <string>

#include "dori/launcher/screens/social/friends/view.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_launcher::screens::social::friends {

// The row click and message button of a friend.
void select(dori_ui::ui::Ui& ui, const std::string& uuid, NodeId host);

// Marks the friend's conversation read on a worker; once the service took
// it, the friend's unread count, the row's badge and the rail's dot go.
void read_conversation(dori_ui::ui::Ui& ui, NodeId host, const std::string& uuid);

// The open chat shows every message of its friend: a count of unread ones
// in the social state (a state the service sent before it recorded the
// chat's read) goes at once, and the read is sent again.
void keep_open_chat_read(dori_ui::ui::Ui& ui, NodeId host);

// The queued chat refresh: the drawer built again in place, or a rebuild
// when the page cannot take it.
void refresh_chat(dori_ui::ui::Ui& ui, NodeId host);

// GET /v1/social/messages?with={} into the conversation store (nothing in
// demo mode); an error text or none. Blocks: worker threads only.
std::optional<std::string> load_conversation(dori_net::social::Social& social, const std::string& uuid);
// POST /v1/social/read {"uuid"}; an error text or none. Blocks.
std::optional<std::string> mark_read(dori_net::social::Social& social, const std::string& uuid);

}  // namespace dori_launcher::screens::social::friends
