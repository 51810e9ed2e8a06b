/*
 * Adapts the service client's shared session, store and skin objects to the core's backend
 * interface, whose callers then need none of those types.
 */
#pragma once
// The service client's side of the core's backend table.

#include <memory>

#include "dori/core/network/backend.hpp"
#include "dori/net/core/context.hpp"

namespace dori_net::core {

class NetBackend final : public dori_core::network::Backend {
 public:
  // `core` may be null: no session token then.
  NetBackend(std::shared_ptr<const SharedCore> core, std::shared_ptr<social::store::StoreState> store,
             std::shared_ptr<social::skin_heads::Heads> heads);

  std::optional<std::string> session_token() const override;
  bool is_owned(const std::string& item_id) const override;
  std::vector<std::string> owned_ids() const override;
  // An empty result is distinct from a balance of 0.
  std::optional<std::uint32_t> coin_balance() const override;
  bool wallet_known() const override;
  bool is_owner() const override;
  std::optional<std::string> buy(const std::string& item_id) override;
  void release_waiting_game(const std::string& profile_id) override;
  void skin_changed(const std::string& uuid, const std::string& png) override;

 private:
  // May be null, so check before use; const here still lets the token it points to change.
  std::shared_ptr<const SharedCore> core_;
  std::shared_ptr<social::store::StoreState> store_;
  // Only forward-declared by the context header, so code that dereferences it needs the full type.
  std::shared_ptr<social::skin_heads::Heads> heads_;
};

}  // namespace dori_net::core
