#pragma once
// The Friends page: the frame (friends area and Party column), the body it
// renders from the view record and the social state, the own status header,
// and the page's part of the social events.

#include <optional>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/friends/view.hpp"
#include "dori/net/social/records.hpp"

namespace dori_launcher::screens::social::friends {

// Builds the page and makes it the shell's content; also the Back target.
void build(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Rebuilds everything inside the host from its view record and a fresh copy
// of the social state: the sign-in card, the connecting card, or the own
// status header over the friend list with the chat drawer beside it.
void render(dori_ui::ui::Ui& ui, NodeId host);

// The header row: title, own status, appear-offline toggle, add-friend
// field and Add button.
NodeId me_and_add(dori_ui::ui::Ui& ui, NodeId host, const std::shared_ptr<ViewCell>& view,
                  const dori_net::social::State& snapshot);

// The small tasks that change one flag and render again.
void close_conversation(dori_ui::ui::Ui& ui, NodeId host);
void toggle_blocked(dori_ui::ui::Ui& ui, NodeId host);

// A social event for the page on the UI thread: the kind and, for a chat
// message, its sender and recipient.
void on_social_event(dori_ui::ui::Ui& ui, NodeId host, const std::string& kind,
                     const std::optional<std::pair<std::string, std::string>>& pair);

// The Party column is shown above this width, and always for "party".
inline constexpr double kPartyColumnWidth = 980;
bool party_column_shown(double row_width, bool opened_as_party);

}  // namespace dori_launcher::screens::social::friends
