/*
 * Turns style-sheet colour text into Color values, whose channels are fractions of 1, and computes
 * new colours from given ones. parse_color tries hex digits, keywords and function forms, then the
 * caller's lookup; the arguments of derive and ladder and the values looked up go through it again
 * with a growing depth. The hsb, derive and ladder parsers read their arguments and leave the
 * arithmetic to hsb_to_rgb, derive and ladder. Failure travels up as nullopt as far as
 * Color::parse, which answers opaque black instead.
 */
#include "dori/ui/color.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/value/length.hpp"
#include "dori/unicode_space.hpp"

namespace dori_ui::color {

namespace {

using dori::unicode_space::trim;

// Gives -1 for a character that is no hex digit; hex_digits tests for that and rejects the whole
// text.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Channels run from 0 to 255 here, and named_any_case divides them down to fractions.
struct Named {
  std::string_view name;
  std::uint8_t r, g, b;
};

// The CSS colour keywords of these names.
constexpr std::array<Named, 36> kNamed{{
    {"red", 255, 0, 0},          {"blue", 0, 0, 255},          {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},     {"gold", 255, 215, 0},        {"lime", 0, 255, 0},
    {"cyan", 0, 255, 255},       {"aqua", 0, 255, 255},        {"pink", 255, 192, 203},
    {"navy", 0, 0, 128},         {"teal", 0, 128, 128},        {"white", 255, 255, 255},
    {"black", 0, 0, 0},          {"green", 0, 128, 0},         {"brown", 165, 42, 42},
    {"olive", 128, 128, 0},      {"yellow", 255, 255, 0},      {"orange", 255, 165, 0},
    {"silver", 192, 192, 192},   {"purple", 128, 0, 128},      {"maroon", 128, 0, 0},
    {"tomato", 255, 99, 71},     {"magenta", 255, 0, 255},     {"fuchsia", 255, 0, 255},
    {"crimson", 220, 20, 60},    {"dimgray", 105, 105, 105},   {"dimgrey", 105, 105, 105},
    {"darkgray", 169, 169, 169}, {"darkgrey", 169, 169, 169},  {"lightgray", 211, 211, 211},
    {"lightgrey", 211, 211, 211}, {"orangered", 255, 69, 0},   {"gainsboro", 220, 220, 220},
    {"slategray", 112, 128, 144}, {"dodgerblue", 30, 144, 255}, {"whitesmoke", 245, 245, 245},
}};

// The named colour, whatever the ASCII case of the text.
std::optional<Color> named_any_case(std::string_view text) {
  // The table has no alpha and its entries come out opaque, so the one keyword with alpha 0 is
  // handled apart.
  if (dori::ascii::equal_ignoring_case(text, "transparent")) return Color{0, 0, 0, 0};
  for (const Named& c : kNamed) {
    if (dori::ascii::equal_ignoring_case(c.name, text)) return Color{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
  }
  return std::nullopt;
}

// A plain split at every comma, each piece trimmed.
std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // Empty pieces are kept: "1,,2" gives three, and the middle one is left to the number parser.
    out.push_back(trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// "n%" as n / 100, else the number divided by `plain`.
std::optional<double> fraction(std::string_view piece, double plain) {
  // "50%" gives 0.5 whatever `plain` is; "51" gives 0.2 with a `plain` of 255.
  if (piece.ends_with('%')) {
    const std::optional<double> n = value::parse_number(piece.substr(0, piece.size() - 1));
    return n ? std::optional<double>(*n / 100.0) : std::nullopt;
  }
  const std::optional<double> n = value::parse_number(piece);
  return n ? std::optional<double>(*n / plain) : std::nullopt;
}

// Serves rgb and rgba alike: a fourth piece is the alpha, without it the colour is opaque, and
// pieces after the fourth are ignored. Alpha alone is clamped, so a channel of 510 comes out as
// 2.0.
std::optional<Color> parse_rgb(std::string_view args) {
  const std::vector<std::string_view> pieces = split_commas(args);
  if (pieces.size() < 3) return std::nullopt;
  Color c;
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> v = fraction(pieces[static_cast<std::size_t>(i)], 255.0);
    if (!v) return std::nullopt;
    (i == 0 ? c.red : i == 1 ? c.green : c.blue) = *v;
  }
  if (pieces.size() >= 4) {
    const std::optional<double> a = fraction(pieces[3], 1.0);
    if (!a) return std::nullopt;
    c.alpha = std::clamp(*a, 0.0, 1.0);
  }
  return c;
}

// The hue is a bare number of degrees, while saturation, brightness and alpha may be fractions or
// percentages. "120, 100%, 50%" becomes hue 120, saturation 1 and brightness 0.5, which hsb_to_rgb
// turns into red 0, green 0.5, blue 0.
std::optional<Color> parse_hsb(std::string_view args) {
  const std::vector<std::string_view> pieces = split_commas(args);
  if (pieces.size() < 3) return std::nullopt;
  const std::optional<double> h = value::parse_number(pieces[0]);
  const std::optional<double> s = fraction(pieces[1], 1.0);
  const std::optional<double> v = fraction(pieces[2], 1.0);
  if (!h || !s || !v) return std::nullopt;
  double alpha = 1.0;
  if (pieces.size() >= 4) {
    const std::optional<double> a = fraction(pieces[3], 1.0);
    if (!a) return std::nullopt;
    alpha = *a;
  }
  return hsb_to_rgb(*h, *s, *v, alpha);
}

std::optional<Color> parse_derive(std::string_view args, const Lookup& lookup, unsigned depth) {
  // The base may itself be a function with commas between its arguments, so split_commas would cut
  // it apart here.
  const std::vector<std::string_view> pieces = css::split_top_level(args, ',');
  if (pieces.size() < 2) return std::nullopt;
  const std::optional<Color> base = parse_color(trim(pieces[0]), lookup, depth + 1);
  std::string_view amount = pieces[1];
  while (amount.ends_with('%')) amount.remove_suffix(1);
  // The percent sign is optional and changes nothing: "20%" and "20" both pass 0.2 to derive.
  const std::optional<double> n = value::parse_number(trim(amount));
  if (!base || !n) return std::nullopt;
  return derive(*base, *n / 100.0);
}

std::optional<LadderStop> parse_ladder_stop(std::string_view piece, const Lookup& lookup, unsigned depth) {
  const std::string_view text = trim(piece);
  // The offset follows the last white space.
  std::size_t cut = std::string_view::npos;
  // The colour may hold spaces of its own, so the last one is wanted: "rgb(1, 2, 3) 50%" is cut
  // before "50%". A space character can take several bytes, hence the step by n. As the text is
  // trimmed, something follows the cut.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = dori::unicode_space::space_at(text, i);
    if (n > 0) {
      cut = i;
      i += n;
    } else {
      ++i;
    }
  }
  if (cut == std::string_view::npos) return std::nullopt;
  const std::size_t after = cut + dori::unicode_space::space_at(text, cut);
  const std::optional<double> offset = fraction(text.substr(after), 1.0);
  if (!offset) return std::nullopt;
  const std::optional<Color> c = parse_color(trim(text.substr(0, cut)), lookup, depth + 1);
  if (!c) return std::nullopt;
  return LadderStop{*c, *offset};
}

std::optional<Color> parse_ladder(std::string_view args, const Lookup& lookup, unsigned depth) {
  const std::vector<std::string_view> pieces = css::split_top_level(args, ',');
  if (pieces.size() < 2) return std::nullopt;
  const std::optional<Color> chooser = parse_color(trim(pieces[0]), lookup, depth + 1);
  if (!chooser) return std::nullopt;
  std::vector<LadderStop> stops;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    // A stop that can't be read is left out and the others still count; if none remains, ladder
    // gets an empty list and returns nullopt.
    if (std::optional<LadderStop> stop = parse_ladder_stop(pieces[i], lookup, depth)) stops.push_back(*stop);
  }
  return ladder(*chooser, stops);
}

}  // namespace

