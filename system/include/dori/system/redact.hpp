#pragma once
// Sign-in secrets out of texts that leave the machine (reports, shared logs).

#include <string>
#include <string_view>

namespace dori_system {

// The text with every secret replaced by "<redacted>": the value after
// "--accessToken" (blanks, "=", or a comma as in a logged list), Java
// properties whose name ends in "token" (-Ddori.aiToken=, -Ddori.adminToken=),
// "Authorization: Bearer" (or "=Bearer") and "XBL3.0 x=" headers, JSON string
// members whose name ends in "token" in any case (and "device_code"), any
// name ending in "token" followed by ":" or "=" where a word starts (quoted
// in single quotes too), the query or form parameters code, device_code and
// code_verifier, and JSON Web Tokens. The option, header or member name
// stays. A text without a secret comes back unchanged.
std::string redact(std::string_view text);

// `redact`, then the home folder ($HOME) shown as "~".
std::string redact_for_report(std::string_view text);

}  // namespace dori_system
