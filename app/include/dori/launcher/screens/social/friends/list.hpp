#pragma once
// The friend list column: the requests panel, the notice, and the scrolling
// ONLINE, OFFLINE and BLOCKED groups, rebuilt from one snapshot with the rows
// that show the same kept from the build before.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/friends/view.hpp"
#include "dori/net/social/records.hpp"

namespace dori_launcher::screens::social::friends {

// The scrolling column (requests, notice, list) for the friends area root
// (which carries the view record).
// While the list shows its top, the rows of the groups come in over the
// frames after (kit::fill); a list scrolled down is built whole, so that it
// stays where it was.
NodeId friend_list(dori_ui::ui::Ui& ui, NodeId root, const dori_net::social::State& snapshot);

// A group header: the dot (a Region with the classes), the title and the count.
NodeId group_header(dori_ui::ui::Ui& ui, const std::vector<std::string>& dot_classes, std::string_view title,
                    std::string_view count);
// One request row: head, name over subtitle, then the buttons.
NodeId request_row(dori_ui::ui::Ui& ui, const dori_net::social::FriendRequest& request, std::string_view subtitle,
                   const std::vector<NodeId>& buttons);
NodeId requests_panel(dori_ui::ui::Ui& ui, NodeId root, const dori_net::social::State& snapshot);
NodeId friend_row(dori_ui::ui::Ui& ui, NodeId root, const dori_net::social::Friend& f,
                  const std::optional<std::string>& selected, const std::optional<dori_core::Json>& party);

// The friend row property holding the friend's uuid.
inline constexpr const char* kFriendProperty = "dori.friend";
// The uuid a friend row carries, if any.
std::optional<std::string> row_friend(const dori_ui::ui::Ui& ui, NodeId row);

}  // namespace dori_launcher::screens::social::friends
