/*
 * Sends the player's social actions to the server in the background and shows the outcome as a
 * notice on the friends page held by `host`. Those that need only a notice go through act(), which
 * claims the request with on_its_way, runs the work, then releases the claim and hands the result
 * to show_outcome(). An ActionResult that holds a value is error text; an empty one means success.
 * add_friend() takes the same steps by hand because it also clears the typed name, and
 * confirm_button() wraps an action in a button that has to be pressed twice.
 */
#include "dori/launcher/screens/social/friends/actions.hpp"

#include <cstdint>
#include <utility>

#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori_core::Json;
using dori_net::social::Social;
using dori_ui::ui::Ui;

constexpr const char* kNotConnected = "Not connected to the Dori server";
// A friend request from the add-friend field.
const on_its_way::Request kAdding{"/v1/social/request", ""};

// The request to the path with the body about the player, through the
// social client.
void post(Ui& ui, NodeId host, std::string success, const std::string& path, const std::string& uuid, Json body) {
  // The path and the player together name the request: accepting and then declining one player
  // both use /v1/social/respond with that uuid, so the second press is dropped until the first is
  // answered.
  act(ui, host, {path, uuid}, std::move(success),
      [path, body = std::move(body)](Social& social) { return social.request(path, body); });
}

// The press state of a confirm button; `generation` voids the timer of an
// earlier arming.
struct Confirm {
  bool armed = false;
  std::uint64_t generation = 0;
};

// The raised count outdates a pending timer: pressed once (generation 1), pressed again (2) and
// armed anew (3), the button is armed when the first timer fires, yet 1 is not 3 and the label
// stays.
void disarm(Ui& ui, NodeId button, Confirm& state, const std::string& text) {
  state.armed = false;
  ++state.generation;
  ui.set_text(button, text);
  ui.remove_class(button, "button-danger");
}

}  // namespace

void act(Ui& ui, NodeId host, InFlight request, std::string success, ActionWork work) {
  if (!on_its_way::begin(ui, request)) return;
  widgets::background(
      ui,
      [social = parts::social_client(), work = std::move(work)]() -> ActionResult {
        if (!social) return std::string(kNotConnected);
        return work(*social);
      },
      [host, request = std::move(request), success = std::move(success)](Ui& u, ActionResult result) {
        // Released on success and failure alike, or the same request would be refused from then
        // on.
        on_its_way::end(u, request);
        show_outcome(u, host, success, result);
      });
}

void show_outcome(Ui& ui, NodeId host, const std::string& success, const ActionResult& result) {
  if (const std::shared_ptr<ViewCell> view = view_of(ui, host)) {
    // This borrow ends with the block, before render(); page builders such as build_chat() borrow
    // the same cell.
    auto v = view->borrow_mut();
    v->notice_is_error = result.has_value();
    v->notice = result ? *result : success;
  }
  render(ui, host);
}

void answer_request(Ui& ui, NodeId host, const std::string& uuid, const std::string& username, bool accept) {
  const std::string name = player_name(username);
  post(ui, host, accept ? "You're now friends with " + name : "Declined " + name, "/v1/social/respond", uuid,
       Json{{"uuid", uuid}, {"accept", accept}});
}

void cancel_request(Ui& ui, NodeId host, const std::string& uuid, const std::string& username) {
  post(ui, host, "Cancelled request to " + player_name(username), "/v1/social/cancel", uuid, Json{{"uuid", uuid}});
}

void unblock(Ui& ui, NodeId host, const std::string& uuid, const std::string& username) {
  post(ui, host, "Unblocked " + player_name(username), "/v1/social/unblock", uuid, Json{{"uuid", uuid}});
}

void remove_friend(Ui& ui, NodeId host, const std::string& uuid, const std::string& username) {
  post(ui, host, "Removed " + player_name(username), "/v1/social/unfriend", uuid, Json{{"uuid", uuid}});
}

