/*
 * Turns a launcher theme into a short text code and back, and runs the copy and import actions
 * around it. theme_code joins ten fields with semicolons and puts them in Base64 behind a prefix;
 * read_theme_code undoes this, refuses a field it can't parse and clamps the numbers. On import,
 * the dialog's OK hands the pasted text to import_pasted_code, which also tests the contrast
 * before it adds and chooses the theme. Writer and reader share one field order and have to change
 * together.
 */
#include "dori/launcher/screens/themes/codes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include "dori/core/files/text.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/themes/editor.hpp"
#include "dori/launcher/screens/themes/page.hpp"
#include "dori/launcher/screens/themes/themes.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::dori_color_picker {

using dori_core::theme::LauncherTheme;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

// Stands outside the Base64, so a foreign text is refused before anything is decoded.
constexpr std::string_view kPrefix = "DORI1:";
// One name, five colours, the corner radius and three floats: 1 + 5 + 1 + 3.
constexpr std::size_t kFields = 10;

// Without a precision, to_chars writes the shortest text that reads back as the same float,
// whatever the locale: 0.1f gives "0.1".
std::string shortest(float value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return {buffer, end};
}

// Swaps one Base64 alphabet's two last letters for the other's.
std::string swapped(std::string text, char from62, char from63, char to62, char to63) {
  // One pass with an else, so a letter just swapped is never swapped back.
  for (char& c : text) {
    if (c == from62) c = to62;
    else if (c == from63) c = to63;
  }
  return text;
}

// Empty pieces are kept: "a;;b" gives "a", "" and "b". It stops at the eleventh piece, so a long
// tail of semicolons costs nothing. The views point into the text, which has to outlive them.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;; ) {
    const std::size_t cut = text.find(';', at);
    pieces.push_back(text.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
    if (cut == std::string_view::npos || pieces.size() > kFields) return pieces;
    at = cut + 1;
  }
}

// from_chars takes no leading plus, so one is removed first.
std::string_view without_plus(std::string_view piece) {
  return !piece.empty() && piece.front() == '+' ? piece.substr(1) : piece;
}

// The number has to fill the whole piece: "12x" stops at the x and gives nothing, as do an empty
// piece and a value too large for T.
template <class T>
std::optional<T> whole(std::string_view piece, int base) {
  T value{};
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value, base);
  if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> colour(std::string_view piece) {
  const std::string_view digits = without_plus(piece);
  if (!digits.empty() && digits.front() == '-') return std::nullopt;
  // Read as 64 bits, then cut to the low 32: "ffff0000" is 4294901760 and becomes -65536 as a
  // signed ARGB value. A ninth digit in front is dropped, not refused.
  const auto value = whole<std::uint64_t>(digits, 16);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

// A finite float only: NaN and the infinities would reach the style sheet
// and the animation timing.
std::optional<float> finite(std::string_view piece) {
  const std::string_view text = without_plus(piece);
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan" as valid floats, hence the separate finite test.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The numbers of a stranger's theme within what the editor itself makes.
void hold_to_editor(LauncherTheme& theme) {
  // A value out of range is moved to the nearest limit, not refused. The floats have to be finite
  // by now, as clamp would pass a NaN through.
  theme.corner_radius = std::clamp(theme.corner_radius, kSharpCorners, kRoundCorners);
  theme.animation_speed = std::clamp(theme.animation_speed, kSlowestSpeed, kFastestSpeed);
  theme.blur_intensity = std::clamp(theme.blur_intensity, 0.0f, 1.0f);
  theme.panel_opacity = std::clamp(theme.panel_opacity, 0.0f, 1.0f);
}

}  // namespace

std::string theme_code(const LauncherTheme& theme) {
  // A semicolon in the name would shift every later field, so it becomes a comma in this copy:
  // "a;b" is sent as "a,b".
  std::string name = theme.name;
  for (char& c : name) {
    if (c == ';') c = ',';
  }
  // Written as unsigned, so a negative colour gets no minus sign: -65536 gives "ffff0000". Leading
  // zeros are left out, which the reader doesn't mind.
  const auto hex = [](std::int32_t argb) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(argb), 16).ptr;
    return std::string(buffer, end);
  };
  const std::string payload = name + ";" + hex(theme.background) + ";" + hex(theme.surface) + ";" +
                              hex(theme.accent_start) + ";" + hex(theme.accent_end) + ";" + hex(theme.text) + ";" +
                              std::to_string(theme.corner_radius) + ";" + shortest(theme.blur_intensity) + ";" +
                              shortest(theme.animation_speed) + ";" + shortest(theme.panel_opacity);
  // The reader turns '-' and '_' back but doesn't restore the '=' padding removed below, so its
  // decoder has to take unpadded text.
  std::string encoded = swapped(dori_core::files::encode_base64(std::span(
                                    reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size())),
                                '+', '/', '-', '_');
  while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
  return std::string(kPrefix) + encoded;
}

