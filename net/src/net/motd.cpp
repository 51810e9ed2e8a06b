/*
 * Flattens a server's description, a JSON text component or a plain string, into a list of runs
 * that each have one style. parse hands the value to walk, which descends through arrays and
 * "extra" children while passing styles down by inheritance. Every piece of text ends up in
 * append_legacy, which splits it further at the old "§" formatting codes. Runs are appended to one
 * shared list, so the order of the walk is the order of display.
 */
#include "dori/net/net/motd.hpp"

#include <array>
#include <optional>

#include "dori/net/json.hpp"

namespace dori_net::net::motd {
namespace {

struct NamedColor {
  char code;
  std::string_view name;
  std::uint32_t argb;
};

constexpr std::array<NamedColor, 16> kColors = {{
    {'0', "black", 0xFF000000},       {'1', "dark_blue", 0xFF0000AA},  {'2', "dark_green", 0xFF00AA00},
    {'3', "dark_aqua", 0xFF00AAAA},   {'4', "dark_red", 0xFFAA0000},   {'5', "dark_purple", 0xFFAA00AA},
    {'6', "gold", 0xFFFFAA00},        {'7', "gray", 0xFFAAAAAA},       {'8', "dark_gray", 0xFF555555},
    {'9', "blue", 0xFF5555FF},        {'a', "green", 0xFF55FF55},      {'b', "aqua", 0xFF55FFFF},
    {'c', "red", 0xFFFF5555},         {'d', "light_purple", 0xFFFF55FF}, {'e', "yellow", 0xFFFFFF55},
    {'f', "white", 0xFFFFFFFF},
}};

// Two bytes long, so scanning and skipping must use its size rather than step by one.
constexpr std::string_view kSection = "\xC2\xA7";  // U+00A7 in UTF-8

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::optional<std::uint32_t> code_color(char code) {
  for (const auto& entry : kColors) {
    if (entry.code == code) return entry.argb;
  }
  return std::nullopt;
}

// Does not check the length; apply_color passes exactly six digits, which keeps the result within
// 24 bits.
std::optional<std::uint32_t> hex_rgb(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    const char l = ascii_lower(c);
    int d = 0;
    if (l >= '0' && l <= '9') d = l - '0';
    else if (l >= 'a' && l <= 'f') d = l - 'a' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return value;
}

// A colour that is not recognised leaves the inherited one in place. Names must match exactly, in
// lower case, while hex digits may be in either case: "#FF8000" gives 0xFFFF8000, with full
// opacity added.
void apply_color(const Json& value, Style& style) {
  const auto text = json::as_string(value);
  if (!text) return;
  if (text->size() == 7 && (*text)[0] == '#') {
    if (const auto rgb = hex_rgb(std::string_view(*text).substr(1))) style.color = 0xFF000000u | *rgb;
    return;
  }
  for (const auto& entry : kColors) {
    if (entry.name == *text) {
      style.color = entry.argb;
      return;
    }
  }
}

// A number switches the flag off whatever its value, and any string but "true" does too. Null,
// arrays and objects leave it as inherited.
void apply_flag(const Json& value, bool& flag) {
  if (value.is_boolean()) flag = value.get<bool>();
  else if (value.is_string()) flag = equals_ignore_case(value.get_ref<const std::string&>(), "true");
  else if (value.is_number()) flag = false;
}

void walk(const Json& value, const Style& inherited, std::vector<Run>& out) {
  if (value.is_null()) return;
  if (value.is_array()) {
    // Each item starts from the same inherited style, so one sibling's formatting does not leak
    // into the next.
    for (const auto& item : value) walk(item, inherited, out);
    return;
  }
  if (!value.is_object()) {
    if (const auto text = json::as_string(value)) append_legacy(*text, inherited, out);
    return;
  }
  // A copy, so changes made here reach this object's text and its children but not the parent.
  Style style = inherited;
  if (const auto it = value.find("color"); it != value.end()) apply_color(*it, style);
  const std::pair<const char*, bool Style::*> flags[] = {
      {"bold", &Style::bold},
      {"italic", &Style::italic},
      {"underlined", &Style::underlined},
      {"strikethrough", &Style::strikethrough},
  };
  for (const auto& [key, member] : flags) {
    if (const auto it = value.find(key); it != value.end()) apply_flag(*it, style.*member);
  }
  // The object's own text goes before its children, since that is how they read on screen.
  if (const auto it = value.find("text"); it != value.end()) {
    if (const auto text = json::as_string(*it)) append_legacy(*text, style, out);
  }
  if (const auto it = value.find("extra"); it != value.end()) walk(*it, style, out);
}

}  // namespace

// Collects characters in pending and emits them as a run whenever a code is about to change the
// style. The start style is what the text inherited from its component.
void append_legacy(std::string_view text, const Style& start, std::vector<Run>& out) {
  Style current = start;
  std::string pending;
  // Must run before current changes, because the run takes the style in force at that moment.
  // Empty text makes no run, so adjacent codes leave nothing behind. The clear is needed since a
  // moved-from string has unspecified content.
  const auto flush = [&] {
    if (!pending.empty()) out.push_back(Run{std::move(pending), current});
    pending.clear();
  };

  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, kSection.size()) != kSection) {
      pending += text[i++];
      continue;
    }
    const std::size_t next = i + kSection.size();
    // A section sign at the very end has no code after it and is kept as text.
    if (next >= text.size()) {
      pending += kSection;
      break;
    }
    const char code = ascii_lower(text[next]);
    bool consumed = true;
    if (const auto color = code_color(code)) {
      flush();
      // A colour code drops all earlier formatting, inherited flags included: "§l§cHi" is red but
      // not bold, whereas "§c§lHi" is both.
      current = Style{};
      current.color = *color;
    } else if (code == 'l' || code == 'm' || code == 'n' || code == 'o') {
      flush();
      if (code == 'l') current.bold = true;
      if (code == 'm') current.strikethrough = true;
      if (code == 'n') current.underlined = true;
      if (code == 'o') current.italic = true;
    } else if (code == 'r') {
      flush();
      // Reset goes back to the inherited style, not to a blank one.
      current = start;
    } else {
      consumed = false;
    }
    if (consumed) {
      i = next + 1;
    } else {
      // An unknown code keeps its section sign, and reading resumes at the character after it. In
      // "§§cHi" the first sign stays as text and the second still begins the code for red.
      pending += kSection;
      i = next;
    }
  }
  flush();
}

// A null pointer and a JSON null both give an empty list.
std::vector<Run> parse(const Json* value) {
  std::vector<Run> out;
  if (value != nullptr) walk(*value, Style{}, out);
  return out;
}

}  // namespace dori_net::net::motd
