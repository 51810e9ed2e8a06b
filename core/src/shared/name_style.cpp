/*
 * Converts name styles between a text of seven fields parted by bars and a NameStyle, and holds a
 * list of ready-made styles. parse splits the text, refuses it on a malformed field, and passes
 * the result through normalised, which pulls numbers into range. to_text writes the same fields in
 * the same order without normalising first. Effects travel as words, looked up in one table that
 * serves both directions.
 */
#include "dori/core/shared/name_style.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "dori/utf8.hpp"

namespace dori_core::shared::name_style {

namespace {

// A name's position is the numeric value of its Effect, since effect_name and effect_named cast
// between the two. An entry moved or added here needs the same change in the enum.
constexpr std::array<std::string_view, 21> kEffectNames = {
    "solid",  "gradient", "wave",    "rainbow", "pulse",     "shimmer", "neon",
    "sparkle", "fire",    "aurora",  "glitch",  "chroma",    "stripes", "scanner",
    "heartbeat", "strobe", "lava",   "electric", "reveal",   "matrix",  "duo"};

constexpr std::size_t kMaxUnits = 96;
constexpr std::size_t kMaxColors = 6;

// Lead bytes alone are counted: one unit, or two from 0xF0 up, where UTF-16 needs a surrogate
// pair. An accented letter of two bytes counts 1, a four-byte emoji 2.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Empty pieces are kept, so "a||b" split at the bar gives three, and an empty text gives one empty
// piece.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto found = text.find(at);
    out.push_back(text.substr(0, found));
    if (found == std::string_view::npos) return out;
    text.remove_prefix(found + 1);
  }
}

