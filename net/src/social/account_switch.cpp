/*
 * Moves the social side over to another player, or to nobody. The new session is recorded first,
 * then the previous player's wallet, state and party are dropped, and at the end presence is
 * either stopped or started on a detached thread. The connected flag, read and set under the state
 * lock, keeps a second presence loop from being started.
 */
#include "dori/net/social/account_switch.hpp"

#include <utility>

#include "dori/net/social/api.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/thread.hpp"
#include "requests.hpp"

namespace dori_net::social {
namespace {

// The store forgets the previous player's wallet, then tells its listeners.
void reset_store(store::StoreState& wallet) {
  wallet.change_fields([](store::StoreState::Fields& fields) {
    fields.balance.reset();
    fields.owned.clear();
    fields.wallet_loaded = false;
    fields.owner = false;
    fields.welcome_gift = false;
    fields.welcome_gift_until = 0;
  });
  store::notify_changed(wallet);
}

}  // namespace

void switch_account(const std::shared_ptr<Social>& social, const std::optional<auth::session::MinecraftSession>& account) {
  {
    auto guard = social->lock_state();
    const bool same_player = account && guard->game_session && guard->game_session->uuid == account->uuid;
    guard->game_session = account;
    // A renewed session for the same uuid ends here: the new session is already stored, and wallet
    // and party stay as they were.
    if (guard->hold || same_player) return;
  }
  if (social->store()) reset_store(*social->store());
  {
    auto guard = social->lock_state();
    guard->state.reset();
    guard->party.reset();
  }
  if (!account) {
    set_status(*social, "Not signed in");
    social->stop_presence();
    post_event(*social, Event::make("state"));
    return;
  }
  std::uint64_t generation = 0;
  {
    auto guard = social->lock_state();
    if (guard->connected) return;
    guard->connected = true;
    // Read under the same lock that sets connected, so the loop gets the generation current at
    // that moment.
    generation = guard->generation;
  }
  auto started = dori::thread::spawn_detached("dori-launcher-social",
                                              [social, generation] { presence_loop(social, generation); });
  if (!started) {
    log_info("Couldn't start the social connection: " + started.error().text());
    // Left set, the flag would make later switches return at the check above without a thread.
    social->lock_state()->connected = false;
  }
}

}  // namespace dori_net::social
