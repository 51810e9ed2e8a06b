#pragma once
// Friend actions: one request on a background thread each, then its notice
// in the view record and the page rendered again. Nothing changes before
// the answer is in.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/launcher/screens/social/friends/view.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_launcher::screens::social::friends {

// The outcome of a request: none, or the sentence to show.
using ActionResult = std::optional<std::string>;
using ActionWork = std::function<ActionResult(dori_net::social::Social&)>;

// A request while it is on its way: its path and the player it is about
// (empty for one's own).
using InFlight = on_its_way::Request;

// Runs the work with the App's social client on a background thread; the
// notice (`success` or the error) is then shown and the page rendered. A
// call while the same request is on its way, from this page or one built
// before it, does nothing.
void act(dori_ui::ui::Ui& ui, NodeId host, InFlight request, std::string success, ActionWork work);

// The standard completion: the notice and a render.
void show_outcome(dori_ui::ui::Ui& ui, NodeId host, const std::string& success, const ActionResult& result);

// Row actions of the list and the drawer.
void answer_request(dori_ui::ui::Ui& ui, NodeId host, const std::string& uuid, const std::string& username,
                    bool accept);
void cancel_request(dori_ui::ui::Ui& ui, NodeId host, const std::string& uuid, const std::string& username);
void unblock(dori_ui::ui::Ui& ui, NodeId host, const std::string& uuid, const std::string& username);
void invite_to_party(dori_ui::ui::Ui& ui, NodeId host, const std::string& uuid, const std::string& username);
void remove_friend(dori_ui::ui::Ui& ui, NodeId host, const std::string& uuid, const std::string& username);
void block(dori_ui::ui::Ui& ui, NodeId host, const std::string& uuid, const std::string& username);

// The appear-offline toggle built while `shown_invisible` was shown.
void toggle_visibility(dori_ui::ui::Ui& ui, NodeId host, bool shown_invisible);

// The Add button and Enter in the add-friend field: a friend request for the
// field's trimmed text; blank text does nothing, and so does a press while
// the last request is on its way.
void add_friend(dori_ui::ui::Ui& ui, NodeId field, NodeId host);

// The completion of a chat message: on failure the text goes back into the
// draft and the error becomes the notice.
void chat_sent(dori_ui::ui::Ui& ui, NodeId host, const std::string& text, const ActionResult& result);

// A completion that writes a text result into the node; none leaves it.
std::function<void(dori_ui::ui::Ui&, std::optional<std::string>)> label_text_completion(NodeId node);

// How long a destructive button stays armed after its first press.
inline constexpr double kConfirmMs = 3000;

// A button that asks "Sure?" (class "button-danger") on its first press and
// runs the action on a second press within kConfirmMs, once: the second
// press also disarms it. Without a second press it disarms after the time.
NodeId confirm_button(dori_ui::ui::Ui& ui, std::string text, std::function<void(dori_ui::ui::Ui&)> action);

}  // namespace dori_launcher::screens::social::friends
