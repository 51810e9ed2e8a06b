#include "dori/system/redact.hpp"

#include <cstdlib>
#include <memory>
#include <optional>

#include "dori/regex.hpp"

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
    // Authorization headers and settings: a bearer token, or Xbox Live's
    // "XBL3.0 x={user hash};{token}".
    R"re((?i:authorization"?[ \t]*[:=][ \t]*"?bearer[ \t]+)\K[^\s"']+)re",
    R"re(XBL3\.0[ \t]+x=\K[^\s"']+)re",
    // JSON string members whose name ends in token or password, in any
    // case, and device codes.
    R"re("(?:[^"\\]*(?i:token|password)|device_code)"\s*:\s*"\K(?:[^"\\]|\\.)++(?="))re",
    // Names ending in token or password where a word starts, with ":" or "="
    // (logged settings, Python's quoted members, query parameters, headers
    // such as "X-Auth-Token:", the game's old "Session ID is
    // token:{token}:{uuid}").
    R"re((?<![\w.-])'?[\w-]*(?i:token|password)'?[ \t]*[:=][ \t]*["']?\K[^\s"',;&#)\]}]+)re",
    // The password of an address's user part ("https://user:secret@host").
    R"re(://[^\s/?#@:"']*+:\K[^\s/?#@"']++(?=@))re",
    // Query and form parameters: sign-in codes (the text is searched with a
    // line feed in front, so a form text's first parameter counts).
    R"re([?&\n](?i:code|device_code|code_verifier)=\K[^&\s"'#,;]+)re",
    // JSON Web Tokens, whole; the signature may be short or empty.
    R"re((?<![\w-])eyJ[\w-]{8,}\.[\w-]{8,}\.[\w-]*)re",
};

std::string joined_pattern() {
  std::string out;
  for (const char* pattern : kSecrets) out += std::string(out.empty() ? "" : "|") + "(?:" + pattern + ")";
  return out;
}

const dori::regex::Pattern& secrets() {
  static const dori::regex::Pattern pattern(joined_pattern());
  return pattern;
}

}  // namespace

std::string redact(std::string_view text) {
  const dori::regex::Pattern& pattern = secrets();
  if (!pattern.valid()) return std::string(text);
  const std::string searched = "\n" + std::string(text);
  std::string out;
  // Copied up to `at`, never the line feed in front. A secret's start lies
  // after its kept part (\K), so never on the line feed; every secret is at
  // least one character long, so the search moves on.
  std::size_t at = 1;
  for (std::size_t from = 0; const std::optional<dori::regex::Match> match = pattern.find(searched, from);
       from = at) {
    out.append(searched, at, match->begin() - at).append("<redacted>");
    at = match->end();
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
