#pragma once
// The JSON text the launcher writes: numbers in Java's Double.toString form,
// the two-space pretty "file form" with its escaping pass, and compact text.

#include <filesystem>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::gson {

// Builds Java's number text from an exponent-form text such as "1.2345e3".
std::string format_double(std::string_view exponent_text);
// The Java text of a double (Double.toString); "null" when not finite.
std::string double_text(double value);
// The Java text of a 32-bit float (Float.toString); "null" when not finite.
std::string float_text(float value);
// A double that the writers print with the float's own shortest digits, so a
// 32-bit field stored in a Json value is written as Float.toString would.
double float_value(float value);

// Appends the quoted JSON string: the quote, the backslash and the control
// characters escaped (\b \t \n \f \r, others as \u00xx), U+2028 and U+2029
// as \u2028 and \u2029, every other character as its own bytes.
void write_string(std::string& out, std::string_view text);

// Compact JSON: no blanks or line breaks; U+2028 and U+2029 escaped.
std::string to_json_string(const Json& value);
// The file form: pretty with a two-space indent, then & ' < = > U+2028 U+2029
// replaced by their six-character escapes.
std::string to_file_text(const Json& value);
// Only the escaping pass of the file form.
std::string escape_pass(std::string_view text);

// Writes `value` in the file form through a sibling temporary file
// ("{stem}.tmp{pid}") renamed over `path`; parent folders are created.
// `mode` is the new file's permission bits.
dori::Status write_json_file(const std::filesystem::path& path, const Json& value, unsigned mode = 0666);

// Strict parse: one JSON value, white space around it, nothing else; a key
// given twice keeps its first place and its last value. Invalid UTF-8 and
// nesting deeper than kMaxJsonNesting fail; `out` is left alone then.
bool parse_strict(std::string_view text, Json& out);

}  // namespace dori_core::gson
