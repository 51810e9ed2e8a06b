#pragma once
// The cap on a response body that is taken in.

#include <cstddef>
#include <cstdint>

#include "dori/net/http.hpp"

namespace dori_net::http::detail {

class BodyCap {
 public:
  explicit BodyCap(std::uint64_t limit) : limit_(limit) {}

  // Counts one block of the body; false once the body, or the length its
  // head declares, passes the limit (and for every block after that).
  bool admit(const Response& head, std::size_t block);
  bool exceeded() const { return exceeded_; }
  // "response body is larger than {}"
  HttpError error() const;

 private:
  std::uint64_t limit_;
  std::uint64_t taken_ = 0;
  bool head_checked_ = false;
  bool exceeded_ = false;
};

}  // namespace dori_net::http::detail