void block(Ui& ui, NodeId host, const std::string& uuid, const std::string& username) {
  post(ui, host, "Blocked " + player_name(username), "/v1/social/block", uuid, Json{{"target", uuid}});
}

void invite_to_party(Ui& ui, NodeId host, const std::string& uuid, const std::string& username) {
  act(ui, host, {"/v1/party/invite", uuid}, "Invited " + player_name(username) + " to your party",
      [uuid](Social& social) {
        return dori_net::social::party::act_and_refresh(social, "/v1/party/invite", Json{{"target", uuid}});
      });
}

void toggle_visibility(Ui& ui, NodeId host, bool shown_invisible) {
  const bool invisible = !shown_invisible;
  act(ui, host, {"/v1/social/status", ""}, invisible ? "You now appear offline" : "Friends can see you again",
      [invisible](Social& social) {
        // Written before the request is sent, so the local write does not wait for the server's
        // answer.
        dori_net::social::write_visibility(social.context().env.data_dir, invisible);
        return social.request("/v1/social/status", Json{{"invisible", invisible}});
      });
}

// The claim comes last in the test for the early return: an empty name or a missing page must not
// claim kAdding, since no completion would follow to release it.
void add_friend(Ui& ui, NodeId field, NodeId host) {
  const std::string name(dori::unicode_space::trim(ui.text(field)));
  const std::shared_ptr<ViewCell> page = view_of(ui, host);
  // Add and Enter send no other friend request until its answer is in.
  if (name.empty() || !page || !on_its_way::begin(ui, kAdding)) return;
  widgets::background(
      ui,
      [social = parts::social_client(), name]() -> ActionResult {
        if (!social) return std::string(kNotConnected);
        return social->request("/v1/social/request", Json{{"target", name}});
      },
      [host, name](Ui& u, ActionResult result) {
        on_its_way::end(u, kAdding);
        if (const std::shared_ptr<ViewCell> view = view_of(u, host)) {
          auto v = view->borrow_mut();
          v->notice_is_error = result.has_value();
          if (result) {
            v->notice = *result;
          } else {
            // Cleared on success alone; after an error the typed name stays to be corrected.
            v->add_text.clear();
            v->notice = "Friend request sent to " + player_name(name);
          }
        }
        render(u, host);
      });
}

// A sent message needs no notice or rebuild here. After an error the text goes back into the
// draft, from which build_chat() fills the input.
void chat_sent(Ui& ui, NodeId host, const std::string& text, const ActionResult& result) {
  if (!result) return;
  if (const std::shared_ptr<ViewCell> view = view_of(ui, host)) {
    auto v = view->borrow_mut();
    v->chat_draft = text;
    v->notice = *result;
    v->notice_is_error = true;
  }
  render(ui, host);
}

std::function<void(Ui&, std::optional<std::string>)> label_text_completion(NodeId node) {
  return [node](Ui& ui, std::optional<std::string> text) {
    if (text) ui.set_text(node, *text);
  };
}

NodeId confirm_button(Ui& ui, std::string text, std::function<void(Ui&)> action) {
  const NodeId b = parts::button(ui, text, {});
  auto state = std::make_shared<Confirm>();
  parts::on_action(ui, b, [b, state, text = std::move(text), action = std::move(action)](Ui& u) {
    if (state->armed) {
      // At rest again before the action runs, so a further press has to arm the button anew.
      disarm(u, b, *state, text);
      action(u);
      return;
    }
    state->armed = true;
    const std::uint64_t generation = ++state->generation;
    u.set_text(b, "Sure?");
    u.add_class(b, "button-danger");
    // The handler owns the state and the timer only watches it, so a timer that outlives the
    // handler finds nothing and leaves `b` alone.
    u.after_delay(kConfirmMs, [b, weak = std::weak_ptr<Confirm>(state), generation, text](Ui& later) {
      const std::shared_ptr<Confirm> s = weak.lock();
      if (s && s->armed && s->generation == generation) disarm(later, b, *s, text);
    });
  });
  return b;
}

}  // namespace dori_launcher::screens::social::friends
