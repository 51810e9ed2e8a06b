#pragma once
// The live launcher signed in as the loopback service's player, with the
// friends in its social state. Runs on the UI thread.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/service_world.hpp"

namespace dori_launcher::testing {

// An online friend as the social state lists one.
inline dori_net::social::Friend online_friend(std::string uuid, std::string name,
                                             std::optional<dori_net::social::Activity> activity = std::nullopt) {
  dori_net::social::Friend f;
  f.uuid = std::move(uuid);
  f.username = std::move(name);
  f.online = true;
  f.activity = std::move(activity);
  return f;
}

inline void sign_in_to_service(std::vector<dori_net::social::Friend> friends) {
  using dori::testsupport::ServiceWorld;
  const app::AppPtr a = app::app();
  dori_net::auth::session::MinecraftSession account;
  account.uuid = ServiceWorld::kPlayer;
  account.username = "Steve";
  a->state().borrow_mut()->account = account;
  dori_net::social::Social& social = *a->net()->social;
  social.context().token->set(ServiceWorld::kToken);
  dori_net::social::State state;
  state.me = dori_net::social::Me{ServiceWorld::kPlayer, "Steve", false};
  state.friends = std::move(friends);
  social.lock_state()->state = std::move(state);
}

}  // namespace dori_launcher::testing
