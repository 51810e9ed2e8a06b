#pragma once
// Sign-in secrets out of texts that leave the machine (reports, shared logs).

#include <string>
#include <string_view>

namespace dori_system {

// The text with every secret replaced by "<redacted>": the value after
// "--accessToken" (blanks or "="), "-Ddori.aiToken=" and
// "Authorization: Bearer", JSON members holding access, refresh or session
// tokens, and JSON Web Tokens. The option or member name stays. A text
// without a secret comes back unchanged.
std::string redact(std::string_view text);

// `redact`, then the home folder ($HOME) shown as "~".
std::string redact_for_report(std::string_view text);

}  // namespace dori_system
