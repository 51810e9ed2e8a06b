#pragma once
// How every reader takes a news document (the feed, a post, a block) apart:
// key by key with defaults, never failing on a missing or mistyped key.
// The value stays the parsed JSON, so keys nobody reads travel along.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_launcher::screens::news::news_ui {

// The key's text when the document is an object holding a JSON string
// there; none for a missing key, another type or a document that is no
// object.
std::optional<std::string> text_key(const dori_core::Json& doc, const char* key);
// The same text only when it is not blank (empty or Unicode white space
// only); the text itself is kept untrimmed.
std::optional<std::string> shown_key(const dori_core::Json& doc, const char* key);
// True only for JSON true.
bool flag_key(const dori_core::Json& doc, const char* key);
// A JSON integer as a signed 64-bit number; 0 for one above that range, a
// floating-point number and any other type.
std::int64_t integer_key(const dori_core::Json& doc, const char* key);
// The key's array; null when it holds none (read as an empty array).
const dori_core::Json* array_key(const dori_core::Json& doc, const char* key);
// The string elements of the key's array in order, the others skipped.
std::vector<std::string> text_items(const dori_core::Json& doc, const char* key);

// The text when it is "#" and six hexadecimal digits (either case): a
// colour that may go into a style declaration as it is.
std::optional<std::string> accent_color(const std::optional<std::string>& text);

// "publishedAt" when "published" is true, else 0 (which reads "Draft").
std::int64_t published_at(const dori_core::Json& post);

}  // namespace dori_launcher::screens::news::news_ui
