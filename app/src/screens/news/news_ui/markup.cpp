// The inline-markup scanner. Each position asks where its run would close;
// the answers come from forward-only searches, one per marker, so the whole
// text is looked at a few times at most, however many markers never close.

#include <cstdint>
#include <functional>

#include "dori/launcher/screens/news/news_ui/rich_text.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::news::news_ui {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// The bytes of the character at `i`: its lead byte and the continuation
// bytes that follow it, so that every ASCII byte starts a character.
std::size_t char_length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t wanted = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  std::size_t n = 1;
  while (n < wanted && i + n < text.size() && dori::utf8::continues(text[i + n])) ++n;
  return n;
}

// The first position at or after a start where the test holds; the text's
// end for none. The starts asked for never go back, so each position is
// tested once over all the questions.
class Ahead {
 public:
  Ahead(std::size_t end, std::function<bool(std::size_t)> holds) : end_(end), holds_(std::move(holds)) {}
  std::size_t from(std::size_t start) {
    if (asked_ && found_ >= start) return found_;
    std::size_t at = start;
    while (at < end_ && !holds_(at)) ++at;
    asked_ = true;
    found_ = at;
    return at;
  }

 private:
  std::size_t end_;
  std::function<bool(std::size_t)> holds_;
  bool asked_ = false;
  std::size_t found_ = 0;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text)
      : text_(text),
        line_end_(text.size(), [this](std::size_t q) { return text_[q] == '\n'; }),
        bold_(text.size(), [this](std::size_t q) { return text_.substr(q).starts_with("**"); }),
        italic_(text.size(), [this](std::size_t q) { return text_[q] == '*'; }),
        code_(text.size(), [this](std::size_t q) { return text_[q] == '`'; }),
        url_stop_(text.size(), [this](std::size_t q) { return text_[q] == ')' || dori::unicode_space::space_at(text_, q); }),
        link_(text.size(), [this](std::size_t q) { return link_closes_at(q); }) {}

  std::vector<Run> scan() {
    std::vector<Run> out;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text_.size()) {
      const std::optional<Found> found = run_at(i);
      if (!found) {
        i += char_length(text_, i);
        continue;
      }
      if (out.size() + (start < i ? 2 : 1) >= kMostRuns) {
        // The text stops here: merged into one plain run, the rest would
        // cost its layout more than its runs did.
        out.push_back(Run{RunKind::Plain, "\u2026", {}});
        return out;
      }
      if (start < i) out.push_back(Run{RunKind::Plain, std::string(text_.substr(start, i - start)), {}});
      out.push_back(found->run);
      start = i = found->next;
    }
    if (start < text_.size()) out.push_back(Run{RunKind::Plain, std::string(text_.substr(start)), {}});
    return out;
  }

 private:
  struct Found {
    Run run;
    std::size_t next = 0;
  };

  // The run that starts at `i`, if any.
  std::optional<Found> run_at(std::size_t i) {
    const char c = text_[i];
    if (c != '*' && c != '`' && c != '[') return std::nullopt;
    // Every marker byte is on the line of `i`: its line ends where the line
    // of the content does.
    const std::size_t line_end = line_end_.from(i);
    if (text_.substr(i).starts_with("**")) {
      if (const auto j = close(bold_, i + 2, line_end)) return between(RunKind::Bold, i + 2, *j, *j + 2);
    }
    if (c == '`') {
      if (const auto j = close(code_, i + 1, line_end)) return between(RunKind::Code, i + 1, *j, *j + 1);
    } else if (c == '*') {
      if (const auto j = close(italic_, i + 1, line_end)) return between(RunKind::Italic, i + 1, *j, *j + 1);
    } else if (const auto j = close(link_, i + 1, line_end)) {
      const std::size_t url = *j + 2;
      const std::size_t end = url_stop_.from(url);
      Found found{Run{RunKind::Link, std::string(text_.substr(i + 1, *j - i - 1)),
                      std::string(text_.substr(url, end - url))},
                  end + 1};
      return found;
    }
    return std::nullopt;
  }

  // Where the search finds its marker for content starting at `p`, on the
  // line that ends at `line_end`: after the content's first character.
  std::optional<std::size_t> close(Ahead& marker, std::size_t p, std::size_t line_end) {
    if (p >= text_.size() || text_[p] == '\n') return std::nullopt;
    const std::size_t at = marker.from(p + char_length(text_, p));
    return at < line_end ? std::optional(at) : std::nullopt;
  }

  Found between(RunKind kind, std::size_t from, std::size_t to, std::size_t next) const {
    return Found{Run{kind, std::string(text_.substr(from, to - from)), {}}, next};
  }

  // A "](" at `q` followed by an http or https address with something
  // after its scheme, ended by ")" before any white space.
  bool link_closes_at(std::size_t q) {
    if (!text_.substr(q).starts_with("](")) return false;
    const std::string_view rest = text_.substr(q + 2);
    const std::size_t prefix = rest.starts_with(kHttp) ? kHttp.size() : rest.starts_with(kHttps) ? kHttps.size() : 0;
    if (prefix == 0) return false;
    const std::size_t end = url_stop_.from(q + 2);
    return end - (q + 2) > prefix && end < text_.size() && text_[end] == ')';
  }

  std::string_view text_;
  Ahead line_end_;
  Ahead bold_;
  Ahead italic_;
  Ahead code_;
  Ahead url_stop_;
  Ahead link_;
};

}  // namespace

std::optional<std::size_t> find_marker(std::string_view text, std::size_t p, std::string_view marker) {
  if (p >= text.size() || text[p] == '\n') return std::nullopt;
  for (std::size_t q = p + char_length(text, p); q < text.size(); q += char_length(text, q)) {
    if (text.substr(q).starts_with(marker)) return q;
    if (text[q] == '\n') return std::nullopt;
  }
  return std::nullopt;
}

std::vector<Run> runs(std::string_view text) { return Scanner(text).scan(); }

bool opens(const std::optional<std::string>& url) {
  return url && url->size() > 8 && (url->starts_with(kHttp) || url->starts_with(kHttps));
}

}  // namespace dori_launcher::screens::news::news_ui
