#pragma once
// A handle on the service context that a closure or background task can own.

#include <memory>

#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/system/service.hpp"

namespace dori_net::auth {

// New references to the context's five shared parts, released with the last
// handle; also the system layer's view of the service.
class SharedHandle final : public dori_system::Service {
 public:
  explicit SharedHandle(core::ServiceContext context);

  const core::ServiceContext& context() const { return context_; }
  // Tells the service that the player's game has ended, on a thread of its
  // own; returns at once. Nothing is sent while signed out of the service or
  // with the service turned off; the answer and any failure are dropped.
  void game_ended() override;

 private:
  core::ServiceContext context_;
  dori_net::http::Agent agent_;  // for the handle's own notices
};

std::shared_ptr<SharedHandle> make_shared_handle(const core::ServiceContext& context);

}  // namespace dori_net::auth