namespace {

// The digits of "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" without the "#".
std::optional<Color> hex_digits(std::string_view digits) {
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  std::array<int, 8> d{};
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = hex_digit(digits[i]);
    if (d[i] < 0) return std::nullopt;
  }
  // A short digit stands for itself written twice: d * 16 + d is d * 17, so "8" means 0x88, which
  // is 136, and "f" means 255.
  auto short_form = [&](std::size_t i) { return d[i] * 17 / 255.0; };
  auto long_form = [&](std::size_t i) { return (d[2 * i] * 16 + d[2 * i + 1]) / 255.0; };
  if (n <= 4) return Color{short_form(0), short_form(1), short_form(2), n == 4 ? short_form(3) : 1.0};
  return Color{long_form(0), long_form(1), long_form(2), n == 8 ? long_form(3) : 1.0};
}

}  // namespace

std::optional<Color> parse_hex(std::string_view text) {
  if (!text.starts_with('#')) return std::nullopt;
  return hex_digits(text.substr(1));
}

// Stricter than parse_color, which goes straight to named_any_case: "Red" is a colour there but
// not here.
std::optional<Color> named_color(std::string_view name) {
  // Upper-case letters are not a lower-case name.
  if (dori::ascii::lower(name) != name) return std::nullopt;
  return named_any_case(name);
}

