/*
 * Builds the discover part of the servers page: a header over an area that starts with skeleton
 * tiles and later holds cards. build returns at once; a worker fetches three lists, and its
 * completion hands the replies to fill, which swaps the area's children for partner, friend and
 * public cards. The caller's actions are shared with the cards' buttons, so a press on Join ends
 * in the caller's own join functions.
 */
#include "dori/launcher/screens/servers/discover/section.hpp"

#include <set>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/servers/discover/partner.hpp"
#include "dori/launcher/screens/servers/discover/world.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "../parts.hpp"

namespace dori_launcher::screens::discover {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

using servers::parts::label;

// The reply's list under `key`, or none.
const Json* list_of(const std::optional<Json>& reply, const char* key) {
  // A failed fetch, a reply that is not an object, a missing key and a value of another type all
  // give null, so fill just shows no cards of that sort. The pointer leads into the reply itself
  // and must not outlive it.
  if (!reply || !reply->is_object()) return nullptr;
  const auto it = reply->find(key);
  return it != reply->end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

NodeId build(Ui& ui, JoinActions actions) {
  const NodeId header =
      ui.vbox({label(ui, {"t-title-sm"}, "Discover"),
               label(ui, {"t-muted"}, "Partner servers and worlds hosted with Dori - no IPs, no port forwarding")},
              2);
  const NodeId area = ui.flow_pane({skeleton::tiles(ui, 2, 340, 132)}, 12, 12);
  const NodeId root = ui.vbox({header, area}, 12);

  const app::AppPtr owner = app::app();
  // Taken here and captured, so the worker never reaches for the app. Without a network it is
  // null, the replies stay empty and fill shows its one line of text.
  auto store = owner->net() ? owner->net()->store : nullptr;
  widgets::background(
      ui,
      [store, scripted = owner->scripted()]() -> Replies {
        Replies replies;
        if (scripted || !store) return replies;
        const auto get = [&store](const char* path) -> std::optional<Json> {
          auto reply = dori_net::social::api::get(*store, path);
          if (!reply) return std::nullopt;
          return std::move(reply).value();
        };
        replies.partners = get("/v1/partners");
        replies.joinable = get("/v1/worlds/joinable");
        replies.public_worlds = get("/v1/worlds/public");
        return replies;
      },
      [actions = std::move(actions), area](Ui& u, Replies replies) {
        // The page may have been left while the requests ran; without its area there is nothing to
        // fill and the replies are dropped.
        if (u.live(area)) fill(u, area, actions, replies);
      });
  return root;
}

void fill(Ui& ui, NodeId area, const JoinActions& actions, const Replies& replies) {
  for (const NodeId child : ui.children(area)) ui.destroy(child);
  std::vector<NodeId> cards;
  if (const Json* partners = list_of(replies.partners, "partners")) {
    for (const Json& partner : *partners) {
      const NodeId join = ui.button("Join");
      ui.add_class(join, "primary-button");
      // The address is copied into the handler, because the partner's JSON goes away with the
      // replies while the button lives on.
      widgets::on_action(ui, join, [actions, join, address = text_of(partner, "address")](Ui& u) {
        actions->join_server(u, address, join);
      });
      cards.push_back(partner_card(ui, partner, join));
    }
  }
  // Ids of the worlds shown as friend cards, so that none comes up a second time as a public one:
  // joinable a and b with public b and c give friend cards for a and b and one public card, for c.
  // This needs the joinable list to be walked first.
  std::set<std::string> seen;
  if (const Json* worlds = list_of(replies.joinable, "worlds")) {
    for (const Json& world : *worlds) {
      seen.insert(text_of(world, "id"));
      cards.push_back(friend_card(ui, world, actions));
    }
  }
  if (const Json* worlds = list_of(replies.public_worlds, "worlds")) {
    for (const Json& world : *worlds) {
      if (!seen.empty() && seen.contains(text_of(world, "id"))) continue;
      cards.push_back(public_card(ui, world, actions));
    }
  }
  // Reached for empty lists and for failed requests alike, so the area never ends up blank.
  if (cards.empty()) {
    const NodeId empty = label(ui, {"t-muted"}, "Nothing to discover right now.");
    ui.set_wrap_text(empty, true);
    cards.push_back(empty);
  }
  ui.replace_children(area, cards);
}

}  // namespace dori_launcher::screens::discover
