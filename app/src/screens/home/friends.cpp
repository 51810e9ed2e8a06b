// The Friends card: up to four online friends with what they do, Join for
// a friend on a server and Invite into the user's party.

#include <limits>
#include <utility>

#include "dori/core/unicode_space.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/home/panels.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_launcher::screens::home::panels {
namespace {

using dori_net::social::Activity;
using dori_net::social::Friend;
using dori_ui::ui::Ui;
namespace on_its_way = social::on_its_way;

constexpr std::size_t kShown = 4;
using dori_ui::layout::kUsePref;

NodeId text_label(Ui& ui, std::string_view text, std::string_view cls) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label"}, text);
  ui.add_class(label, cls);
  return label;
}

NodeId invite_icon(Ui& ui) { return ui.icon("user-plus", dori_ui::color::Color::parse("#ffffff"), 14, 2.2); }

// The Social page's invite of the same friend is this one: one on its way.
on_its_way::Request invite_of(const std::string& friend_id) { return {"/v1/party/invite", friend_id}; }

// Used both right after a click and when a row is built while its invitation is still on its way.
void show_invited(Ui& ui, NodeId button) {
  ui.set_disable(button, true);
  ui.set_graphic(button, ui.icon("check", dori_ui::color::Color::parse("#8de8ac"), 14, 2.4));
}

// Disables the button behind a check mark and posts the invitation; a
// failure makes the friend invitable again with the error as the tooltip.
void invite(Ui& ui, const std::shared_ptr<dori_net::social::Social>& social, const std::string& friend_id,
            NodeId button) {
  // Refuses a second invitation while one is pending. Once begin succeeds, the completion below
  // has to call end, so a return added in between would leave the friend marked as pending.
  if (!on_its_way::begin(ui, invite_of(friend_id))) return;
  show_invited(ui, button);
  widgets::background(
      ui,
      [social, friend_id]() -> std::optional<std::string> {
        // A missing session is reported as an error text, so it restores the button in the same
        // way as a failed post.
        if (!social) return std::string("Not connected to the Dori server");
        return dori_net::social::party::act_and_refresh(*social, "/v1/party/invite",
                                                        dori_core::Json{{"target", friend_id}});
      },
      [button, friend_id](Ui& u, std::optional<std::string> error) {
        // Comes before the live check because the pending mark must be cleared even if the card
        // was rebuilt and this button is gone.
        on_its_way::end(u, invite_of(friend_id));
        // After a success the button stays disabled with its check mark.
        if (!error || !u.live(button)) return;
        u.set_disable(button, false);
        u.set_graphic(button, invite_icon(u));
        u.set_tooltip(button, dori_ui::ui::Tooltip::make(*error));
      });
}