std::optional<LauncherTheme> read_theme_code(std::string_view text) {
  // Measured before trimming and decoding, so an oversized paste is dropped without further work;
  // blanks around the code count too.
  if (text.size() > kMaxCodeBytes) return std::nullopt;
  const std::string_view code = dori::unicode_space::trim(text);
  if (!code.starts_with(kPrefix)) return std::nullopt;
  const auto bytes = widgets::decode_base64(swapped(std::string(code.substr(kPrefix.size())), '-', '_', '+', '/'));
  if (!bytes) return std::nullopt;
  // Made valid UTF-8 before the name is cut out of it. The pieces are views into this string, so
  // it has to stay alive while they are read.
  const std::string payload =
      dori::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  const std::vector<std::string_view> pieces = split(payload);
  // Too few fields are refused; extra ones after the tenth are ignored.
  if (pieces.size() < kFields) return std::nullopt;
  LauncherTheme theme;
  theme.name = dori::utf8::shorten(pieces[0], kMostNameChars);
  // The same order as in theme_code, for pieces 1 to 5.
  std::int32_t* colours[] = {&theme.background, &theme.surface, &theme.accent_start, &theme.accent_end, &theme.text};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto value = colour(pieces[i + 1]);
    if (!value) return std::nullopt;
    *colours[i] = *value;
  }
  const auto radius = whole<std::int32_t>(without_plus(pieces[6]), 10);
  // A negative radius refuses the code, while one too large is only clamped further down.
  if (!radius || *radius < 0) return std::nullopt;
  theme.corner_radius = *radius;
  // Pieces 7 to 9, again in the writer's order.
  float* floats[] = {&theme.blur_intensity, &theme.animation_speed, &theme.panel_opacity};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto value = finite(pieces[i + 7]);
    if (!value) return std::nullopt;
    *floats[i] = *value;
  }
  hold_to_editor(theme);
  return theme;
}

bool text_readable(const LauncherTheme& theme) {
  const auto text = static_cast<std::uint32_t>(theme.text);
  // Both the background and the surface have to pass, so the weaker contrast decides.
  return dori_core::theme::contrast_ratio(text, static_cast<std::uint32_t>(theme.background)) >= kLeastTextContrast &&
         dori_core::theme::contrast_ratio(text, static_cast<std::uint32_t>(theme.surface)) >= kLeastTextContrast;
}

void copy_theme_code(Ui& ui, NodeId button) {
  dori_ui::clipboard::set_text(ui.clipboard(), theme_code(app::app()->theme()));
  widgets::toast(ui, button, "share", "#5AA9FF", "Theme code copied - send it to a friend");
}

// Either refusal ends in a toast and leaves the player's themes as they were.
void import_pasted_code(Ui& ui, NodeId button, std::string_view text) {
  const std::optional<LauncherTheme> theme = read_theme_code(text);
  if (!theme) {
    widgets::toast(ui, button, "warning", "#FF7A7E", "That isn't a theme code");
    return;
  }
  if (!text_readable(*theme)) {
    const std::string_view name = dori::unicode_space::trim(theme->name);
    widgets::toast(ui, button, "warning", "#FF7A7E",
                   (name.empty() ? std::string("That theme") : "\u201c" + std::string(name) + "\u201d") +
                       " wasn't added: its text would be too hard to read on its background");
    return;
  }
  // The theme is chosen only if it was added; the page is rebuilt either way.
  if (auto added = add_own_theme(ui, unique_theme_name(theme->name), *theme)) choose_theme(ui, std::move(*added));
  rebuild(ui);
}

void import_theme_code(Ui& ui, NodeId button) {
  const NodeId input = ui.text_field("", false, "text-field", "TextField");
  ui.set_hgrow(input, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const NodeId content = ui.hbox({widgets::classed_label(ui, {"label"}, ""), input}, 10);
  ui.set_alignment(content, dori_ui::css::Pos::CenterLeft);
  dori_ui::dialog::DialogSpec spec;
  spec.title = "Import theme";
  spec.header = "Paste a theme code (starts with DORI1:)";
  spec.kind = 3;
  spec.buttons = {{"OK", 'O'}, {"Cancel", 'C'}};
  spec.custom_content = content;
  // The result handler reads the field when the dialog ends, not now. Any result but OK, or none
  // at all, imports nothing.
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, spec);
  *handle.on_result = [input, button](Ui& u, const dori_ui::dialog::DialogResult& result) {
    if (!result || result->label != "OK") return;
    import_pasted_code(u, button, u.text(input));
  };
  dori_ui::dialog::show(ui, app::app()->shell_handles().window, handle);
  ui.focus(input);
}

}  // namespace dori_launcher::screens::dori_color_picker
