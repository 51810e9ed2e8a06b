/*
 * Turns packed ARGB colours into CSS text and measures how bright they are. A packed value is
 * split into channels, which are then lifted or mapped into shades and written as rgba(). The
 * luminance of the accent start colour also decides which text colours go with it. No state is
 * kept between calls.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dori/core/files/text.hpp"
#include "dori/core/theme/theme.hpp"

namespace dori_core::theme {
namespace {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

Rgb rgb_of(std::uint32_t argb) {
  return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

// Theme fields are signed; the conversion keeps the same 32 bits, so 0xFF141011 held as a negative
// number still yields 20, 16, 17.
Rgb rgb_of(std::int32_t argb) { return rgb_of(static_cast<std::uint32_t>(argb)); }

std::string rgba_text(Rgb c, double alpha) {
  return "rgba(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         files::format_decimal(alpha, 3) + ")";
}

// Round half up in 64-bit floating point.
int round_half_up(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Only the upper end is capped, so a step must not push a channel below 0.
Rgb lifted(Rgb c, int dr, int dg, int db) {
  return {std::min(c.r + dr, 255), std::min(c.g + dg, 255), std::min(c.b + db, 255)};
}

// Each channel c becomes round(c * scale + offset).
Rgb mapped(Rgb c, double scale, double offset) {
  // Nothing is clamped, so scale and offset must map 0..255 into itself: with 0.75 and 63.75, 255
  // stays 255 and 0 becomes 64.
  return {round_half_up(c.r * scale + offset), round_half_up(c.g * scale + offset),
          round_half_up(c.b * scale + offset)};
}

}  // namespace

double luminance(std::uint32_t argb) {
  const Rgb c = rgb_of(argb);
  auto linear = [](int channel) {
    double s = channel / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast_ratio(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21, equal
  // colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string rgba_css(std::uint32_t argb) { return rgba_text(rgb_of(argb), ((argb >> 24) & 0xFF) / 255.0); }

std::string rgba_with_alpha(std::uint32_t color, double alpha) { return rgba_text(rgb_of(color), alpha); }

std::string css_variables(const LauncherTheme& theme) {
  const Rgb background = rgb_of(theme.background);
  const Rgb surface = rgb_of(theme.surface);
  const Rgb accent = rgb_of(theme.accent_start);
  const Rgb text = rgb_of(theme.text);
  const double accent_luminance = luminance(static_cast<std::uint32_t>(theme.accent_start));

  const Rgb accent_text = accent_luminance > 0.45 ? accent : mapped(accent, 0.75, 63.75);
  // White stays while its contrast is at least 3, a luminance up to 0.30; accent 215, 38, 45 has
  // about 0.16, a ratio near 5, and gets white.
  const Rgb on_accent = 1.05 / (accent_luminance + 0.05) >= 3.0 ? Rgb{255, 255, 255} : Rgb{21, 23, 28};

  struct Declaration {
    const char* name;
    std::string value;
  };
  // The alpha byte of the theme's colours plays no part, as each entry sets its own alpha. The
  // last entry refers to the first by name.
  const std::vector<Declaration> declarations{
      {"-dori-background", rgba_text(background, 1)},
      {"-dori-surface", rgba_text(surface, 1)},
      {"-dori-surface-2", rgba_text(lifted(surface, 8, 8, 10), 1)},
      {"-dori-surface-3", rgba_text(lifted(surface, 16, 16, 18), 1)},
      {"-dori-glass", rgba_text(background, 0.86)},
      {"-dori-accent-start", rgba_text(accent, 1)},
      {"-dori-accent-end", rgba_text(rgb_of(theme.accent_end), 1)},
      {"-dori-accent", rgba_text(accent, 1)},
      {"-dori-accent-hover", rgba_text(mapped(accent, 0.88, 255.0 * 0.12), 1)},
      {"-dori-accent-pressed", rgba_text(mapped(accent, 0.86, 0.0), 1)},
      {"-dori-accent-soft", rgba_text(accent, 0.12)},
      {"-dori-accent-line", rgba_text(accent, 0.38)},
      {"-dori-accent-glow", rgba_text(accent, 0.35)},
      {"-dori-accent-text", rgba_text(accent_text, 1)},
      {"-dori-on-accent", rgba_text(on_accent, 1)},
      {"-dori-text", rgba_text(text, 1)},
      {"-dori-text-2", rgba_text(text, 0.68)},
      {"-dori-text-3", rgba_text(text, 0.5)},
      {"-dori-hover", rgba_text(lifted(surface, 12, 12, 14), 1)},
      {"-dori-hairline", "rgba(255,255,255,0.07)"},
      {"-dori-hairline-2", "rgba(255,255,255,0.12)"},
      {"-fx-background-color", "-dori-background"},
  };

  std::string out;
  for (const auto& d : declarations) {
    if (!out.empty()) out += ' ';
    out += d.name;
    out += ": ";
    out += d.value;
    out += ';';
  }
  return out;
}

}  // namespace dori_core::theme
