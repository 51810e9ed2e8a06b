#pragma once
// The party section and the party host in the started shell against the
// loopback service (testsupport::ServiceWorld with its party routes): party
// records as the service sends them, the section found in the page, and
// presses on its buttons. Shared by the party tests and the benchmark.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party/column.hpp"
#include "dori/launcher/screens/social/party/section.hpp"
#include "dori/launcher/screens/social/party/view.hpp"
#include "dori/launcher/screens/social/party_host/host.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "start/friends_world.hpp"

namespace dori_launcher::testing {

using dori_core::Json;

// The signed-in player of the world.
inline const std::string kSelf = ServiceWorld::kPlayer;

// A party member as the service describes one.
inline Json party_member(const std::string& uuid, const std::string& name, bool online = true, bool leader = false) {
  return Json{{"uuid", uuid}, {"name", name}, {"online", online}, {"leader", leader}};
}
inline Json with_voice(Json member, Json voice_state) {
  member["voiceState"] = std::move(voice_state);
  return member;
}

// A party led by `leader` with the members (the leader among them).
inline Json party_record(const std::string& leader, std::vector<Json> members, Json chat = Json::array()) {
  return Json{{"id", "party-1"}, {"leader", leader}, {"members", std::move(members)}, {"invited", Json::array()},
              {"chat", std::move(chat)}};
}

struct PartyWorld : FriendsWorld {
  PartyWorld() {
    dori_net::social::State state;
    state.me = dori_net::social::Me{ServiceWorld::kPlayer, "Steve", false};
    set_state(state);
    serve(std::nullopt);
  }

  // The party and invitations held now and served by /v1/party/state.
  void serve(const std::optional<Json>& party, const Json& invites = Json::array()) {
    set_party(party);
    {
      auto guard = social().lock_state();
      guard->invites.clear();
      for (const Json& invite : invites) guard->invites.push_back(invite);
    }
    service.server().route("GET", "/v1/party/state",
                           dori::testsupport::Reply::json(Json{{"party", party ? *party : Json()}, {"invites", invites}}.dump()));
  }
  void set_friends(std::vector<dori_net::social::Friend> friends) {
    auto guard = social().lock_state();
    guard->state->friends = std::move(friends);
  }

  // The party section of the page shown.
  NodeId section() {
    const std::vector<NodeId> found = ui().lookup_all(shell.handles.content_host, ".party-section");
    return found.empty() ? NodeId{} : found.front();
  }
  screens::social::party::ViewPtr party_view() { return screens::social::party::view_of(ui(), section()); }
  std::string status_line() {
    const auto view = party_view();
    return view ? ui().text(view->status_line) : std::string();
  }
  // The section rebuilt from the current state.
  void rebuild() {
    screens::social::party::rebuild(ui(), party_view());
    ui().layout();
  }

  // A press on the node's action (a button, a check box, Enter in a field),
  // then everything settled.
  void press(NodeId node) {
    const dori_ui::node::Node* n = ui().node(node);
    if (n && n->kind.get<dori_ui::node::LabelData>()) {
      ui().activate(node);
    } else {
      ui().fire_action(node);
    }
    settle();
  }
  void press(const std::string& text) {
    const std::optional<NodeId> node = find(text);
    ASSERT_TRUE(node) << "no " << text;
    press(*node);
  }
  // The bodies of the requests sent to the path, parsed.
  std::vector<Json> bodies(const std::string& path) {
    std::vector<Json> out;
    for (const RecordedRequest& r : sent(path)) out.push_back(Json::parse(r.body));
    return out;
  }
};

}  // namespace dori_launcher::testing
