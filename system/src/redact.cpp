#include "dori/system/redact.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
#include <memory>

namespace dori_system {

namespace {

// Group 1 and 2 keep the option before the secret; group 3 the JSON member
// name and its opening quote.
constexpr char kPattern[] =
    R"re((--accessToken[ \t\n\x0B\x0C\r]+)[^ \t\n\x0B\x0C\r]+)re"
    R"re(|(--accessToken=|-Ddori\.aiToken=|(?i:authorization"?[ \t]*:[ \t]*"?bearer[ \t]+))[^\s"']+)re"
    R"re(|("(?i:[a-z_]*(?:access|refresh|session)_?token)"\s*:\s*")(?:[^"\\]|\\.)*")re"
    R"re(|eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})re";

using Pattern = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;

const pcre2_code* secrets() {
  static const Pattern pattern = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    return Pattern(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset,
                                 nullptr),
                   &pcre2_code_free);
  }();
  return pattern.get();
}

}  // namespace

std::string redact(std::string_view text) {
  const pcre2_code* pattern = secrets();
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pattern ? pcre2_match_data_create_from_pattern(pattern, nullptr) : nullptr, &pcre2_match_data_free);
  if (!match) return std::string(text);
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::string out;
  std::size_t at = 0;
  while (pcre2_match(pattern, subject, text.size(), at, 0, match.get(), nullptr) > 0) {
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(match.get());
    out.append(text.substr(at, span[0] - at));
    const auto kept = [&](int group) {
      return span[2 * group] == PCRE2_UNSET ? std::string_view()
                                            : text.substr(span[2 * group], span[2 * group + 1] - span[2 * group]);
    };
    out.append(kept(1)).append(kept(2)).append(kept(3)).append("<redacted>");
    if (span[6] != PCRE2_UNSET) out += '"';
    at = span[1];  // no alternative matches the empty text
  }
  if (at < text.size()) out.append(text.substr(at));
  return out;
}

std::string redact_for_report(std::string_view text) {
  std::string out = redact(text);
  const char* home = std::getenv("HOME");
  if (home == nullptr) return out;
  std::string_view prefix = home;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
  if (prefix.size() <= 1) return out;
  std::string shown;
  std::size_t at = 0;
  for (std::size_t found; (found = out.find(prefix, at)) != std::string::npos;) {
    const std::size_t end = found + prefix.size();
    const bool whole = end == out.size() || out[end] == '/' || out[end] == '\\' || out[end] == '"' ||
                       out[end] == ' ' || out[end] == '\n' || out[end] == ')';
    shown.append(out, at, found - at);
    shown += whole ? std::string_view("~") : prefix;
    at = end;
  }
  shown.append(out, at);
  return shown;
}

}  // namespace dori_system