// An optional sign, then digits, within the 32-bit range.
std::optional<std::int32_t> parse_int(std::string_view text) {
  // from_chars takes a minus but not a plus, so the plus is dropped here. Without the second test
  // "+-5" would then pass as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || text == "-") return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> parse_color(std::string_view piece) {
  if (piece.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : piece) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

bool has(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Underline, reverse, spacing and font keep the values a new NameStyle starts with. The result
// isn't passed through normalised, so the numbers given must already be in its ranges.
Preset preset(const char* name, Effect effect, std::int32_t speed, std::int32_t icon, std::string_view letters,
              std::vector<std::uint32_t> colors) {
  NameStyle s;
  s.effect = effect;
  s.speed = speed;
  s.icon = icon;
  s.bold = has(letters, 'b');
  s.italic = has(letters, 'i');
  s.glow = has(letters, 'g');
  s.colors = std::move(colors);
  s.in_chat = s.in_tab_list = s.above_head = true;
  return {name, std::move(s)};
}

}  // namespace

std::string_view effect_name(Effect effect) { return kEffectNames[static_cast<std::size_t>(effect)]; }

std::optional<Effect> effect_named(std::string_view name) {
  for (std::size_t i = 0; i < kEffectNames.size(); ++i) {
    if (kEffectNames[i] == name) return static_cast<Effect>(i);
  }
  return std::nullopt;
}

std::optional<NameStyle> parse(std::string_view text) {
  if (utf16_units(text) > kMaxUnits) return std::nullopt;
  const std::vector<std::string_view> fields = split(text, '|');
  // A full text reads "1|wave|10|bg|ff2d3c,ff7a7e|1|ctn": after the fixed "1" come effect, speed,
  // letters, colours, icon and places.
  if (fields.size() != 7 || fields[0] != "1") return std::nullopt;
  NameStyle style;
  const auto effect = effect_named(fields[1]);
  if (!effect) return std::nullopt;
  style.effect = *effect;
  const auto speed = parse_int(fields[2]);
  if (!speed) return std::nullopt;
  style.speed = *speed;

  // Trailing commas are forgiven: "ff0000,," gives one colour. One piece is kept even when empty,
  // and parse_color then refuses it, so a text without colours fails here and doesn't reach the
  // white fallback in normalised.
  std::vector<std::string_view> pieces = split(fields[4], ',');
  while (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
  if (pieces.size() > kMaxColors) return std::nullopt;
  for (std::string_view piece : pieces) {
    const auto color = parse_color(piece);
    if (!color) return std::nullopt;
    style.colors.push_back(*color);
  }

  const auto icon = parse_int(fields[5]);
  if (!icon) return std::nullopt;
  style.icon = *icon;

  // Digits, capitals and flags may stand in any order, and the last digit or capital wins. Other
  // characters are skipped. "bC7" gives bold, font 2 and spacing 7; J to Z give 9 to 25, which
  // normalised resets to font 0.
  for (char c : fields[3]) {
    if (c >= '1' && c <= '9') style.spacing = c - '0';
    if (c >= 'A' && c <= 'Z') style.font = c - 'A';
  }
  const std::string_view letters = fields[3];
  style.bold = has(letters, 'b');
  style.italic = has(letters, 'i');
  style.underline = has(letters, 'u');
  style.glow = has(letters, 'g');
  style.reverse = has(letters, 'r');
  const std::string_view where = fields[6];
  style.in_chat = has(where, 'c');
  style.in_tab_list = has(where, 't');
  style.above_head = has(where, 'n');
  return normalised(std::move(style));
}

// Expects a normalised style. With no colours the colour field is empty, which parse refuses, and
// a spacing of 12 would be read back digit by digit as 2.
std::string to_text(const NameStyle& style) {
  std::string letters;
  if (style.bold) letters += 'b';
  if (style.italic) letters += 'i';
  if (style.underline) letters += 'u';
  if (style.glow) letters += 'g';
  if (style.reverse) letters += 'r';
  if (style.spacing != 5) letters += std::to_string(style.spacing);
  if (style.font > 0) dori::utf8::append(letters, static_cast<char32_t>('A' + style.font));

  std::string colors;
  for (std::uint32_t color : style.colors) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06x", color & 0xFFFFFFu);
    if (!colors.empty()) colors += ',';
    colors += hex;
  }

  std::string where;
  if (style.in_chat) where += 'c';
  if (style.in_tab_list) where += 't';
  if (style.above_head) where += 'n';

  return "1|" + std::string(effect_name(style.effect)) + "|" + std::to_string(style.speed) + "|" + letters + "|" +
         colors + "|" + std::to_string(style.icon) + "|" + where;
}

NameStyle normalised(NameStyle style) {
  style.speed = std::clamp(style.speed, 1, 40);
  style.spacing = std::clamp(style.spacing, 1, 9);
  // Font and icon go back to 0 when out of range, while speed and spacing move to the nearest
  // limit: speed 99 becomes 40, but icon 21 becomes 0.
  if (style.font < 0 || style.font > 8) style.font = 0;
  if (style.colors.empty()) style.colors.push_back(0xFFFFFF);
  if (style.colors.size() > kMaxColors) style.colors.resize(kMaxColors);
  if (style.icon < 0 || style.icon > 20) style.icon = 0;
  return style;
}

const std::vector<Preset>& presets() {
  using E = Effect;
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference. The first entry doubles as default_style, so a new one at the top changes the
  // default.
  static const std::vector<Preset> list = {
      preset("Dori", E::Wave, 10, 1, "bg", {0xff2d3c, 0xff7a7e, 0xffd1d3}),
      preset("Inferno", E::Fire, 14, 15, "bg", {0xff2a00, 0xff8a00, 0xffe14d}),
      preset("Aurora", E::Aurora, 6, 10, "g", {0x3ddc97, 0x2dd4bf, 0x5aa9ff, 0xb46cff}),
      preset("Rainbow", E::Rainbow, 10, 0, "b", {0xffffff}),
      preset("Neon Pink", E::Neon, 10, 14, "bg", {0xff4fd8, 0xff9deb}),
      preset("Gold Rush", E::Shimmer, 12, 3, "b", {0xf7c04a, 0xffe08a, 0xc88a14}),
      preset("Ocean", E::Wave, 7, 0, "", {0x0b6cff, 0x2dd4bf, 0x9bf6ff}),
      preset("Glitch", E::Glitch, 16, 19, "b", {0x00ffd0, 0xff2d7a, 0xffffff}),
      preset("Sakura", E::Sparkle, 8, 8, "i", {0xffb7c5, 0xff7aa2, 0xffffff}),
      preset("Toxic", E::Pulse, 9, 19, "bg", {0x7cff00, 0x00ff7f}),
      preset("Frost", E::Shimmer, 8, 11, "", {0x9be7ff, 0xe6faff, 0x5aa9ff}),
      preset("Blood Moon", E::Pulse, 6, 10, "bg", {0x8b0000, 0xff2d3c}),
      preset("Vaporwave", E::Wave, 9, 12, "i", {0xff71ce, 0x01cdfe, 0xb967ff, 0xfffb96}),
      preset("Galaxy", E::Sparkle, 10, 2, "g", {0x6a00ff, 0xb46cff, 0x00b4ff}),
      preset("Sunset", E::Gradient, 10, 13, "b", {0xff5e62, 0xff9966, 0xffd86f}),
      preset("Chroma", E::Chroma, 18, 4, "b", {0xffffff}),
      preset("Mint", E::Solid, 10, 18, "", {0x3ddc97}),
      preset("Royal", E::Gradient, 10, 3, "bi", {0x7b2ff7, 0xf107a3}),
      preset("Candy", E::Stripes, 10, 8, "b", {0xff4fa3, 0xffffff}),
      preset("Cyber Scan", E::Scanner, 12, 19, "bg", {0x0a3d62, 0x00e5ff}),
      preset("Lovesick", E::Heartbeat, 10, 5, "bg", {0xb0003a, 0xff4d6d}),
      preset("Rave", E::Strobe, 12, 4, "b", {0xff00e6, 0x00ffe1, 0xfff200}),
      preset("Magma", E::Lava, 6, 15, "bg", {0x5a0a00, 0xe23b00, 0xffb100}),
      preset("Storm", E::Electric, 12, 4, "bg", {0x3b4cff, 0x9fb4ff}),
      preset("Spotlight", E::Reveal, 10, 2, "b", {0x55555f, 0xffffff}),
      preset("Matrix", E::Matrix, 12, 0, "g", {0x00ff41, 0x008f11}),
      preset("Ice & Fire", E::Duo, 8, 0, "b", {0x5aa9ff, 0xff5a3c}),
  };
  return list;
}

NameStyle default_style() { return presets().front().style; }

}  // namespace dori_core::shared::name_style
