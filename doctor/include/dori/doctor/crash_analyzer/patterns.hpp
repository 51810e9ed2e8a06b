#pragma once
// Regular expressions written in Java's dialect, translated for PCRE2. Every
// search is bounded: at most 1,000,000 steps from any one start position, and
// one time budget of half a second for the whole search, all its start
// positions and, in `each` and the calls built on it, all its matches. A
// search that reaches a bound finds nothing more (`find` gives no match,
// `each` stops). Texts searched must be valid UTF-8: the doctor's entry
// points make them so.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori_doctor::crash_analyzer {

class Match {
 public:
  Match(std::vector<std::optional<std::string_view>> groups, std::size_t begin, std::size_t end)
      : groups_(std::move(groups)), begin_(begin), end_(end) {}

  // Group 0 is the whole match; a group that took no part is absent.
  std::optional<std::string_view> group(std::size_t n) const { return n < groups_.size() ? groups_[n] : std::nullopt; }
  // The group's text, empty when it took no part.
  std::string_view text(std::size_t n = 0) const { return group(n).value_or(std::string_view()); }
  std::size_t begin() const { return begin_; }
  std::size_t end() const { return end_; }

 private:
  std::vector<std::optional<std::string_view>> groups_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

class Pattern {
 public:
  // Built-in patterns: \b is the ASCII word boundary. Learned patterns come
  // from the service: compiled without JIT, \b Unicode-aware, searches also
  // bounded in depth and heap.
  enum class Kind { Builtin, Learned };

  // Compiles a pattern already in PCRE2's dialect.
  static dori::Result<Pattern> compile(std::string_view engine_text, Kind kind);

  // The first match starting at or after byte `from`.
  std::optional<Match> find(std::string_view text, std::size_t from = 0) const;
  bool found_in(std::string_view text) const { return find(text).has_value(); }
  // Calls `visit` with each non-overlapping match left to right until it
  // returns false.
  void each(std::string_view text, const std::function<bool(const Match&)>& visit) const;
  // Non-overlapping matches left to right, at most `most`.
  std::vector<Match> find_all(std::string_view text, std::size_t most = std::numeric_limits<std::size_t>::max()) const;
  std::optional<Match> find_last(std::string_view text) const;
  // Every match replaced by `replacement` (taken literally).
  std::string replace_all(std::string_view text, std::string_view replacement) const;

  struct Code;

 private:
  explicit Pattern(std::shared_ptr<const Code> code) : code_(std::move(code)) {}
  std::shared_ptr<const Code> code_;
};

// A text as the patterns need it: the input itself when it is valid UTF-8,
// else a copy with invalid sequences replaced by U+FFFD.
class Utf8Text {
 public:
  explicit Utf8Text(std::string_view raw);
  Utf8Text(const Utf8Text&) = delete;
  Utf8Text& operator=(const Utf8Text&) = delete;
  std::string_view view() const { return view_; }

 private:
  std::string repaired_;
  std::string_view view_;
};

// Java's dialect to PCRE2's: leading (?i)/(?m)/(?s) groups, ".", "$", the
// class escapes \d \s \w \D \S \W (ASCII meaning), \R and the characters a
// Java class takes literally.
std::string translate_pattern(std::string_view java_text);

// A built-in pattern, translated and compiled; ends the process with
// "pattern {}: {}" when it does not compile.
Pattern compile_pattern(std::string_view java_text);

}  // namespace dori_doctor::crash_analyzer

namespace dori_doctor::crash_analyzer {

// The launch flow's pattern for naming a server in a network error
// ("([a-z0-9-]+\.)+(com|net|org|io|gg)", compiled as written); nullptr when
// it did not compile.
const Pattern* network_host_pattern();

}  // namespace dori_doctor::crash_analyzer
