#pragma once
// Texts as Java sees them: lengths and cuts in UTF-16 units, Java white
// space, trim and strip, lines, the iteration order of a HashMap, the
// properties file format and the inversion of an upper version bound.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_doctor {

// True when the text is empty or Java white space only.
bool is_blank(std::string_view text);

}  // namespace dori_doctor

namespace dori_doctor::java {

// Character.isWhitespace of a code point.
bool is_whitespace(char32_t c);
// Java white space off both ends (String.strip).
std::string_view strip(std::string_view text);
// Code points up to U+0020 off both ends (String.trim).
std::string_view trim(std::string_view text);

// toLowerCase(Locale.ROOT): the full Unicode lower-casing.
std::string to_lower(std::string_view text);

// The length in UTF-16 code units.
std::size_t length(std::string_view text);
// The first `units` UTF-16 code units; a surrogate half left at the cut
// becomes U+FFFD.
std::string take_units(std::string_view text, std::size_t units);
// The line itself up to 220 units, else its first 220 units and "...".
std::string abbreviate(std::string_view line);

// Lines split at CR, LF and CR LF; a last piece without a line end counts
// when it is not empty.
std::vector<std::string_view> lines(std::string_view text);

// Integer.parseInt: an optional "+" or "-" and ASCII digits, within the
// signed 32-bit range; nothing otherwise.
std::optional<std::int32_t> parse_int(std::string_view text);

// The 32-bit String.hashCode of the text's UTF-16 units.
std::int32_t string_hash(std::string_view text);
// The members of a JSON object in the order a HashMap filled with them in
// the object's order iterates them. Anything but an object gives nothing.
std::vector<std::pair<const std::string*, const dori_core::Json*>> hash_map_order(const dori_core::Json& object);

// "<=X" gives ">X", "<X" gives ">=X"; anything else (spaces, "||", other
// forms) gives nothing.
std::optional<std::string> invert_upper_bound(std::string_view predicate);

// Properties.load: a key or value with its escapes undone; nothing when a
// \u escape is malformed.
std::optional<std::string> unescape_property(std::string_view text);
// Properties.load of a text whose bytes were read as ISO 8859-1 (each byte
// one character, written here as UTF-8); nothing on a malformed \u escape.
std::optional<std::map<std::string, std::string>> read_properties(std::string_view text);
// Each byte as the character of that code, in UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

}  // namespace dori_doctor::java
