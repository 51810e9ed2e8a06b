#pragma once
// GET requests of the updater: only secure addresses (https, or loopback
// http), redirects followed here so that every hop is checked first.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_system::update_service::detail {

inline constexpr int kMaxRedirects = 10;

// Sends the GET, following up to 10 redirects to secure addresses; the body
// of the final response goes to `sink`, the bodies of redirects nowhere. An
// address that is not secure fails before anything is sent to it.
dori::Result<dori_net::http::Response> secure_get(dori_net::http::Request request, std::chrono::milliseconds limit,
                                                  const dori_net::http::BodySink& sink);

// GET of a text body of at most `limit` bytes, with the status returned as is.
struct TextResponse {
  std::uint16_t status = 0;
  dori_net::http::Headers headers;
  std::string body;
};
dori::Result<TextResponse> secure_get_text(dori_net::http::Request request, std::chrono::milliseconds time_limit,
                                           std::size_t limit);

// A secure GET whose body is read block by block as it arrives; a wait for
// the answer longer than the answer limit, or for the next block longer than
// the stall limit, fails with ErrorKind::HttpTimeout. The transfer runs on a
// thread of its own, which an abandoned stream stops at its next block.
class BodyStream {
 public:
  static dori::Result<BodyStream> open(dori_net::http::Request request, std::chrono::milliseconds answer_limit,
                                       std::chrono::milliseconds stall_limit);
  BodyStream(BodyStream&&) noexcept;
  BodyStream& operator=(BodyStream&&) noexcept;
  ~BodyStream();

  std::uint16_t status() const;
  std::optional<std::string> header(std::string_view name) const;
  // The next block into `out`; false at the end of the body.
  dori::Result<bool> next(std::string& out);

  struct State;

 private:
  explicit BodyStream(std::shared_ptr<State> state, std::chrono::milliseconds stall_limit);
  std::shared_ptr<State> state_;
  std::chrono::milliseconds stall_limit_;
};

// The address a Location header points to, seen from `current`.
std::string resolve_location(const std::string& current, const std::string& location);

}  // namespace dori_system::update_service::detail
