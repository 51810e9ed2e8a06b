#pragma once
// A handle on the service context that a closure or background task can own,
// and the system side's one implementation of the service table: the base
// address, tester builds and their files, reports and the end-of-game notice.

#include <memory>

#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/news.hpp"
#include "dori/net/social/tester.hpp"
#include "dori/system/service.hpp"

namespace dori_net::auth {

// New references to the context's shared parts, released with the last
// handle. Any thread may call it; it never changes after it is built.
class SharedHandle final : public dori_system::Service {
 public:
  explicit SharedHandle(core::ServiceContext context);

  const core::ServiceContext& context() const { return context_; }

  // The service's base address; none while it is off or refused.
  std::optional<std::string> server_url() const override;
  // The elements of the service's "builds" list, in order.
  dori::Result<std::vector<dori_core::Json>> tester_builds() const override;
  // GET /v1/tester/file?version={}&name={} (20 minutes) streamed into
  // "{name}.part" beside `destination`, then renamed over it. A failure
  // carries the service's text; an HTTP status makes it an HttpStatus error.
  dori::Status tester_file(const std::string& version, const std::string& name, std::int64_t expected_size,
                           const std::filesystem::path& destination,
                           const std::function<void(double)>& progress) const override;
  // POST /v1/reports; the new report's id.
  dori::Result<std::string> reports(const dori_core::Json& body) const override;
  // Tells the service that the player's game has ended, on a thread of its
  // own; returns at once. Nothing is sent while signed out of the service or
  // with the service turned off; the answer and any failure are dropped.
  void game_ended() override;

 private:
  core::ServiceContext context_;
  std::shared_ptr<const social::tester::Client> tester_;
  social::news_api::Client news_;
};

std::shared_ptr<SharedHandle> make_shared_handle(const core::ServiceContext& context);

}  // namespace dori_net::auth
