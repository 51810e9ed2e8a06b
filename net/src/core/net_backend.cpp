#include "dori/net/core/net_backend.hpp"

#include "dori/net/social/session.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/game/instant_play.hpp"

namespace dori_net::core {

NetBackend::NetBackend(std::shared_ptr<const social::ServiceSession> session,
                       std::shared_ptr<social::store::StoreState> store,
                       std::shared_ptr<social::skin_heads::HeadCache> heads)
    : session_(std::move(session)), store_(std::move(store)), heads_(std::move(heads)) {}

std::optional<std::string> NetBackend::session_token() const {
  return session_ ? social::session_token(*session_) : std::nullopt;
}

bool NetBackend::is_owned(const std::string& item_id) const {
  std::lock_guard lock(store_->mutex);
  return store_->wallet.owned.count(item_id) > 0;
}

std::vector<std::string> NetBackend::owned_ids() const {
  std::lock_guard lock(store_->mutex);
  return {store_->wallet.owned.begin(), store_->wallet.owned.end()};
}

std::optional<std::uint32_t> NetBackend::coin_balance() const {
  std::lock_guard lock(store_->mutex);
  return store_->wallet.coins;
}

bool NetBackend::wallet_known() const {
  std::lock_guard lock(store_->mutex);
  return store_->wallet.loaded;
}

bool NetBackend::is_owner() const {
  std::lock_guard lock(store_->mutex);
  return store_->wallet.owner;
}

std::optional<std::string> NetBackend::buy(const std::string& item_id) {
  auto answer = social::store::claim_item(*store_, item_id);
  if (answer) return std::nullopt;
  return answer.error().text();
}

void NetBackend::release_waiting_game(const std::string& profile_id) {
  if (auto service = dori_system::game::InstantPlay::current()) service->release_for(profile_id);
}

void NetBackend::skin_changed(const std::string& uuid, const std::string& png) {
  if (heads_) social::skin_heads::store_skin(*heads_, uuid, png);
}

}  // namespace dori_net::core
