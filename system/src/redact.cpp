#include "dori/system/redact.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
#include <memory>

namespace dori_system {

namespace {

// One pattern per kind of secret, tried together. What a match holds before
// \K (an option, a header or a member name) stays; the rest becomes
// "<redacted>". Every kind starts at a fixed character, and options and
// tokens only where a word starts, so the search stays linear in the text's
// length.
constexpr const char* kSecrets[] = {
    // The game's token option: as text, as a logged list ("--accessToken, X"),
    // in a JSON array, or with "=".
    R"re(--accessToken(?:=|"?[ \t]*,[ \t]*"?|[ \t\n\x0B\x0C\r]+)\K[^\s"',\]]+)re",
    // Java properties whose name ends in token (-Ddori.aiToken, -Ddori.adminToken).
    R"re((?<![\w.-])-D[\w.-]*(?i:token)=\K[^\s"',\]]+)re",
    // Authorization headers: a bearer token, or Xbox Live's "XBL3.0 x={user hash};{token}".
    R"re((?i:authorization"?[ \t]*:[ \t]*"?bearer[ \t]+)\K[^\s"']+)re",
    R"re(XBL3\.0[ \t]+x=\K[^\s"']+)re",
    // JSON string members whose name ends in token, in any case, and device codes.
    R"re("(?:[^"\\]*(?i:token)|device_code)"\s*:\s*"\K(?:[^"\\]|\\.)++(?="))re",
    // Query and form parameters: sign-in codes and names ending in token (the
    // text is searched with a line feed in front, so a form text's first
    // parameter counts).
    R"re([?&\n](?i:code|device_code|code_verifier|\w*token)=\K[^&\s"'#,;]+)re",
    // JSON Web Tokens, whole.
    R"re((?<![\w-])eyJ[\w-]{8,}\.[\w-]{8,}\.[\w-]{8,})re",
};

std::string joined_pattern() {
  std::string out;
  for (const char* pattern : kSecrets) out += std::string(out.empty() ? "" : "|") + "(?:" + pattern + ")";
  return out;
}

using Pattern = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;

const pcre2_code* secrets() {
  static const Pattern pattern = [] {
    const std::string text = joined_pattern();
    int error = 0;
    PCRE2_SIZE offset = 0;
    return Pattern(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, &error, &offset, nullptr),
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
  const std::string searched = "\n" + std::string(text);
  const auto subject = reinterpret_cast<PCRE2_SPTR>(searched.data());
  std::string out;
  // Copied up to `at`, never the line feed in front. A secret's start lies
  // after its kept part (\K), so never on the line feed; every secret is at
  // least one character long, so the search moves on.
  std::size_t at = 1;
  for (std::size_t from = 0; pcre2_match(pattern, subject, searched.size(), from, 0, match.get(), nullptr) > 0;
       from = at) {
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(match.get());
    out.append(searched, at, span[0] - at).append("<redacted>");
    at = span[1];
  }
  out.append(searched, at);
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
