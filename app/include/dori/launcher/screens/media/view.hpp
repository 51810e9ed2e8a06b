#pragma once
// The clip share-link dialog's Send: the link as a chat message to the
// friend picked in its chooser, reported with a toast.

#include <string>
#include <vector>

#include "dori/net/social/records.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::media::view {

// What the dialog's Send holds: the chooser's names and the friends they
// stand for (same order), the link, the chooser and the toast's anchor.
struct LinkSend {
  std::vector<std::string> names;
  std::vector<dori_net::social::Friend> friends;
  std::string link;
  dori_ui::node::NodeId chooser;
  dori_ui::node::NodeId anchor;
};

// Sends the link to the chosen friend on a background task; an unknown
// choice does nothing. The toast says "Sent to {}" or "Couldn't send: {}".
void send_link(dori_ui::ui::Ui& ui, const LinkSend& send);

}  // namespace dori_launcher::screens::media::view
