/*
 * Orders version texts in two separate ways and tests a version against a predicate.
 * compare_versions cuts at every '.', '+' and '-' and compares the pieces as numbers.
 * compare_mod_versions compares the leading numbers first and looks at the pre-release text only
 * when they tie. version_matches splits its predicate at spaces and passes each term to
 * term_holds, which builds on compare_mod_versions. No state is kept between calls, and malformed
 * text yields a fallback value instead of an error.
 */
#include "dori/core/mods/version_compare.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "dori/core/unicode_case.hpp"
#include "dori/core/unicode_space.hpp"

namespace dori_core::mods {
namespace {

// Anything but plain digits counts as 0, and so does a number too large for the type: "12" gives
// 12, "4a" gives 0.
std::int64_t piece_value(std::string_view piece) {
  if (piece.empty()) return 0;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    // Tested before the multiplication, because signed overflow is undefined behaviour.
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
    // Zeros after the end pad the shorter text, which makes "1.2" equal to "1.2.0" in
    // compare_versions.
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

// The trimmed text cut before its first '+' or '-'.
std::string_view release_part(std::string_view text) {
  text = unicode_space::trim(text);
  return text.substr(0, text.find_first_of("+-"));
}

// Whichever sign comes first decides: "1.0-rc+5" is a pre-release, "1.0+build-3" is not, since its
// dash belongs to the build text.
bool has_prerelease(std::string_view text) {
  text = unicode_space::trim(text);
  const std::size_t at = text.find_first_of("+-");
  return at != std::string_view::npos && text[at] == '-';
}

// The pieces between the dots; empty pieces count.
std::vector<std::string_view> dot_pieces(std::string_view text) {
  // Never returns an empty list: "" gives one empty piece, and "1..2" gives three.
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t dot = text.find('.');
    pieces.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return pieces;
    text.remove_prefix(dot + 1);
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Twelve digits at most keep decimal far from overflowing 64 bits.
bool is_short_number(std::string_view text) {
  return !text.empty() && text.size() <= 12 && std::all_of(text.begin(), text.end(), is_digit);
}

// Callers must pass digits only, and no more than twelve; nothing is checked here.
std::uint64_t decimal(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// Numbers are compared by value only when both sides are numbers, so 9 comes before 10. Otherwise
// lower-cased text decides, and "rc10" comes before "rc9".
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  if (is_short_number(a) && is_short_number(b)) return decimal(a) <=> decimal(b);
  const std::string x = unicode_case::lower(a);
  const std::string y = unicode_case::lower(b);
  // Byte order: compare as unsigned bytes, a proper prefix being smaller.
  const int c = std::string_view(x).compare(y);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::strong_ordering compare_prereleases(std::string_view a, std::string_view b) {
  const auto x = dot_pieces(a);
  const auto y = dot_pieces(b);
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (const auto order = compare_identifiers(x[i], y[i]); order != 0) return order;
  }
  // With all shared pieces equal, the longer one is greater: "beta" comes before "beta.1".
  return x.size() <=> y.size();
}

bool is_wildcard_piece(std::string_view piece) { return piece == "*" || piece == "x" || piece == "X"; }

// Pieces are compared as text up to the first wildcard, and the rest of the term is ignored.
// "1.20.x" accepts "1.20.4" and also "1.20", because the wildcard is tested before the version's
// length.
bool wildcard_holds(std::string_view term, std::string_view version) {
  const auto have = dot_pieces(release_part(version));
  const auto want = dot_pieces(term);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (is_wildcard_piece(want[i])) return true;
    if (i >= have.size() || have[i] != want[i]) return false;
  }
  return true;
}

// The term must not be empty: substr(1) would throw.
bool term_holds(std::string_view term, std::string_view version) {
  // The two-character operators come first; otherwise ">=1.2" would reach the '>' case with "=1.2"
  // as its version.
  if (term.starts_with(">=")) return compare_mod_versions(version, term.substr(2)) >= 0;
  if (term.starts_with("<=")) return compare_mod_versions(version, term.substr(2)) <= 0;
  const std::string_view rest = term.substr(1);
  switch (term.front()) {
    case '<':
      return compare_mod_versions(version, rest) < 0;
    case '=':
      return compare_mod_versions(version, rest) == 0;
    case '>':
      return compare_mod_versions(version, rest) > 0;
    // At least the given version, with the same first number: "^1.2.3" accepts 1.9.0 and refuses
    // 2.0.0.
    case '^': {
      if (compare_mod_versions(version, rest) < 0) return false;
      const auto have = numeric_parts(version);
      const auto want = numeric_parts(rest);
      return !have.empty() && !want.empty() && have[0] == want[0];
    }
    // The second number must match too if the term gives one: "~1.2.3" accepts 1.2.9 and refuses
    // 1.3.0, while "~1" accepts 1.9.
    case '~': {
      if (compare_mod_versions(version, rest) < 0) return false;
      const auto have = numeric_parts(version);
      const auto want = numeric_parts(rest);
      return have.size() >= 2 && !want.empty() && have[0] == want[0] && (want.size() == 1 || have[1] == want[1]);
    }
    default:
      break;
  }
  if (term.find_first_of("*xX") != std::string_view::npos) return wildcard_holds(term, version);
  // A bare term is looser than '=': "1.2.0" accepts "1.2.0-beta" because the release parts are the
  // same text, but "=1.2.0" refuses it.
  return compare_mod_versions(version, term) == 0 || release_part(version) == release_part(term);
}

}  // namespace

// Each piece gives its leading digits, twelve at most, and the first piece without one ends the
// list: "1.2b.3" gives 1, 2, 3, but "1.a.3" gives only 1.
std::vector<std::uint64_t> numeric_parts(std::string_view text) {
  std::vector<std::uint64_t> parts;
  for (std::string_view piece : dot_pieces(release_part(text))) {
    std::size_t digits = 0;
    while (digits < piece.size() && digits < 12 && is_digit(piece[digits])) ++digits;
    if (digits == 0) break;  // an empty piece or one without a leading digit
    parts.push_back(decimal(piece.substr(0, digits)));
  }
  return parts;
}

std::string_view prerelease_part(std::string_view text) {
  text = unicode_space::trim(text);
  // The build text goes first, so that a dash inside it isn't taken for the start of a
  // pre-release: "1.0-rc.1+b-2" gives "rc.1".
  text = text.substr(0, text.find('+'));
  const std::size_t dash = text.find('-');
  return dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
}

// Missing numbers count as 0 and build text is ignored, so "1.2", "1.2.0" and "1.2+b" are all
// equal.
std::strong_ordering compare_mod_versions(std::string_view a, std::string_view b) {
  const auto x = numeric_parts(a);
  const auto y = numeric_parts(b);
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    const std::uint64_t p = i < x.size() ? x[i] : 0;
    const std::uint64_t q = i < y.size() ? y[i] : 0;
    if (p != q) return p <=> q;
  }
  const bool pa = has_prerelease(a);
  const bool pb = has_prerelease(b);
  // With equal numbers, a pre-release comes before its release: "1.0-rc" is less than "1.0".
  if (pa != pb) return pa ? std::strong_ordering::less : std::strong_ordering::greater;
  if (!pa) return std::strong_ordering::equal;
  return compare_prereleases(prerelease_part(a), prerelease_part(b));
}

bool version_matches(std::string_view predicate, std::string_view version) {
  if (version == "*") return true;
  predicate = unicode_space::trim(predicate);
  if (predicate.empty() || predicate == "*") return true;
  // All terms must hold: ">=1.2 <2" accepts 1.5 and refuses 2.0.
  for (std::string_view term : unicode_space::split(predicate)) {
    if (!term_holds(term, version)) return false;
  }
  return true;
}

// The three separators count alike and words count as 0, so "1.0-beta" equals "1.0" here, unlike
// in compare_mod_versions.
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
