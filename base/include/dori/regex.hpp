#pragma once
// Regular expressions (PCRE2): a pattern compiled once and searched from any
// thread, and the spans of one match.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dori::regex {

struct Options {
  bool multiline = false;   // ^ and $ at every line
  bool line_feed = false;   // lines end at a line feed only
  bool utf = false;         // the pattern and subjects are UTF-8 (invalid bytes never match)
  bool ucp = false;         // \d, \w and \s take their Unicode meaning (with utf)
  bool jit = false;         // compiled to machine code: for patterns searched very often
};

// One match: where each group lies in the searched text.
class Match {
 public:
  Match(std::string_view subject, std::vector<std::pair<std::size_t, std::size_t>> spans)
      : subject_(subject), spans_(std::move(spans)) {}

  std::size_t begin() const { return spans_[0].first; }
  std::size_t end() const { return spans_[0].second; }
  // How many groups the pattern has, the whole match (group 0) included.
  std::size_t groups() const { return spans_.size(); }
  bool matched(std::size_t group) const { return group < spans_.size() && spans_[group].first != kUnset; }
  // The group's text; empty when it took no part in the match.
  std::string_view group(std::size_t group) const {
    return matched(group) ? subject_.substr(spans_[group].first, spans_[group].second - spans_[group].first)
                          : std::string_view();
  }

  static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

 private:
  std::string_view subject_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;
};

class Pattern {
 public:
  // A pattern that does not compile is kept invalid and finds nothing.
  explicit Pattern(std::string_view text, Options options = {});
  ~Pattern();
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;

  bool valid() const { return code_ != nullptr; }
  // The first match that starts at or after `from`; none past the end.
  std::optional<Match> find(std::string_view subject, std::size_t from = 0) const;
  // The subject with every match replaced by the text of `group` (0 is the
  // whole match), or removed when `group` is none. After an empty match the
  // search moves on by one character.
  std::string replace_all(std::string_view subject, std::optional<std::size_t> group = std::nullopt) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
};

}  // namespace dori::regex
