#include "dori/net/auth/shared_handle.hpp"

#include <chrono>
#include <utility>

#include "dori/core/network/network.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/session.hpp"
#include "dori/thread.hpp"

namespace dori_net::auth {
namespace {

constexpr std::chrono::seconds kConnectLimit{10};
constexpr std::chrono::seconds kNoticeLimit{15};

}  // namespace

SharedHandle::SharedHandle(core::ServiceContext context)
    : context_(std::move(context)),
      agent_(http::agent_with_timeouts(kConnectLimit, http::RedirectPolicy::Never)) {}

void SharedHandle::game_ended() {
  if (!context_.core) return;
  auto token = context_.core->token->get();
  if (!token) return;
  auto base = dori_core::network::server_url(context_.core->env.data_dir);
  if (!base) return;
  auto request = http::Request::post(*base + "/v1/session/end-game",
                                     http::json_body(dori_core::Json{{"sessionToken", *token}}), "application/json");
  request.time_limit = kNoticeLimit;
  static_cast<void>(dori::thread::spawn_detached(
      "", [agent = agent_, request = std::move(request)]() mutable {
        static_cast<void>(http::request(agent, std::move(request)));
      }));
}

std::shared_ptr<SharedHandle> make_shared_handle(const core::ServiceContext& context) {
  return std::make_shared<SharedHandle>(context);
}

}  // namespace dori_net::auth
