/*
 * Looks up mod versions in the Modrinth catalogue, either by file hash or by project and game
 * version. Both lookups build a URL, send it through get, and then parse the reply in two steps:
 * text to JSON, JSON to ProjectVersion. They differ in how they fail: the hash lookup returns an
 * empty result for any error, while the list lookup passes the error on.
 */
#include "dori/net/catalogue/lookup.hpp"

#include <chrono>

#include "dori/core/modrinth/request.hpp"

namespace dori_net::modrinth {

namespace catalogue = dori_core::modrinth;
using catalogue::ProjectVersion;

namespace {

constexpr std::chrono::seconds kConnectLimit{10};
constexpr std::chrono::seconds kRequestLimit{20};

}  // namespace

Client::Client() : agent_(http::agent_with_timeouts(kConnectLimit, http::RedirectPolicy::Normal)) {}

dori::Result<std::string> get(const http::Agent& agent, const std::string& url) {
  // Builds a new request on each call because sending consumes it, which lets the 429 handling
  // call it again. The time limit therefore applies to each attempt, not to the waiting in
  // between.
  auto send = [&]() {
    http::Request req = http::Request::get(url);
    req.header("User-Agent", std::string(catalogue::kUserAgent));
    req.time_limit = kRequestLimit;
    return http::request(agent, std::move(req));
  };
  auto response = catalogue::send_waiting_out_429(send, catalogue::WaitValue::Signed);
  if (!response) return response.error().to_error();
  if (response->status >= 400) return catalogue::status_error(response->status, url);
  return http::read_body_string(*response);
}

// The caller cannot tell an unknown hash from a network failure or an unreadable reply.
std::optional<ProjectVersion> Client::version_by_hash(std::string_view sha1) const {
  auto body = get(agent_, catalogue::base_address() + "/version_file/" + catalogue::form_encode(sha1) +
                              "?algorithm=sha1");
  if (!body) return std::nullopt;
  auto value = catalogue::parse_reply(*body);
  if (!value) return std::nullopt;
  auto version = catalogue::version_from_value(*value);
  if (!version) return std::nullopt;
  return std::move(*version);
}

dori::Result<std::vector<ProjectVersion>> Client::versions_for(std::string_view project,
                                                               std::string_view game_version) const {
  const std::string url = catalogue::base_address() + "/project/" + catalogue::form_encode(project) +
                          "/version?game_versions=" +
                          catalogue::form_encode("[\"" + std::string(game_version) + "\"]") +
                          "&loaders=" + catalogue::form_encode("[\"fabric\"]");
  auto body = get(agent_, url);
  if (!body) return body.error();
  auto value = catalogue::parse_reply(*body);
  if (!value) return value.error();
  if (!value->is_array()) return dori::Error("not a list");
  std::vector<ProjectVersion> out;
  out.reserve(value->size());
  for (const auto& element : *value) {
    auto version = catalogue::version_from_value(element);
    // One unreadable entry fails the whole list, so a caller never receives a partial one.
    if (!version) return version.error();
    out.push_back(std::move(*version));
  }
  return out;
}

}  // namespace dori_net::modrinth
