#include "dori/system/properties.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "dori/clock.hpp"
#include "dori/utf8.hpp"

namespace dori_system::properties {
namespace {

// The code points of UTF-8 text; invalid sequences become U+FFFD.
std::u32string decode(std::string_view text) {
  const std::string valid = dori::utf8::lossy(text);
  std::u32string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const auto b = static_cast<unsigned char>(valid[i]);
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3Fu);
    out += cp;
    i += len;
  }
  return out;
}

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  for (char32_t cp : decode(text)) dori::utf8::append_utf16(out, cp);
  return out;
}

int hex_digit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Four characters as a hexadecimal number (a leading "+" is accepted).
std::optional<char16_t> parse_hex4(std::u32string_view four) {
  if (!four.empty() && four.front() == '+') four.remove_prefix(1);
  if (four.empty()) return std::nullopt;
  unsigned value = 0;
  for (char32_t c : four) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return static_cast<char16_t>(value);
}

std::string unescape_points(std::u32string_view in) {
  std::u16string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c != '\\' || i + 1 == in.size()) {
      dori::utf8::append_utf16(out, c);
      continue;
    }
    const char32_t e = in[++i];
    switch (e) {
      case 't': out += u'\t'; break;
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 'f': out += u'\f'; break;
      case 'u':
        if (in.size() - (i + 1) < 4) {
          out += u'u';
        } else {
          out += parse_hex4(in.substr(i + 1, 4)).value_or(u'?');
          i += 4;
        }
        break;
      default: dori::utf8::append_utf16(out, e); break;
    }
  }
  return dori::utf8::from_utf16(out);
}

bool is_blank(char32_t c) { return c == ' ' || c == '\t' || c == '\f'; }

// Splits text into natural lines; "\n", "\r" and "\r\n" each end one.
class LineReader {
 public:
  explicit LineReader(std::u32string_view text) : text_(text) {}
  bool at_end() const { return pos_ >= text_.size(); }
  // The next natural line with its leading white space skipped.
  std::u32string_view next() {
    std::size_t start = pos_;
    while (start < text_.size() && is_blank(text_[start])) ++start;
    std::size_t end = start;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
    pos_ = end;
    if (pos_ < text_.size()) {
      if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
    }
    return text_.substr(start, end - start);
  }

 private:
  std::u32string_view text_;
  std::size_t pos_ = 0;
};

bool ends_with_odd_backslashes(const std::u32string& s) {
  std::size_t n = 0;
  for (auto it = s.rbegin(); it != s.rend() && *it == '\\'; ++it) ++n;
  return n % 2 == 1;
}

std::string format_date_line() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = static_cast<std::time_t>(dori::clock::now_millis() / 1000);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) local = std::tm{};
  char zone[64] = "";
  std::strftime(zone, sizeof zone, "%Z", &local);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d %s %d", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, zone,
                local.tm_year + 1900);
  return buf;
}

struct Store {
  std::mutex mutex;
  std::unordered_map<std::string, std::string> values;
};

Store& store() {
  static Store s;
  return s;
}

}  // namespace

std::optional<std::string> Properties::get(std::string_view key) const {
  auto it = index_.find(std::string(key));
  if (it == index_.end()) return std::nullopt;
  return entries_[it->second].second;
}

void Properties::set(std::string key, std::string value) {
  if (auto it = index_.find(key); it != index_.end()) {
    entries_[it->second].second = std::move(value);
    return;
  }
  index_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(value));
}

std::string Properties::write(std::string_view comment) const {
  std::vector<std::pair<std::u16string, const std::pair<std::string, std::string>*>> sorted;
  sorted.reserve(entries_.size());
  for (const auto& entry : entries_) sorted.emplace_back(to_utf16(entry.first), &entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::string out = "#";
  out += comment;
  out += "\n#" + format_date_line() + "\n";
  for (const auto& [unused, entry] : sorted) {
    out += escape(entry->first, true);
    out += '=';
    out += escape(entry->second, false);
    out += '\n';
  }
  return out;
}

Properties parse(std::string_view text) {
  const std::u32string points = decode(text);
  LineReader reader(points);
  Properties props;
  while (!reader.at_end()) {
    std::u32string_view first = reader.next();
    if (first.empty() || first.front() == '#' || first.front() == '!') continue;
    std::u32string line(first);
    while (ends_with_odd_backslashes(line)) {
      line.pop_back();
      if (reader.at_end()) break;
      line += reader.next();
    }

    std::size_t key_end = 0;
    bool escaped = false;
    while (key_end < line.size()) {
      const char32_t c = line[key_end];
      if (!escaped && (c == '=' || c == ':' || is_blank(c))) break;
      escaped = c == '\\' && !escaped;
      ++key_end;
    }
    std::size_t value_start = key_end;
    while (value_start < line.size() && is_blank(line[value_start])) ++value_start;
    if (value_start < line.size() && (line[value_start] == '=' || line[value_start] == ':')) ++value_start;
    while (value_start < line.size() && is_blank(line[value_start])) ++value_start;

    const std::u32string_view view(line);
    props.set(unescape_points(view.substr(0, key_end)), unescape_points(view.substr(value_start)));
  }
  return props;
}

std::string escape(std::string_view text, bool is_key) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case ' ':
        if (is_key || i == 0) out += '\\';
        out += ' ';
        break;
      case '!':
      case '#':
      case ':':
      case '=':
      case '\\':
        out += '\\';
        out += c;
        break;
      default: out += c; break;
    }
  }
  return out;
}

std::string unescape(std::string_view text) { return unescape_points(decode(text)); }

void set(std::string key, std::string value) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.values.insert_or_assign(std::move(key), std::move(value));
}

std::string env_name(std::string_view key) {
  std::string out;
  bool after_lower_or_digit = false;
  for (char c : key) {
    if (c == '-' || c == '.') {
      out += '_';
      after_lower_or_digit = false;
    } else if (c >= 'A' && c <= 'Z') {
      if (after_lower_or_digit) out += '_';
      out += c;
      after_lower_or_digit = false;
    } else if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
      after_lower_or_digit = true;
    } else if (c >= '0' && c <= '9') {
      out += c;
      after_lower_or_digit = true;
    } else {
      out += c;
      after_lower_or_digit = false;
    }
  }
  return out;
}

std::optional<std::string> get(std::string_view key) {
  {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (auto it = s.values.find(std::string(key)); it != s.values.end()) return it->second;
  }
  const std::string name = env_name(key);
  if (name.find('\0') != std::string::npos) return std::nullopt;
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || !dori::utf8::valid(value)) return std::nullopt;
  return std::string(value);
}

void set_launcher_property(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    if (!arg.starts_with("-D")) continue;
    const std::string_view rest = std::string_view(arg).substr(2);
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) {
      set(std::string(rest), "");
    } else {
      set(std::string(rest.substr(0, eq)), std::string(rest.substr(eq + 1)));
    }
  }
}

}  // namespace dori_system::properties
