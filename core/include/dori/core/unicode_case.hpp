#pragma once
// Full Unicode case mapping of UTF-8 text in the root locale (no Turkish
// dotless i): one character may become several ("ß" upper-cased is "SS").
// Malformed UTF-8 comes back with U+FFFD in place of the bad bytes.

#include <string>
#include <string_view>

namespace dori_core::unicode_case {

std::string lower(std::string_view text);
std::string upper(std::string_view text);

}  // namespace dori_core::unicode_case
