/*
 * Colours and draws a styled name letter by letter, so that a preview node shows its animation. A
 * frame starts by turning elapsed seconds into a FrameValues, which holds what the letters share;
 * letter_color and glitch_glyph then work from the style, those values and the letter's index.
 * Randomness comes from a keyed hash, so the same style and time give the same letters at any
 * frame rate. render sizes the canvas, draws through draw_style and draw_letters, and hands a
 * snapshot to the node. letter_colors follows the same colour path without a canvas.
 */
#include "dori/launcher/screens/locker/effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "dori/canvas/gfx/filters.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::locker::effects {

namespace {

using dori_core::shared::name_style::Effect;
using dori_canvas::context::Context;
namespace gfx = dori_canvas::gfx;

constexpr std::uint32_t kWhite = 0xFFFFFF;

constexpr std::array<std::string_view, 20> kIcons = {"✦", "★", "♛", "⚡", "❤", "☠", "⚔", "✿", "♦", "☾",
                                                     "❄", "♪", "☀", "✪", "❁", "♨", "☘", "⚜", "☢", "☯"};
// Sixteen one-byte characters: glitch_glyph's modulo and the one-byte substr in draw_letters both
// depend on that.
constexpr std::string_view kGlitchGlyphs = "#$%&@!?*+=<>/\\|~";

// Stays non-negative for negative input too: frac(-0.25) is 0.75. A tiny negative can round up to
// exactly 1, so code that indexes with the result caps or wraps it.
double frac(double x) { return x - std::floor(x); }
double smooth(double f) { return f * f * (3 - 2 * f); }
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
int round_channel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
std::uint32_t rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

template <class F>
std::uint32_t per_channel(F f) {
  return rgb(f(16), f(8), f(0));
}

// w must lie in 0..1, as rgb does not mask its channels. Black and white at 0.5 give floor(127.5 +
// 0.5) = 128 per channel.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double w) {
  return per_channel([&](int s) { return round_channel(channel(a, s) * (1 - w) + channel(b, s) * w); });
}

std::uint32_t whiten(std::uint32_t c, double w) {
  w = std::min(w, 1.0);
  return per_channel([&](int s) { return round_channel(channel(c, s) * (1 - w) + 255 * w); });
}

std::uint32_t scale(std::uint32_t c, double m) {
  return per_channel([&](int s) { return static_cast<int>(std::min(channel(c, s) * m, 255.0)); });
}

// Full-brightness colour for a hue h in turns. At h = 0.5 and s = 0.72 the sector is 3 and f is 0,
// giving {0.28, 1, 1}, or 71, 255, 255. The last sector uses the initial value of c.
std::uint32_t hsv(double h, double s) {
  const int sector = static_cast<int>(6 * h);
  const double f = 6 * h - sector;
  const double p = 1 - s;
  const double q = 1 - s * f;
  const double r = 1 - s * (1 - f);
  std::array<double, 3> c{1, p, q};
  switch (sector) {
    case 0: c = {1, r, p}; break;
    case 1: c = {q, 1, p}; break;
    case 2: c = {p, 1, r}; break;
    case 3: c = {p, q, 1}; break;
    case 4: c = {r, p, 1}; break;
    default: break;
  }
  return rgb(round_channel(c[0] * 255), round_channel(c[1] * 255), round_channel(c[2] * 255));
}

// Spaces the colours evenly over 0..1 and needs at least one. With three colours, p = 0.75 gives v
// = 1.5, halfway between the second and third. At p = 1, k is held at last - 1 so that k + 1 stays
// in range, and f = 1 picks the last colour.
std::uint32_t palette(const std::vector<std::uint32_t>& colors, double p) {
  if (colors.size() == 1) return colors[0];
  const std::size_t last = colors.size() - 1;
  const double v = clamp01(p) * static_cast<double>(last);
  const std::size_t k = std::min(static_cast<std::size_t>(v), last - 1);
  const double f = clamp01(v - static_cast<double>(k));
  return mix(colors[k], colors[k + 1], f);
}

double value_hash(std::uint64_t key) { return hash(key, stream::kValueNoise); }

// Negative steps wrap modulo 2^64, so the key arithmetic is unsigned and cannot overflow as a
// signed integer would.
std::uint64_t bits(std::int64_t v) { return static_cast<std::uint64_t>(v); }

}  // namespace

