#pragma once
// The tester program's requests: an authorized GET, a request with a body,
// one call that reads the reply as a JSON object, the list of tester
// builds, checked downloads, and tester events sent without waiting. Every
// call blocks but send_event_async: worker threads only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "dori/core/json.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/errors.hpp"

namespace dori_net::social::tester {

using dori_core::Json;

// The context the requests read (session token, data folder) and the agent
// they are sent on.
struct Client {
  std::shared_ptr<const core::SharedCore> context;
  dori_net::http::Agent agent;
};

// The largest reply a request takes unless it names its own, as the
// store's: the tester's own record, a new report's id, the build list, a
// status.
inline constexpr std::uint64_t kReplyLimit = std::uint64_t{1} << 20;
// The known issues, a tester's reports with their conversations, every
// tester's reports and the owner's summary of them.
inline constexpr std::uint64_t kListLimit = std::uint64_t{4} << 20;

// A GET of the path with the session token, whose reply may be
// `body_limit` bytes long; "Sign in to the Dori Network first" (401) while
// signed out.
StoreResult<dori_net::http::Request> authorized_get(const core::SharedCore& context, std::string_view path,
                                                    std::chrono::seconds limit, std::uint64_t body_limit = kReplyLimit);
// The same as a POST carrying `body`, with the content type when given.
StoreResult<dori_net::http::Request> with_body(const core::SharedCore& context, std::string_view path,
                                               std::chrono::seconds limit, std::string body,
                                               const std::optional<std::string>& content_type);
// Sends and reads the reply; a 2xx reply that is not an object is {}, a
// reply past the request's body limit fails as an unreachable service.
StoreResult<Json> call(const Client& client, dori_net::http::Request request);
// Posts the event to /v1/tester/event and drops the outcome.
void post_event(const Client& client, const Json& event);

// GET /v1/tester/builds: the "builds" array, or an empty one.
StoreResult<Json> builds(const Client& client);
// The response of a GET of `path` with its body still to be read, once the
// status is 200; "Download failed ({})" for any other status. The body may
// be `body_limit` bytes long.
StoreResult<dori_net::http::BodyReader> download(const Client& client, std::string_view path,
                                                 std::chrono::seconds limit,
                                                 std::uint64_t body_limit = dori_net::http::kDefaultBodyLimit);
// A file error as a tester failure: its text, status 0.
api::StoreError io_failure(const std::error_code& error);
// {"kind", "version"}.
Json event_body(const std::string& kind, const std::string& version);
// Posts the event on a thread of its own; returns at once.
void send_event_async(std::shared_ptr<const Client> client, Json event);

}  // namespace dori_net::social::tester
