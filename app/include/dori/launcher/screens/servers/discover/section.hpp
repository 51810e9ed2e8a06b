#pragma once
// The Servers page's discover section: partner servers, friends' hosted
// worlds and public worlds from the launcher's service, loaded on one
// background task behind a skeleton.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::discover {

using dori_ui::node::NodeId;

// The two joins the section's cards call, with the pressed button.
struct JoinRecord {
  std::function<void(dori_ui::ui::Ui&, const std::string& address, NodeId button)> join_server;
  std::function<void(dori_ui::ui::Ui&, const std::string& world, const std::string& version, NodeId button)>
      join_world;
};
using JoinActions = std::shared_ptr<const JoinRecord>;

// The replies of "/v1/partners", "/v1/worlds/joinable" and
// "/v1/worlds/public"; none for a failed or unsent request.
struct Replies {
  std::optional<dori_core::Json> partners;
  std::optional<dori_core::Json> joinable;
  std::optional<dori_core::Json> public_worlds;
};

// The section's root; its load starts at once (no request in the scripted
// mode).
NodeId build(dori_ui::ui::Ui& ui, JoinActions actions);
// Replaces the card area's children with the cards of the replies, or
// "Nothing to discover right now." without any.
void fill(dori_ui::ui::Ui& ui, NodeId area, const JoinActions& actions, const Replies& replies);

}  // namespace dori_launcher::screens::discover
