/*
 * Keeps a running count of body bytes against a limit and refuses for good once the declared or
 * the received length passes it.
 */
#include "body_cap.hpp"

#include <charconv>
#include <string>

namespace dori_net::http::detail {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// The declared body length; nothing when absent or not a plain number.
std::optional<std::uint64_t> declared_length(const Response& head) {
  auto value = head.header("Content-Length");
  if (!value) return std::nullopt;
  std::uint64_t length = 0;
  const char* end = value->data() + value->size();
  // The whole value must be digits: "12, 12" stops at the comma and counts as undeclared, as does
  // a number past 64 bits.
  auto [at, ec] = std::from_chars(value->data(), end, length);
  if (ec != std::errc() || at != end) return std::nullopt;
  return length;
}

}  // namespace

bool BodyCap::admit(const Response& head, std::size_t block) {
  if (!head_checked_) {
    head_checked_ = true;
    auto declared = declared_length(head);
    if (declared && *declared > limit_) exceeded_ = true;
  }
  // taken_ never passes limit_, so the subtraction can't wrap as a sum could. With limit 10 and 8
  // taken, 2 more pass and 3 don't.
  if (!exceeded_ && block > limit_ - taken_) exceeded_ = true;
  if (exceeded_) return false;
  taken_ += block;
  return true;
}

HttpError BodyCap::error() const {
  const std::string size =
      limit_ % kMiB == 0 ? std::to_string(limit_ / kMiB) + " MiB" : std::to_string(limit_) + " bytes";
  return HttpError{HttpErrorKind::Other, "response body is larger than " + size, std::nullopt};
}

}  // namespace dori_net::http::detail