// Converting NaN or an out-of-range double to an integer is undefined in C++, so those inputs
// become 0 or the nearest limit.
std::int64_t step(double x) {
  if (std::isnan(x)) return 0;
  const double f = std::floor(x);
  // 2^63 is the first double past the largest integer.
  if (f >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (f < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

// Maps key k to a repeatable number in 0..1, below 1: both shifted parts fit in 53 bits, and so
// does their XOR. c separates the uses, so one key can give unrelated numbers to different
// effects.
double hash(std::uint64_t k, std::uint64_t c) {
  std::uint64_t z = k * 0x9E3779B97F4A7C15ULL + c;
  z ^= z >> 31;
  z *= 0x94D049BB133111EBULL;
  return static_cast<double>((z >> 11) ^ (z >> 40)) * 0x1p-53;
}

// Hashes the four whole-number corners around (x, time) and blends them with smoothed weights, so
// the result stays in 0..1 and has no jump where a cell ends. At x = 2.5 the corners 2 and 3 count
// equally.
double value_noise(double x, double time) {
  const std::uint64_t sx = bits(step(x));
  const std::uint64_t st = bits(step(time));
  const std::uint64_t a = sx * 73856093ULL;
  const std::uint64_t b = (sx + 1) * 73856093ULL;
  const std::uint64_t s0 = st * 19349663ULL;
  const std::uint64_t s1 = (st + 1) * 19349663ULL;
  const double q00 = value_hash(a ^ s0);
  const double q10 = value_hash(b ^ s0);
  const double q01 = value_hash(a ^ s1);
  const double q11 = value_hash(b ^ s1);
  const double fx = smooth(frac(x));
  const double ft = smooth(frac(time));
  return q00 + fx * (q10 - q00) + ft * (q01 - q00) + fx * ft * (q00 - q10 - q01 + q11);
}

FrameValues frame_values(const NameStyle& style, double t, std::size_t n) {
  FrameValues f;
  f.t = t;
  // Speed 10 makes the phase equal to elapsed seconds; speed 20 runs it twice as fast.
  f.phase = style.speed * t / 10;
  // Spacing 5 gives a spread of 1, and each step above it widens the pattern by 35%.
  f.spread = std::pow(1.35, style.spacing - 5);
  f.n = n;
  const std::vector<std::uint32_t>& c = style.colors;
  f.last = c.size() > 1 ? c.back() : kWhite;
  const double p = f.phase;
  // The hash changes only when the step does, so a dimmed name stays dim for a ninth of a phase
  // unit instead of flickering on each frame.
  f.neon_step = bits(step(9 * p));
  f.neon_dim = hash(f.neon_step, stream::kNeonNameDim) < 0.07 ? 0.3 : 1.0;
  f.glitch_burst = hash(bits(step(5 * p)), stream::kGlitchBurst) < 0.2;
  f.glitch_colour_step = bits(step(30 * p));
  f.glitch_swap_step = bits(step(24 * p));
  // Taken from t, not the phase, so the swapped glyphs change 40 times a second whatever the
  // style's speed.
  f.glitch_glyph_step = bits(step(40 * t));
  const std::uint64_t electric = bits(step(7 * p));
  f.electric_flash = hash(electric, stream::kElectricFlashChance) < 0.14;
  f.electric_at = hash(electric, stream::kElectricFlashPosition);
  f.scanner_at = 0.5 - 0.5 * std::cos(1.6 * p);
  const double beat = frac(0.8 * p);
  // Two bell-shaped bumps, at 0.1 and 0.28 of the beat, the second 0.7 as high; the sum is capped
  // at 1 for mix.
  const double first = (beat - 0.1) * 18;
  const double second = (beat - 0.28) * 18;
  f.heartbeat = std::min(1.0, std::exp(-(first * first)) + 0.7 * std::exp(-(second * second)));
  if (!c.empty()) {
    // The remainder keeps the sign of the step: with three colours, step -1 gives -1, which
    // becomes index 2. The check above avoids a remainder by zero.
    const std::int64_t strobe = step(3 * p) % static_cast<std::int64_t>(c.size());
    f.strobe = static_cast<std::uint32_t>(strobe < 0 ? strobe + static_cast<std::int64_t>(c.size()) : strobe);
  }
  // Counts from 0 to n + 6: n to uncover the letters, 3 to hold them and 3 to fade back. Four
  // letters are uncovered at 4, held until 7 and faded by 10.
  f.reveal_sweep = frac(0.35 * p) * (static_cast<double>(n) + 6);
  return f;
}

std::uint32_t letter_color(const NameStyle& style, const FrameValues& f, std::size_t index) {
  const std::vector<std::uint32_t>& c = style.colors;
  const std::size_t colours = c.size();
  const double L = static_cast<double>(colours);
  const double i = static_cast<double>(index);
  const double n = static_cast<double>(f.n);
  double u = f.n > 1 ? i / (n - 1) : 0.0;
  if (style.reverse) u = 1 - u;
  const double P = f.phase;
  const double S = f.spread;
  const std::uint32_t first = c[0];
  switch (style.effect) {
    case Effect::Solid: return first;
    // Stretches about the middle: a spread of 2 shows only the palette from 0.25 to 0.75.
    case Effect::Gradient: return palette(c, (u - 0.5) / S + 0.5);
    case Effect::Wave: {
      if (colours == 1) return first;
      // The colours form a ring, so the last blends into the first: with three colours, y = 2.5
      // mixes the third and first equally.
      const double y = frac(0.7 * u / S - 0.35 * P) * L;
      const std::size_t k = static_cast<std::size_t>(y) % colours;
      return mix(c[k], c[(k + 1) % colours], frac(y));
    }
    case Effect::Rainbow: return hsv(frac(0.6 * u / S - 0.25 * P), 0.72);
    case Effect::Pulse: return palette(c, 0.5 + 0.5 * std::sin(2.4 * P - 1.3 * u / S));
    case Effect::Shimmer: {
      // The highlight's centre runs from -0.42 S to 1 + 0.42 S while its half-width is 0.28 S, so
      // it is off the name whenever the cycle restarts.
      const double centre = (1 + 0.84 * S) * frac(0.42 * P) - 0.42 * S;
      const double d = std::abs(u - centre) / (0.28 * S);
      const double w = std::max(0.0, 1 - d);
      return whiten(palette(c, u), 0.9 * w * w);
    }
    case Effect::Neon: {
      double m = f.neon_dim;
      // min keeps a letter at 0.3 when the whole name is already dimmed, rather than brightening
      // it to 0.45.
      if (hash(index + 31 * f.neon_step, stream::kNeonLetterDim) < 0.035) m = std::min(m, 0.45);
      return scale(palette(c, u), m);
    }
    case Effect::Sparkle: {
      // The hashed offset keeps letters from twinkling in step. The sine below is zero at both
      // ends of each step, so a twinkle fades in and out.
      const double x = 7 * hash(index, stream::kSparkleOffset) + 2.2 * P;
      const std::uint64_t m = bits(step(x));
      if (hash(17 * m + index, stream::kSparkleTwinkle) < 0.22) {
        const double s = 0.95 * std::sin(std::numbers::pi * frac(x));
        return whiten(palette(c, u), std::max(0.0, s));
      }
      return palette(c, u);
    }
    case Effect::Fire: {
      const double heat = 0.75 * value_noise(0.9 * i, 3.1 * P) + 0.25 * (0.5 + 0.5 * std::sin(1.7 * i + 9 * P));
      return scale(palette(c, clamp01(heat)), 0.75 + 0.25 * value_noise(2.3 * i + 40, 6 * P));
    }
    case Effect::Aurora:
      if (colours == 1) return first;
      return palette(c, 0.5 + 0.2 * std::sin(4.1 * u / S - 0.33 * P) + 0.3 * std::sin(2.3 * u / S + 0.55 * P));
    case Effect::Glitch: {
      if (f.glitch_burst) {
        const double g = hash(index + 13 * f.glitch_colour_step, stream::kGlitchColour);
        // Reuses g to choose the colour: 0.125 gives 125, which is index 2 of three colours.
        if (g < 0.33) return c[static_cast<std::size_t>(g * 1000) % colours];
        if (g < 0.45) return kWhite;
      }
      return palette(c, u);
    }
    case Effect::Chroma: return hsv(frac(0.085 * i / S - 0.9 * P), 0.9);
    case Effect::Stripes:
      // No blending, so the stripes have hard edges; the cap covers a fraction that rounds up to
      // 1.
      return c[std::min(static_cast<std::size_t>(frac(0.5 * i / S - 0.6 * P) * L), colours - 1)];
    case Effect::Scanner:
      return mix(first, f.last, clamp01(1 - std::abs(u - f.scanner_at) * (4 / S + 2.2)));
    case Effect::Heartbeat: return mix(first, f.last, f.heartbeat);
    case Effect::Strobe: return c[f.strobe];
    case Effect::Lava:
      return palette(c, clamp01(0.3 * (0.5 + 0.5 * std::sin(2 * u + 1.3 * P)) + 0.7 * value_noise(0.35 * i + 9, 0.8 * P)));
    case Effect::Electric: {
      const std::uint32_t base = palette(c, u);
      if (f.electric_flash) return whiten(base, clamp01(1 - 3 * std::abs(u - f.electric_at)));
      return scale(base, 0.8 + 0.2 * value_noise(3 * i, 12 * P));
    }
    case Effect::Reveal:
      // Letter i starts to change when the sweep reaches i and is done at i + 1. Past n + 3, all
      // letters fade back together.
      if (f.reveal_sweep <= n + 3) return mix(first, f.last, clamp01(f.reveal_sweep - i));
      return mix(f.last, first, clamp01((f.reveal_sweep - n - 3) / 3));
    case Effect::Matrix: {
      const double x = frac(hash(index, stream::kMatrixOffset) + 0.9 * P);
      // With a single colour the trail fades to a darker shade of it, as f.last would be white.
      const std::uint32_t end = colours > 1 ? f.last : scale(first, 0.35);
      if (x < 0.12) return whiten(first, 1 - x / 0.12);
      return mix(first, end, clamp01((x - 0.12) / 0.88));
    }
    case Effect::Duo:
      // Half a sine turn per letter puts neighbours in opposite phase: when even letters show the
      // second colour in full, odd ones show the first.
      return mix(first, colours > 1 ? c[1] : kWhite, clamp01(0.5 + 0.5 * std::sin(std::numbers::pi * i + 2 * P)));
  }
  return first;
}

std::optional<std::size_t> glitch_glyph(const NameStyle& style, const FrameValues& f, std::size_t index) {
  if (style.effect != Effect::Glitch || !f.glitch_burst) return std::nullopt;
  if (hash(index + 7 * f.glitch_swap_step, stream::kGlitchSwap) >= 0.16) return std::nullopt;
  // Since 7 and 16 share no factor, any 16 consecutive letters get different positions in the
  // glyph string.
  return static_cast<std::size_t>((f.glitch_glyph_step + 7 * index) % 16);
}

std::string_view glitch_glyphs() { return kGlitchGlyphs; }

// Icons count from 1; any other number gives an empty view, which callers take as no icon.
std::string_view icon_glyph(std::int32_t icon) {
  return icon >= 1 && icon <= 20 ? kIcons[static_cast<std::size_t>(icon - 1)] : std::string_view();
}

// The icon and its space count as letters, so they take colours and shift the indices of the text
// behind them.
std::string drawn_text(const NameStyle& style, std::string_view text) {
  const std::string_view icon = icon_glyph(style.icon);
  if (icon.empty()) return std::string(text);
  std::string out;
  out.reserve(icon.size() + 1 + text.size());
  out.append(icon).append(" ").append(text);
  return out;
}

std::string_view font_family(std::int32_t font) {
  static constexpr std::array<std::string_view, 7> kFamilies = {"dori-ns-1", "dori-ns-2", "dori-ns-3", "dori-ns-4",
                                                                "dori-ns-5", "dori-ns-6", "dori-ns-7"};
  return font >= 1 && font <= 7 ? kFamilies[static_cast<std::size_t>(font - 1)] : std::string_view("System");
}

namespace {

// The characters of valid UTF-8 text, each a view into it.
void split_characters(std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte alone gives the length, such as 2 for 0xC3, which is why callers pass text
    // through lossy first.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(text.substr(at, length));
    at += length;
  }
}

}  // namespace

std::vector<std::uint32_t> letter_colors(const NameStyle& style, std::string_view text, double t) {
  const std::string drawn = drawn_text(style, dori::utf8::lossy(text));
  std::vector<std::string_view> characters;
  split_characters(drawn, characters);
  const FrameValues frame = frame_values(style, t, characters.size());
  std::vector<std::uint32_t> colours;
  for (std::size_t i = 0; i < characters.size(); ++i) colours.push_back(letter_color(style, frame, i));
  return colours;
}

// The clock reading taken here is time zero of the animation. The height is rounded up to whole
// units: a font size of 24 gives 38.4, so 39.
Preview::Preview(const dori_ui::ui::Ui& ui, std::string text_, StyleSource style_, dori_ui::node::NodeId node_,
                 double width_, double font_size_)
    : text(dori::utf8::lossy(text_)),
      start_ms(ui.clock_ms()),
      style(std::move(style_)),
      canvas(width_, std::ceil(1.6 * font_size_)),
      node(node_),
      width(width_),
      height(std::ceil(1.6 * font_size_)),
      font_size(font_size_) {}

namespace {

// The preview's canvas for one frame.
class Borrow {
 public:
  explicit Borrow(Preview& preview) : preview_(preview) {
    // If this throws, the destructor does not run, so the flag still belongs to the outer borrow.
    if (preview_.painting) throw std::logic_error("a name preview's canvas was taken while it was taken");
    preview_.painting = true;
  }
  ~Borrow() { preview_.painting = false; }
  // A copy's destructor would clear the flag while the first borrow was still drawing.
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;

 private:
  Preview& preview_;
};

gfx::Rgba rgba(std::uint32_t colour, double alpha) {
  return {static_cast<float>(channel(colour, 16) / 255.0), static_cast<float>(channel(colour, 8) / 255.0),
          static_cast<float>(channel(colour, 0) / 255.0), static_cast<float>(alpha)};
}

// The glow's colour: each channel lightened towards white.
std::uint32_t glow_color(std::uint32_t colour) {
  return per_channel([&](int s) { return round_channel(channel(colour, s) * 0.85 + 38.25); });
}

dori_canvas::color::Color web_color(std::uint32_t colour) {
  const gfx::Rgba c = rgba(colour, 1.0);
  return {c.r, c.g, c.b, 1.0f};
}

// The letters of a style at t seconds drawn from x = 2 on the baseline
// 1.15 x fs.
void draw_letters(Preview& p, gfx::Canvas& canvas, const NameStyle& style, double t) {
  Context& ctx = p.canvas;
  const double fs = p.font_size;
  const bool faux_bold = style.bold && (style.font == 3 || style.font == 4 || style.font == 6 || style.font == 7);
  // These fonts get their weight from a second, shifted drawing of each letter: 1.2 at size 20,
  // and never less than 0.8.
  const double bold_shift = faux_bold ? std::max(0.06 * fs, 0.8) : 0.0;
  const double baseline = 1.15 * fs;
  // The slant is zero on the baseline, so italic letters keep their footing and only lean above
  // and below it.
  const gfx::Matrix italic{1, 0, -0.21, 1, 0.21 * baseline, 0};
  // Both filters are built from the font size, so a new size drops them; the one the style needs
  // is made again below.
  if (p.filters_size != fs) {
    p.filters_size = fs;
    p.shadow = nullptr;
    p.glow.reset();
  }
  if (!style.glow && !p.shadow) {
    p.shadow = gfx::ImageFilter::drop_shadow(gfx::Rgba{0, 0, 0, 140.0f / 255.0f}, 0.1, 0, 0.08 * fs, 0.08 * fs);
  }
  if (style.glow && !p.glow) p.glow.emplace(gfx::Rgba{}, 0.16 * fs, 0, 0, 0);
  const FrameValues frame = frame_values(style, t, p.characters.size());
  // A letter's layer holds its box with room for the glow or the shadow.
  const double reach = 0.6 * fs;
  // Each character is measured in the font of its run.
  const std::vector<dori_canvas::font::Run> runs = ctx.state.font.runs(p.drawn);
  std::size_t run = 0;
  double x = 2;
  for (std::size_t i = 0; i < p.characters.size(); ++i) {
    const std::uint32_t colour = letter_color(style, frame, i);
    const std::string_view real = p.characters[i];
    // Works only while the characters are views into p.drawn, so that string must not change after
    // the split.
    const auto offset = static_cast<std::size_t>(real.data() - p.drawn.data());
    while (run + 1 < runs.size() && runs[run].offset + runs[run].length <= offset) ++run;
    const std::optional<std::size_t> swap = glitch_glyph(style, frame, i);
    const std::string_view glyph = swap ? glitch_glyphs().substr(*swap, 1) : real;
    // Measured from the real character even when another is drawn, so the rest of the name does
    // not jump during a glitch.
    const double advance = runs[run].font.measure(real) + bold_shift;
    const double wide = swap ? std::max(advance, ctx.state.font.measure(glyph)) : advance;
    ctx.state.fill = web_color(colour);
    auto draw = [&](double at) {
      canvas.save();
      if (style.italic) canvas.concat(italic);
      Context::fill_text(canvas, ctx.state, glyph, at, baseline);
      canvas.restore();
    };
    // The glow takes the letter's colour; the last letter's layer is closed.
    if (style.glow) p.glow->set_color(rgba(glow_color(colour), 230.0 / 255.0));
    gfx::LayerPaint layer;
    layer.filter = style.glow ? p.glow->filter() : p.shadow;
    canvas.save_layer(layer, gfx::Rect{x - reach, -reach, x + wide + 0.5 * fs + reach, p.height + reach});
    draw(x);
    canvas.restore();
    // Drawn outside the layer, so the second pass adds weight without a second shadow or glow.
    if (bold_shift != 0) draw(x + bold_shift);
    if (style.underline && advance > 0) {
      // Each piece is as wide as the advance, so neighbouring pieces meet in one line, each in its
      // letter's colour.
      Context::fill_rect(canvas, ctx.state, x, 1.27 * fs, advance, std::max(0.08 * fs, 1.0));
    }
    x += advance;
  }
}

void draw_style(Preview& p, gfx::Canvas& canvas, const NameStyle& style, double t) {
  Context& ctx = p.canvas;
  const std::string_view icon = icon_glyph(style.icon);
  p.drawn.clear();
  if (!icon.empty()) p.drawn.append(icon).append(" ");
  p.drawn.append(p.text);
  ctx.state.font.family.assign(font_family(style.font));
  ctx.state.font.size = p.font_size;
  ctx.state.font.bold = style.bold;
  const double width = ctx.state.font.measure(p.drawn);
  ctx.save(canvas);
  // Leaves 2 units on each side: in a preview 200 wide, text measuring 392 is drawn at 196 / 392 =
  // 0.5.
  if (width > p.width - 4) {
    const double fit = (p.width - 4) / width;
    canvas.scale(fit, fit);
  }
  // Must follow the rebuilding of p.drawn, since the views point into it.
  split_characters(p.drawn, p.characters);
  if (!p.characters.empty()) draw_letters(p, canvas, style, t);
  ctx.restore(canvas);
}

}  // namespace

void render(Preview& p, dori_ui::ui::Ui& ui, std::uint64_t now_ms) {
  // An earlier clock reading gives 0; the unsigned subtraction would otherwise wrap to a huge
  // time.
  const double t = now_ms <= p.start_ms ? 0.0 : static_cast<double>(now_ms - p.start_ms) / 1000.0;
  const double k = ui.window_scale(p.node);
  // Called before the borrow, so the callback runs while the canvas is not marked as taken. A
  // missing source, or one that returns no style, leaves the canvas cleared.
  std::optional<NameStyle> style = p.style && *p.style ? (*p.style)() : std::nullopt;
  const Borrow borrow(p);
  Context& ctx = p.canvas;
  // The canvas is sized in window pixels, and the scale by k below lets the drawing code keep to
  // the preview's own units.
  ctx.resize(p.width * k, p.height * k);
  if (gfx::Canvas* canvas = ctx.canvas()) {
    ctx.save(*canvas);
    canvas->scale(k, k);
    Context::clear_rect(*canvas, 0, 0, p.width, p.height);
    if (style) {
      // The renderer relies on at least one colour.
      if (style->colors.empty()) style->colors.push_back(kWhite);
      draw_style(p, *canvas, *style, t);
    }
    ctx.restore(*canvas);
  }
  gfx::Image picture = ctx.snapshot();
  // An empty snapshot clears the node's image instead of leaving the previous frame there.
  ui.set_canvas_image(p.node, picture ? std::optional(dori_ui::image::Image::from_raster(std::move(picture)))
                                      : std::nullopt);
}

// Reads the same clock that set start_ms, so the elapsed time is consistent.
void render(Preview& p, dori_ui::ui::Ui& ui) { render(p, ui, ui.clock_ms()); }

}  // namespace dori_launcher::screens::locker::effects