NodeId friend_row(Ui& ui, const FriendRow& f, const std::shared_ptr<dori_net::social::Social>& social,
                  const JoinAction& join) {
  const NodeId column =
      ui.vbox({text_label(ui, f.username, "run-name"), text_label(ui, f.presence, "friend-mini-sub")}, 1);
  // Lets a long name or presence shrink the column, while the buttons keep their preferred width
  // as their minimum.
  ui.set_min_width(column, 0);
  ui.set_hgrow(column, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  std::vector<NodeId> parts{widgets::head(ui, f.uuid, f.username, 28), column};
  if (f.join) {
    const NodeId button = ui.button("Join");
    ui.add_class(button, "mini-join");
    ui.set_min_width(button, kUsePref);
    // The handler keeps its own copy of the address, as the row data is only borrowed for this
    // call.
    ui.set_event_handler(button, dori_ui::event::EventType::Action,
                         [join, address = *f.join](Ui& u, dori_ui::event::InputEvent&) {
                           if (join) join(u, address);
                         });
    parts.push_back(button);
  }
  if (f.invite) {
    const NodeId button = ui.button("");
    ui.set_graphic(button, invite_icon(ui));
    ui.add_class(button, "mini-invite");
    ui.set_min_width(button, kUsePref);
    ui.set_tooltip(button, dori_ui::ui::Tooltip::make("Invite " + f.username + " to your party"));
    // The card can be rebuilt during a request; the new button then starts out disabled instead of
    // offering the invitation again.
    if (on_its_way::pending(ui, invite_of(f.uuid))) show_invited(ui, button);
    ui.set_event_handler(button, dori_ui::event::EventType::Action,
                         [social, id = f.uuid, button](Ui& u, dori_ui::event::InputEvent&) {
                           invite(u, social, id, button);
                         });
    parts.push_back(button);
  }
  const NodeId row = ui.hbox(parts, 10);
  ui.add_class(row, "friend-mini");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

// True if the array under the key has an object whose uuid is this friend's. A missing key, a
// value that is not an array and malformed entries count as not listed.
bool listed(const dori_core::Json& party, std::string_view key, std::string_view friend_id) {
  const auto list = party.find(key);
  if (list == party.end() || !list->is_array()) return false;
  for (const dori_core::Json& entry : *list) {
    if (!entry.is_object()) continue;
    const auto id = entry.find("uuid");
    if (id != entry.end() && id->is_string() && id->get_ref<const std::string&>() == friend_id) return true;
  }
  return false;
}

}  // namespace

// No activity, an activity without a kind and an unknown kind all end up as "Online".
std::string presence_text(const std::optional<Activity>& activity) {
  const std::string kind = activity ? activity->kind.value_or("") : "";
  if (kind == "menu") return "In the menus";
  if (kind == "server") {
    // Uses the same test as the Join button, so the row names an address exactly when it can be
    // joined.
    if (const std::optional<std::string> address = join_address(activity)) return "Playing on " + *address;
    return "Playing on a server";
  }
  if (kind == "launcher") return "In the launcher";
  if (kind == "singleplayer") return "Playing singleplayer";
  return "Online";
}

// Gives an address only for the kind "server" with a detail that is not blank; the detail is
// returned as it came, without trimming.
std::optional<std::string> join_address(const std::optional<Activity>& activity) {
  if (!activity || activity->kind != "server" || !activity->detail) return std::nullopt;
  if (dori_core::unicode_space::is_blank(*activity->detail)) return std::nullopt;
  return activity->detail;
}

// Keeps the order of the state's list and stops at kShown. Offline friends use up no place: with
// the second of six offline, the first, third, fourth and fifth are returned.
std::vector<Friend> online_friends(const dori_net::social::State& state) {
  std::vector<Friend> out;
  for (const Friend& f : state.friends) {
    if (out.size() == kShown) break;
    if (f.online) out.push_back(f.clone());
  }
  return out;
}

// With no party record nobody can be in the party yet, so everyone is invitable; otherwise members
// and those already invited are left out.
bool invitable(const std::optional<dori_core::Json>& party, std::string_view friend_id) {
  if (!party || !party->is_object()) return true;
  return !listed(*party, "members", friend_id) && !listed(*party, "invited", friend_id);
}

// Collects what the card shows without touching the UI. The has_state flag tells an empty list
// apart from having no state at all, and the card words its empty text by it.
FriendsShown friends_shown(const std::shared_ptr<dori_net::social::Social>& social) {
  FriendsShown shown;
  const std::optional<dori_net::social::State> state = social ? social->snapshot() : std::nullopt;
  if (!state) return shown;
  shown.has_state = true;
  const std::vector<Friend> online = online_friends(*state);
  if (online.empty()) return shown;
  // Read only after an online friend is found, as the record serves just the invite buttons. The
  // pointer is not null here, because a null one gave no state above.
  const std::optional<dori_core::Json> party = dori_net::social::party::party_record(*social);
  for (const Friend& f : online) {
    shown.rows.push_back(
        {f.uuid, f.username, presence_text(f.activity), join_address(f.activity), invitable(party, f.uuid)});
  }
  return shown;
}

// Builds the card from data already collected; the shorter overloads below gather that data, and
// the session too, and then end up here.
NodeId friends(Ui& ui, const std::shared_ptr<dori_net::social::Social>& social, const FriendsShown& shown,
               JoinAction join, OpenAction open) {
  const NodeId note = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "");
  const NodeId box = card(ui, "Friends", note);
  if (!shown.rows.empty()) {
    for (const FriendRow& f : shown.rows) ui.insert_child(box, Ui::kEnd, friend_row(ui, f, social, join));
  } else {
    ui.insert_child(box, Ui::kEnd,
                    text_label(ui, shown.has_state ? "No friends online right now." : "Sign in to see your friends.",
                               "home-card-empty"));
  }
  ui.set_event_handler(box, dori_ui::event::EventType::Clicked,
                       [open = std::move(open), box](Ui& u, dori_ui::event::InputEvent& e) {
                         // A click on Join or Invite also arrives at the card, so clicks from
                         // inside a button are ignored or they would open the page as well.
                         if (widgets::inside_button(u, e.target, box) || !open) return;
                         open(u);
                       });
  ui.set_style(box, "-fx-cursor: hand;");
  return box;
}

NodeId friends(Ui& ui, const std::shared_ptr<dori_net::social::Social>& social, JoinAction join, OpenAction open) {
  return friends(ui, social, friends_shown(social), std::move(join), std::move(open));
}

// Null while the app has no network context; the card then shows its sign-in text.
std::shared_ptr<dori_net::social::Social> app_social() {
  const auto& net = app::app()->net();
  return net ? net->social : nullptr;
}

NodeId friends(Ui& ui, JoinAction join, OpenAction open) {
  return friends(ui, app_social(), std::move(join), std::move(open));
}

}  // namespace dori_launcher::screens::home::panels
