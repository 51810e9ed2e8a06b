#include "dori/core/gson.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "dori/core/files/files.hpp"

namespace dori_core::gson {
namespace {

std::string shortest_scientific(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return std::string(buf, res.ptr);
}

std::string shortest_scientific(float v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return std::string(buf, res.ptr);
}

void append_hex4(std::string& out, unsigned v) {
  static const char* digits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xF];
}

void write_scalar(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case Json::value_t::number_float: out += double_text(v.get<double>()); break;
    case Json::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
    default: out += "null"; break;
  }
}

void write_compact(std::string& out, const Json& v) {
  if (v.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ',';
      first = false;
      write_string(out, it.key());
      out += ':';
      write_compact(out, it.value());
    }
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += ',';
      first = false;
      write_compact(out, e);
    }
    out += ']';
  } else {
    write_scalar(out, v);
  }
}

void write_pretty(std::string& out, const Json& v, int indent) {
  auto newline = [&](int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  if (v.is_object()) {
    if (v.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ',';
      first = false;
      newline(indent + 1);
      write_string(out, it.key());
      out += ": ";
      write_pretty(out, it.value(), indent + 1);
    }
    newline(indent);
    out += '}';
  } else if (v.is_array()) {
    if (v.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += ',';
      first = false;
      newline(indent + 1);
      write_pretty(out, e, indent + 1);
    }
    newline(indent);
    out += ']';
  } else {
    write_scalar(out, v);
  }
}

}  // namespace

void write_string(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          append_hex4(out, c);
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line in JavaScript.
          append_hex4(out, static_cast<unsigned char>(s[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string format_double(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  auto e = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, e);
  std::string digits;
  for (char c : mantissa)
    if (c >= '0' && c <= '9') digits += c;
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view rest = text.substr(e + 1);
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    long long parsed = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), parsed);
    if (r.ec == std::errc() && r.ptr == rest.data() + rest.size()) exponent = parsed;
  }
  std::string sign = negative ? "-" : "";
  if (digits.find_first_not_of('0') == std::string::npos) return sign + "0.0";
  if (exponent >= 0 && exponent <= 6) {
    auto p = static_cast<std::size_t>(exponent + 1);
    if (p < digits.size()) return sign + digits.substr(0, p) + "." + digits.substr(p);
    return sign + digits + std::string(p - digits.size(), '0') + ".0";
  }
  if (exponent >= -3 && exponent <= -1)
    return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  std::string rest = digits.size() > 1 ? digits.substr(1) : "0";
  return sign + digits.substr(0, 1) + "." + rest + "E" + std::to_string(exponent);
}

std::string double_text(double value) {
  if (!std::isfinite(value)) return "null";
  return format_double(shortest_scientific(value));
}

std::string float_text(float value) {
  if (!std::isfinite(value)) return "null";
  return format_double(shortest_scientific(value));
}

double float_value(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  std::string text = shortest_scientific(value);
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

std::string to_json_string(const Json& value) {
  std::string out;
  write_compact(out, value);
  return out;
}

std::string escape_pass(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': out += "\\u0026"; break;
      case '\'': out += "\\u0027"; break;
      case '<': out += "\\u003c"; break;
      case '=': out += "\\u003d"; break;
      case '>': out += "\\u003e"; break;
      default:
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string to_file_text(const Json& value) {
  std::string out;
  write_pretty(out, value, 0);
  return escape_pass(out);
}

dori::Status write_json_file(const std::filesystem::path& path, const Json& value, unsigned mode) {
  return files::write_via_sibling_temp(path, to_file_text(value), mode);
}

bool parse_strict(std::string_view text, Json& out) {
  // The parser would skip a byte-order mark; the strict form refuses it.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return false;
  auto parsed = parse_json(text);
  if (!parsed) return false;
  out = std::move(*parsed);
  return true;
}

}  // namespace dori_core::gson
