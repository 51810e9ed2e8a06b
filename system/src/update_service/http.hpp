#pragma once
// GET requests of the updater: only secure addresses (https, or loopback
// http), redirects followed here so that every hop is checked first.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_system::update_service::detail {

inline constexpr int kMaxRedirects = 10;

// Sends the GET, following up to 10 redirects to secure addresses; the body
// of the final response goes to `sink`, the bodies of redirects nowhere. An
// address that is not secure fails before anything is sent to it.
dori::Result<dori_net::http::Response> secure_get(dori_net::http::Request request, std::uint32_t seconds,
                                                  const dori_net::http::BodySink& sink);

// GET of a text body of at most `limit` bytes, with the status returned as is.
struct TextResponse {
  std::uint16_t status = 0;
  dori_net::http::Headers headers;
  std::string body;
};
dori::Result<TextResponse> secure_get_text(dori_net::http::Request request, std::uint32_t seconds, std::size_t limit);

// The address a Location header points to, seen from `current`.
std::string resolve_location(const std::string& current, const std::string& location);

}  // namespace dori_system::update_service::detail
