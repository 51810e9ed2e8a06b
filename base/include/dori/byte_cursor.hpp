#pragma once
// A cursor over bytes that never reads past their end: a read that does not
// fit gives nothing and moves nothing. The readers of each byte order build
// their numbers on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dori {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - at_; }

  // The next n bytes, or nothing when fewer are left.
  std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
    if (left() < n) return std::nullopt;
    const auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
  }

 protected:
  std::size_t position() const { return at_; }
  void rewind(std::size_t to) { at_ = to; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace dori