std::optional<Color> parse_color(std::string_view text, const Lookup& lookup, unsigned depth) {
  // If a looks up to b and b to a, each round adds one to the depth until this test fails the
  // parse; without it the recursion would not end.
  if (depth > kMaxDepth) return std::nullopt;
  if (std::optional<Color> hex = parse_hex(text)) return hex;
  if (std::optional<Color> named = named_any_case(text)) return named;
  if (auto args = value::function_arguments(text, "rgba")) return parse_rgb(*args);
  if (auto args = value::function_arguments(text, "rgb")) return parse_rgb(*args);
  if (auto args = value::function_arguments(text, "hsba")) return parse_hsb(*args);
  if (auto args = value::function_arguments(text, "hsb")) return parse_hsb(*args);
  if (auto args = value::function_arguments(text, "derive")) return parse_derive(*args, lookup, depth);
  if (auto args = value::function_arguments(text, "ladder")) return parse_ladder(*args, lookup, depth);
  if (!lookup) return std::nullopt;
  // The lookup comes last, so it can't redefine a keyword such as "red". What it finds is parsed
  // as colour text in turn and may be a function or another name to look up.
  const std::optional<std::string_view> found = lookup(text);
  if (!found) return std::nullopt;
  return parse_color(trim(*found), lookup, depth + 1);
}

// The largest channel sets where the hue starts: 0 degrees for red, 120 for green, 240 for blue;
// the other two shift it by up to 60 either way. For (1, 0, 0.5) the shift is -30, which wraps to
// 330. Greys have no delta and get hue 0, and black gets saturation 0 instead of a division by
// zero.
Hsb rgb_to_hsb(double r, double g, double b) {
  const double max = std::max({r, g, b});
  const double delta = max - std::min({r, g, b});
  double hue = 0;
  if (delta > 0) {
    if (max == r) {
      hue = 60 * std::fmod((g - b) / delta, 6.0);
    } else if (max == g) {
      hue = 60 * ((b - r) / delta + 2);
    } else {
      hue = 60 * ((r - g) / delta + 4);
    }
    if (hue < 0) hue += 360;
  }
  return {hue, max > 0 ? delta / max : 0, max};
}

