/*
 * Turns loosely written JSON metadata into values and text, and answers naming questions about a
 * parsed mod. Text goes through a strict parse first and is repaired only when that fails; single
 * values then become strings through one conversion that spells floating-point numbers itself. The
 * ModInfo methods work on the finished structure, walking nested mods recursively. Nothing here
 * keeps state between calls.
 */
#include "dori/core/modinfo/modinfo.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/unicode_space.hpp"

namespace dori_core::modinfo {
namespace {

// Depth first: a mod's own id, its provided ids, then its nested mods. The first sighting of an id
// fixes its place and later duplicates are dropped.
void collect_ids(const ModInfo& mod, std::vector<std::string>& out) {
  auto add = [&](const std::string& id) {
    for (const auto& seen : out)
      if (seen == id) return;
    out.push_back(id);
  };
  if (mod.id) add(*mod.id);
  for (const auto& p : mod.provides) add(p);
  for (const auto& n : mod.nested) collect_ids(n, out);
}

void append_control_escape(std::string& out, unsigned char c) {
  static const char* hex = "0123456789abcdef";
  out += "\\u00";
  out += hex[c >> 4];
  out += hex[c & 0xF];
}

// Drops comments and trailing commas outside strings and escapes raw control
// characters inside them; nothing else of the grammar is touched.
std::string repair(std::string_view in) {
  std::string out;
  out.reserve(in.size() + 16);
  bool in_string = false;
  std::size_t i = 0;
  while (i < in.size()) {
    char c = in[i];
    if (in_string) {
      if (c == '"') {
        in_string = false;
        out += c;
        ++i;
      } else if (c == '\\') {
        out += c;
        // The escaped character is copied along with its backslash, so \" doesn't end the string.
        // A backslash at the very end steps past the input, which ends the loop.
        if (i + 1 < in.size()) out += in[i + 1];
        i += 2;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        append_control_escape(out, static_cast<unsigned char>(c));
        ++i;
      } else {
        out += c;
        ++i;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
      out += c;
      ++i;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
      auto eol = in.find('\n', i + 2);
      // The line feed goes with the comment; an unclosed comment swallows the rest of the text.
      i = eol == std::string_view::npos ? in.size() : eol + 1;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      auto close = in.find("*/", i + 2);
      i = close == std::string_view::npos ? in.size() : close + 2;
    } else if (c == ']' || c == '}') {
      std::size_t end = out.size() - unicode_space::trailing_space_bytes(out);
      if (end > 0 && out[end - 1] == ',') out.resize(end - 1);
      out += c;
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The JSON text of a floating-point number: plain decimals for exponents
// -5..15 (at least one digit after the point), else d.ddde+X.
std::string float_text(double v) {
  // Expects a finite number; value_to_text filters out the rest beforehand.
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string sign = sci.front() == '-' ? "-" : "";
  auto e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c >= '0' && c <= '9') digits += c;
  int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  if (exponent >= 0 && exponent <= 15) {
    auto int_len = static_cast<std::size_t>(exponent) + 1;
    // 100 has digits "1" and exponent 2, so two zeros are padded to give "100.0"; 1234.5 is split
    // after four digits below.
    if (digits.size() <= int_len) return sign + digits + std::string(int_len - digits.size(), '0') + ".0";
    return sign + digits.substr(0, int_len) + "." + digits.substr(int_len);
  }
  // 0.00012 has digits "12" and exponent -4, giving three zeros after the point.
  if (exponent < 0 && exponent >= -5) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  std::string mantissa = digits.size() > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
  return sign + mantissa + "e" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

}  // namespace

// A blank name counts as missing, but an id is returned even if blank.
std::string ModInfo::display_name() const {
  if (name && !unicode_space::is_blank(*name)) return *name;
  if (id) return *id;
  return files::file_name_string(path);
}

std::vector<std::string> ModInfo::all_ids() const {
  std::vector<std::string> out;
  collect_ids(*this, out);
  return out;
}

std::optional<Json> parse_json_lenient(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Trying the untouched text first keeps repair away from input that is already valid.
  Json v;
  // The strict reader refuses nesting deeper than kMaxJsonNesting (128).
  if (!gson::parse_strict(text, v) && !gson::parse_strict(repair(text), v)) return std::nullopt;
  return v;
}

// Null, arrays, objects and non-finite numbers give nothing.
std::optional<std::string> value_to_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
      double d = value.get<double>();
      if (!std::isfinite(d)) return std::nullopt;
      return float_text(d);
    }
    default: return std::nullopt;
  }
}

}  // namespace dori_core::modinfo
