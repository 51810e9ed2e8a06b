/*
 * Compares versions piece by piece as numbers, splitting at dots, pluses and hyphens; the first
 * difference decides. A piece with any other non-digit counts as 0, so "1.0-beta" equals "1.0".
 */
#include "dori/core/version_compare.hpp"

#include <cstdint>
#include <limits>

namespace dori_core::mods {
namespace {

std::int64_t piece_value(std::string_view piece) {
  if (piece.empty()) return 0;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    // Tested before multiplying, so the sum cannot overflow; a number too large counts as 0.
    if (value > (kMax - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// Walks the pieces of one text; after the last piece `done` is set.
class Pieces {
 public:
  explicit Pieces(std::string_view text) : rest_(text) {}
  std::int64_t next() {
    // A text that has run out yields zeros, so "1.2" equals "1.2.0" and is less than "1.2.1".
    if (done_) return 0;
    const std::size_t end = rest_.find_first_of(".+-");
    const std::string_view piece = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    return piece_value(piece);
  }
  bool done() const { return done_; }

 private:
  std::string_view rest_;
  bool done_ = false;
};

}  // namespace

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
  Pieces left(a);
  Pieces right(b);
  while (!left.done() || !right.done()) {
    const std::int64_t x = left.next();
    const std::int64_t y = right.next();
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

}  // namespace dori_core::mods