Color hsb_to_rgb(double hue, double s, double v, double alpha) {
  // fmod keeps the sign of its input, so one pass is not enough: -30 stays -30, becomes 330 by the
  // addition, and the second pass brings sums of 360 or more back into range.
  const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
  const double sector = std::floor(h / 60.0);
  // Converting a NaN to int is undefined, so a NaN or infinite hue takes sector 0.
  int i = std::isnan(sector) ? 0 : static_cast<int>(sector);
  i = ((i % 6) + 6) % 6;
  const double f = h / 60.0 - std::floor(h / 60.0);
  // p is the lowest channel; across a sector q falls from v to p and t rises from p to v. Hue 90
  // with s and v at 1 is sector 1 with f = 0.5, so {q, v, p} is (0.5, 1, 0).
  const double p = v * (1 - s);
  const double q = v * (1 - s * f);
  const double t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

// Brightens for a positive amount and darkens for a negative one, keeping the alpha. The amount is
// first scaled by luminance, so that dark colours brighten less than light ones: black by 0.5 gets
// x = 0.5 * 0.6 = 0.3 and ends as a grey of 0.3.
Color derive(const Color& c, double amount) {
  const double luminance = 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue;
  double x = amount;
  if (x > 0) {
    x *= luminance > 0.85 ? 1.6 : luminance > 0.6 ? 1.0 : luminance > 0.5 ? 0.9 : luminance > 0.4 ? 0.8
         : luminance > 0.3 ? 0.7 : 0.6;
  } else if (luminance < 0.2) {
    x *= 0.6;
  }
  // The factor 1.6 can carry the amount past 1, as 0.8 does to 1.28. At the limits, 1 gives white
  // and -1 gives black.
  x = std::clamp(x, -1.0, 1.0);
  const double max = std::max({c.red, c.green, c.blue});
  const double min = std::min({c.red, c.green, c.blue});
  const double d = max - min;
  double hue = 0;
  if (d != 0) {
    if (max == c.red) {
      double m = std::fmod((c.green - c.blue) / d, 6.0);
      if (m < 0) m += 6;
      hue = 60 * m;
    } else if (max == c.green) {
      hue = 60 * ((c.blue - c.red) / d + 2);
    } else {
      hue = 60 * ((c.red - c.green) / d + 4);
    }
  }
  const double saturation = max == 0 ? 0 : d / max;
  const double brightness = max;
  double s2 = saturation;
  double b2 = 0;
  if (x > 0) {
    // Brightness covers the share x of its way to 1 while saturation loses the same share: 0.4
    // with x = 0.5 becomes 0.7. Darkening scales the brightness alone.
    b2 = (1 - brightness) * x + brightness;
    s2 = saturation * (1 - x);
  } else {
    b2 = (x + 1) * brightness;
  }
  return hsb_to_rgb(hue, std::clamp(s2, 0.0, 1.0), std::clamp(b2, 0.0, 1.0), c.alpha);
}

// The largest channel of c is the position on the ladder, and below the first or above the last
// offset the end colour holds. The stops are searched in the order given, so they need ascending
// offsets.
std::optional<Color> ladder(const Color& c, std::span<const LadderStop> stops) {
  if (stops.empty()) return std::nullopt;
  const double b = std::max({c.red, c.green, c.blue});
  if (b <= stops[0].offset) return stops[0].color;
  for (std::size_t k = 1; k < stops.size(); ++k) {
    if (b <= stops[k].offset) {
      const LadderStop& lo = stops[k - 1];
      const LadderStop& hi = stops[k];
      // Getting here means b lies above the offset of lo. With black at 0.2 and white at 0.6, a
      // brightness of 0.4 gives t = 0.5, a middle grey. Two stops at one offset make a hard edge:
      // the first applies up to it, and mixing goes on from the second.
      const double t = hi.offset > lo.offset ? (b - lo.offset) / (hi.offset - lo.offset) : 1.0;
      auto mix = [t](double a, double z) { return a + t * (z - a); };
      return Color{mix(lo.color.red, hi.color.red), mix(lo.color.green, hi.color.green),
                   mix(lo.color.blue, hi.color.blue), mix(lo.color.alpha, hi.color.alpha)};
    }
  }
  return stops.back().color;
}

// Never fails: text that can't be read gives opaque black. Besides the forms of parse_color it
// takes hex digits after "0x" or with no prefix, so "0xff0000", "#ff0000" and "ff0000" are the
// same red.
Color Color::parse(std::string_view input) {
  const std::string_view text = trim(input);
  const Color black{0, 0, 0, 1};
  if (text.starts_with("0x")) return hex_digits(text.substr(2)).value_or(black);
  if (std::optional<Color> c = parse_color(text, Lookup{})) return *c;
  return hex_digits(text).value_or(black);
}

}  // namespace dori_ui::color
