/*
 * Answers questions about session, ownership and wallet by forwarding them to the shared core and
 * the store state, and passes skin changes and game releases on to their services. The core and
 * the heads may be null, and the methods that use them check for it. The store is dereferenced
 * without a check, so it must be non-null.
 */
#include "dori/net/core/net_backend.hpp"

#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/game/instant_play.hpp"

namespace dori_net::core {

NetBackend::NetBackend(std::shared_ptr<const SharedCore> core, std::shared_ptr<social::store::StoreState> store,
                       std::shared_ptr<social::skin_heads::Heads> heads)
    : core_(std::move(core)), store_(std::move(store)), heads_(std::move(heads)) {}

std::optional<std::string> NetBackend::session_token() const {
  return core_ ? core_->token->get() : std::nullopt;
}

bool NetBackend::is_owned(const std::string& item_id) const { return social::store::is_owned(*store_, item_id); }

std::vector<std::string> NetBackend::owned_ids() const { return social::store::owned_ids(*store_); }

// Empty until the wallet has loaded. A negative balance also counts as unknown; cast to unsigned,
// -1 would show up as 4294967295.
std::optional<std::uint32_t> NetBackend::coin_balance() const {
  if (!social::store::wallet_loaded(*store_)) return std::nullopt;
  const std::int32_t balance = social::store::balance(*store_);
  if (balance < 0) return std::nullopt;
  return static_cast<std::uint32_t>(balance);
}

bool NetBackend::wallet_known() const { return social::store::wallet_loaded(*store_); }

bool NetBackend::is_owner() const { return social::store::is_owner(*store_); }

// The result is inverted from what one might expect: empty means the purchase went through, and a
// string is the message saying why it did not.
std::optional<std::string> NetBackend::buy(const std::string& item_id) {
  auto answer = social::store::claim_item(*store_, item_id);
  if (answer) return std::nullopt;
  return answer.error().message;
}

// Has no effect when no instant-play service is current.
void NetBackend::release_waiting_game(const std::string& profile_id) {
  if (auto service = dori_system::game::InstantPlay::current()) service->release_for(profile_id);
}

void NetBackend::skin_changed(const std::string& uuid, const std::string& png) {
  if (heads_) social::skin_heads::put_skin(*heads_, uuid, png);
}

}  // namespace dori_net::core
