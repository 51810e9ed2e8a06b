/*
 * Paints the scenery behind a game from back to front: sky, stars, moon, clouds, then three layers
 * of hills with pines and mist. Everything follows from the palette, the canvas size, the scroll,
 * the vertical offset and the time, with hashes and a fixed seed in place of true randomness, so
 * equal input gives an equal picture. The palette also carries state between frames: the sky
 * gradient and its picture, the star list and the moon's glow, remade when the size they were made
 * for changes. Hill and mist colours must have been set by recolor_hills before drawing.
 */
#include "dori/world/shared/backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/gfx/target.hpp"
#include "dori/java_cast.hpp"
#include "dori/splitmix64.hpp"
#include "dori/world/shared/draw.hpp"

namespace dori_world::shared {
namespace {

namespace ctx = dori_canvas::context;
using dori::java::to_long;

// Odd, so multiplying a cell number by it modulo 2^64 never sends two cells to the same hash
// input.
constexpr std::uint64_t kM1 = 0xbf58476d1ce4e5b9ULL;
constexpr std::uint64_t kGamma = 0x9e3779b97f4a7c15ULL;
constexpr std::size_t kStars = 60;

// Keeps the red, green and blue, so that a gradient ending here changes in opacity alone.
Colour clear_of(const Colour& c) { return {c.red, c.green, c.blue, 0.0F}; }

// Remainder with the sign of b, where % takes the sign of a: floor_mod(-5, 12) is 7. This lets
// things scrolled off the left come back on the right. b must not be 0; the callers raise it to at
// least 1.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t m = a % b;
  return m != 0 && ((m < 0) != (b < 0)) ? m + b : m;
}

// The top 53 bits of the hash, as many as a double holds exactly, scaled to at least 0 and below
// 1.
double unit(std::uint64_t z) { return static_cast<double>(dori::splitmix64_mix(z) >> 11) * 0x1.0p-53; }

// Negative cells wrap to huge unsigned values, and adding 1 to cell -1 gives 0, so neighbours stay
// neighbours across zero.
std::uint64_t cell(double v) { return static_cast<std::uint64_t>(to_long(std::floor(v))); }

// Blends the random values of the two cells around x with a smooth curve that is flat at both
// ends, so the hills have no kinks at cell borders. For x = 2.5, e is 0.25 * 2 = 0.5, the mean of
// cells 2 and 3.
double value_noise(std::uint64_t seed, double x) {
  const double i = std::floor(x);
  const double f = x - i;
  const double e = f * f * (3 - 2 * f);
  const std::uint64_t at = cell(i);
  return unit(seed + at * kM1) * (1 - e) + unit(seed + (at + 1) * kM1) * e;
}

// Three octaves, each at twice the frequency and half the weight of the one before. Dividing by
// the sum of the weights, 1.75, brings the result back between 0 and 1. The separate constants
// keep the octaves from sharing cell values.
double hill_noise(std::uint64_t layer, double x) {
  const std::uint64_t k = layer * 0x08d12e6b76c84d11ULL;
  return (value_noise(k + 0x81af155173f23d65ULL, x) + 0.5 * value_noise(k + 0xed921b80ac5531aeULL, 2 * x) +
          0.25 * value_noise(k + 0x597521afe4b825f7ULL, 4 * x)) /
         1.75;
}

// Leaves state.fill set to the paint; it is not put back.
void fill(dori_canvas::gfx::Canvas& canvas, ctx::State& state, const ctx::Paint& paint, double x, double y, double w,
          double h) {
  state.fill = paint;
  ctx::Context::fill_rect(canvas, state, x, y, w, h);
}

// Runs in canvas units from 0 to h, not in proportions, and straight down, which lets sky_picture
// work out a single column.
ctx::LinearGradient sky(const Palette& palette, double h) {
  const Colour& t = palette.tone2;
  const Colour& b = palette.tone1;
  return {0, 0, 0, h, false, ctx::CycleMethod::NoCycle,
          {{0.0, scaled(t, 0.85)},
           {0.36, toward(t, b, 0.03)},
           {0.58, toward(t, b, 0.26)},
           {0.76, toward(t, b, 0.07)},
           {1.0, scaled(t, 0.9)}}};
}

void stars(Palette& palette, dori_canvas::gfx::Canvas& canvas, ctx::State& state, double w, double h, double s,
           double t, double p) {
  if (palette.stars.empty() || palette.stars_width != w) {
    // The fixed seed gives the same stars whenever the list is remade. The order of the four draws
    // for each star is part of the layout: swapping them moves every star.
    java::SplittableRandom random(3);
    palette.stars.clear();
    for (std::size_t n = 0; n < kStars; ++n) {
      Star star;
      star.x = random.next_double() * w;
      star.y = random.next_double() * h / 2;
      star.size = random.next_double() < 0.25 ? 2 : 1;
      star.phase = random.next_double() * 10;
      palette.stars.push_back(star);
    }
    palette.stars_width = w;
  }
  // At least 1, as floor_mod divides by it. With w = 800 and s = 1000, a star at x = 4 moves to -6
  // and wraps to 794.
  const std::int64_t wide = std::max<std::int64_t>(to_long(std::max(w, 1.0)), 1);
  for (const Star& star : palette.stars) {
    const auto px = static_cast<double>(floor_mod(to_long(star.x - 0.01 * s), wide));
    // Twinkles between 0.25 and 0.6. The phase alters the speed as well as the start, so the stars
    // do not pulse in step.
    const double opacity = 0.25 + 0.35 * (0.5 + 0.5 * std::sin((star.phase * 0.07 + 0.6) * t + star.phase));
    fill(canvas, state, Colour::web("#F4E6E2", opacity), px, star.y + 0.2 * p, star.size, star.size);
  }
}

// The moon's glow round a moon of side m at (mx, my), whole pixels.
void moon_glow(dori_canvas::gfx::Canvas& canvas, ctx::State& state, double mx, double my, double m) {
  // The square filled below reaches 2.7 * m from the moon's centre on each side, just past the
  // gradient's radius of 2.6 * m, so the glow is not cut off.
  const Colour glow{1.0F, 0.8824F, 0.8431F, 0.22F};
  fill(canvas, state,
       ctx::RadialGradient{mx + m / 2, my + m / 2, 2.6 * m, false, ctx::CycleMethod::NoCycle,
                           {{0.0, glow}, {1.0, clear_of(glow)}}},
       mx - 2.2 * m, my - 2.2 * m, 5.4 * m, 5.4 * m);
}

// The glow is the same round every whole-pixel place of the moon: filled
// once into a picture (the moon's corner `reach` pixels in from its
// top-left) and put down where the moon is, unless the canvas is shaken by
// a fraction of a pixel or clipped across pixels.
void moon(Palette& palette, dori_canvas::gfx::Canvas& canvas, ctx::State& state, double w, double h, double s,
          double p) {
  // Rounded to whole pixels so that the kept glow picture lands exactly on the pixel grid.
  const double mx = round_half_up(0.78 * w - 0.015 * s);
  const double my = round_half_up(0.3 * p + 0.17 * h);
  const double m = moon_size(h);
  if (!reuse_pictures(canvas, state) || !dori_canvas::gfx::clip_on_whole_pixels(canvas)) {
    moon_glow(canvas, state, mx, my, m);
  } else {
    // Rounded up so the glow's square fits whole. For m = 14 the reach is 31 and the side 31 + 45
    // = 76.
    const double reach = std::ceil(2.2 * m);
    // The glow's colour is fixed, so the moon's size is all that can make the picture out of date.
    if (!palette.moon_glow || palette.moon_glow_size != m) {
      const double side = reach + std::ceil(3.2 * m);
      ctx::Context layer(side, side);
      if (dori_canvas::gfx::Canvas* into = layer.canvas()) moon_glow(*into, layer.state, reach, reach, m);
      palette.moon_glow = layer.snapshot();
      palette.moon_glow_size = m;
    }
    canvas.draw_image(palette.moon_glow, mx - reach, my - reach, dori_canvas::gfx::Sampling::Nearest,
                      dori_canvas::gfx::Paint{});
  }
  fill(canvas, state, Colour::web("#EFE2DC", 1), mx, my, m, m);
  const Colour crater = Colour::web("#D8C8C2", 1);
  fill(canvas, state, crater, mx + 0.25 * m, my + 0.3 * m, 0.2 * m, 0.2 * m);
  fill(canvas, state, crater, mx + 0.6 * m, my + 0.6 * m, 0.15 * m, 0.15 * m);
}

void clouds(const Palette& palette, dori_canvas::gfx::Canvas& canvas, ctx::State& state, double w, double h,
            double s, double t, double p) {
  const Colour colour = toward(palette.tone2, palette.tone1, 0.18).derive_color(1, 1, 0.5);
  // The extra 300 hides the wrap: x runs from -150 to about w + 150, and a cloud covers x to x +
  // 100, so it jumps only while wholly outside the canvas.
  const std::int64_t period = std::max<std::int64_t>(to_long(w + 300), 1);
  constexpr double kStart[] = {0, 337, 674, 1011};
  constexpr double kSpeed[] = {6, 8, 10, 12};
  constexpr double kHeight[] = {0.12, 0.19, 0.26, 0.33};
  for (std::size_t k = 0; k < 4; ++k) {
    // Time carries clouds right, each at its own speed, while scrolling shifts them left.
    const double x = static_cast<double>(floor_mod(to_long(kStart[k] + kSpeed[k] * t - 0.04 * s), period)) - 150;
    const double y = 0.35 * p + kHeight[k] * h;
    fill(canvas, state, colour, x, y, 80, 10);
    fill(canvas, state, colour, x + 20, y - 10, 40, 10);
    fill(canvas, state, colour, x + 50, y + 10, 50, 10);
  }
}

// One range of hills. Level and amplitude are fractions of the canvas height, measured downwards;
// scroll is the share of the scroll distance it moves by; the tree sizes are in pixels.
struct Layer {
  double level;
  double amplitude;
  double scroll;
  double tree_height;  // 0: no trees
  double tree_width;
};
// From far to near: later layers sit lower and scroll faster, which gives the depth. The order
// must match palette.hill_colors.
constexpr Layer kLayers[] = {{0.527, 0.114, 0.1, 0, 0}, {0.618, 0.1, 0.22, 18, 13.2}, {0.723, 0.077, 0.38, 30, 19.2}};
constexpr double kTiers[] = {1, 0.78, 0.56, 0.34};

// Stacks four ever narrower tiers upwards from the ground at top, centred on the 12 pixel column
// at c. The colour is whatever state.fill holds, so hills must have set it. The hash q also sets
// the height: at q = 0.1 the tree is 0.9 of tree_height.
void pine(dori_canvas::gfx::Canvas& canvas, ctx::State& state, const Layer& layer, double c, double top, double q) {
  const double hh = (2 * q + 0.7) * layer.tree_height;
  for (std::size_t i = 0; i < 4; ++i) {
    const double x = std::floor(c + 6 - layer.tree_width * kTiers[i] / 2);
    const double y = top - static_cast<double>(i + 1) * hh / 4;
    const double tw = std::ceil(layer.tree_width * kTiers[i]);
    // One pixel more than the tier's share, so tiers overlap and no gap shows between them.
    const double th = std::ceil(hh / 4 + 1);
    if (tw > 0 && th > 0) ctx::Context::fill_rect(canvas, state, x, y, tw, th);
  }
}

void hills(const Palette& palette, dori_canvas::gfx::Canvas& canvas, ctx::State& state, double w, double h, double s,
           double t, double p) {
  for (std::uint64_t k = 0; k < 3; ++k) {
    const Layer& layer = kLayers[k];
    // Distance travelled: nearer layers also drift faster with time, at 2, 3 and 4 pixels per unit
    // of t.
    const double o = static_cast<double>(k + 2) * t + layer.scroll * s;
    const double base = (0.3 * static_cast<double>(k) + 0.5) * p + layer.level * h;
    const double amplitude = layer.amplitude * h;
    const double scale = 0.32 * h;
    state.fill = palette.hill_colors[k];
    const bool trees = layer.tree_height > 0 && palette.tree_density > 0.05;
    // On whole pixels the opaque columns between two trees are filled in
    // one: filled one after another in one opaque colour, their union is
    // that colour all the same. A tree is drawn between the columns on
    // each side of it, as before.
    const bool together = reuse_pictures(canvas, state) && palette.hill_colors[k].opacity == 1 && h == std::floor(h);
    const dori_canvas::gfx::Matrix& m = canvas.total_matrix();
    std::vector<dori_canvas::gfx::Rect> columns;
    // Paints the gathered columns in one go by clipping to them, then empties the list for the
    // next run. State.fill must still be the hill colour here.
    const auto fill_columns = [&] {
      if (columns.empty()) return;
      const int saved = canvas.save();
      canvas.clip_boxes(columns);
      canvas.draw_paint(ctx::Context::make_paint(state, state.fill, dori_canvas::gfx::Rect{0, 0, w, h}));
      canvas.restore_to_count(saved);
      columns.clear();
    };
    // Starts left of the canvas at a place where u is a multiple of 12, so columns are tied to the
    // ground and slide with it instead of changing height in place. For o = 30, c starts at -18
    // and u at 12.
    for (double c = -12 - std::fmod(o, 12); c < w + 12; c += 12) {
      const double u = o + c;
      // The noise moves the top by at most the amplitude either way; rounding to steps of 12 gives
      // the blocky outline.
      const double top = 12 * round_half_up((base - (hill_noise(k, u / scale) - 0.5) * 2 * amplitude) / 12);
      if (h - top > 0) {
        if (together) {
          // The boxes are in the canvas's final pixels, hence the added translation. The width of
          // 13 overlaps the next column by one.
          columns.push_back({std::floor(c) + m.x0, top + m.y0, std::floor(c) + 13 + m.x0, h + m.y0});
        } else {
          ctx::Context::fill_rect(canvas, state, std::floor(c), top, 13, h - top);
        }
      }
      if (!trees) continue;
      // Hashed from the ground column and the layer, so a tree keeps its place and height while it
      // scrolls. At density 1 about 22 in 100 columns carry one.
      const double q = unit(0x28b7bd766a05068bULL + k * kGamma + cell(u / 12) * kM1);
      if (q < 0.22 * palette.tree_density) {
        fill_columns();
        pine(canvas, state, layer, c, top, q);
      }
    }
    fill_columns();
    // After the middle layer, so the mist veils the two far layers while the nearest is painted
    // over it.
    if (k == 1 && w > 0 && h > 0) {
      const double y0 = 0.57 * h + p;
      fill(canvas, state,
           ctx::LinearGradient{0, y0, 0, 0.82 * h + p, false, ctx::CycleMethod::NoCycle,
                               {{0.0, clear_of(palette.mist_color)},
                                {0.5, palette.mist_color},
                                {1.0, clear_of(palette.mist_color)}}},
           0, y0, w, 0.25 * h);
    }
  }
}

// The stride is in bytes and a pixel takes four; alpha is the top byte. One pixel short of full
// alpha is enough for false.
bool opaque(const dori_canvas::gfx::Image& picture) {
  const std::size_t words = static_cast<std::size_t>(picture.stride()) / 4;
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint32_t* row = picture.pixels() + static_cast<std::size_t>(y) * words;
    for (int x = 0; x < picture.width(); ++x) {
      if ((row[x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

// A picture of the gradient over w x h: where it runs straight down, each
// row has one colour at every x, so a column of it is filled and each row
// set to its pixel (a gradient worked out for h pixels rather than w x h as
// the tint moves); else it is filled whole. Empty when none could be made;
// whether every pixel is opaque.
std::pair<dori_canvas::gfx::Image, bool> sky_picture(const ctx::LinearGradient& gradient, double w, double h) {
  const bool down = !gradient.proportional && gradient.start_x == gradient.end_x;
  dori_canvas::gfx::Image filled = gradient_picture(gradient, 0, down ? 1 : static_cast<int>(w), static_cast<int>(h));
  if (!filled) return {};
  const bool opaque_fill = opaque(filled);
  if (!down) return {std::move(filled), opaque_fill};
  dori_canvas::gfx::Image rows = dori_canvas::gfx::Image::create(static_cast<int>(w), static_cast<int>(h));
  if (!rows) return {};
  // Rows are stepped by stride, which need not equal the width.
  const std::size_t column_words = static_cast<std::size_t>(filled.stride()) / 4;
  const std::size_t row_words = static_cast<std::size_t>(rows.stride()) / 4;
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
    std::fill_n(rows.pixels() + y * row_words, static_cast<std::size_t>(w), filled.pixels()[y * column_words]);
  }
  // The pixels were written straight into memory, not through a canvas, so the image has to be
  // told.
  rows.mark_dirty();
  return {std::move(rows), opaque_fill};
}

// The sky's gradient over the whole canvas: filled once into a picture of
// the canvas size and put down again while the gradient stays, unless the
// canvas is shaken by a fraction of a pixel or the size is not whole.
void draw_sky(Palette& palette, dori_canvas::gfx::Canvas& canvas, ctx::State& state, double w, double h) {
  const bool whole = w == std::floor(w) && h == std::floor(h) && reuse_pictures(canvas, state);
  if (!whole) {
    fill(canvas, state, *palette.sky_gradient, 0, 0, w, h);
    return;
  }
  if (!palette.sky_picture || palette.sky_picture.width() != w || palette.sky_picture.height() != h) {
    // Both are set together, so the flag always belongs to the picture held. After a failure the
    // picture is empty and the next frame tries again.
    std::tie(palette.sky_picture, palette.sky_opaque) = sky_picture(*palette.sky_gradient, w, h);
    if (!palette.sky_picture) {
      fill(canvas, state, *palette.sky_gradient, 0, 0, w, h);
      return;
    }
  }
  // An opaque picture over anything leaves itself: it is copied.
  dori_canvas::gfx::Paint copy;
  if (palette.sky_opaque) copy.blend = dori_canvas::gfx::BlendMode::Src;
  const dori_canvas::gfx::Rect whole_sky{0, 0, w, h};
  canvas.draw_image_rect(palette.sky_picture, whole_sky, whole_sky, dori_canvas::gfx::Sampling::Nearest, copy, false);
}

}  // namespace

// To be called again whenever tone1 or tone2 changes, as hills only reads the results. Entries run
// from the far layer to the near one.
void recolor_hills(Palette& palette) {
  const Colour& a = palette.tone1;
  const Colour& b = palette.tone2;
  palette.hill_colors = {toward(b, a, 0.36), toward(b, a, 0.21), toward(b, a, 0.11)};
  palette.mist_color = toward(b, a, 0.4).derive_color(1, 1, 0.22);
}

// The backdrop moves by 4 hundredths of the offset, the other way: 1000 gives -40. h must not be
// negative, or the limits of the clamp would change places.
double parallax(double offset, double h) { return std::clamp(-0.04 * offset, -0.3 * h, 0.5 * h); }

// A whole number of pixels, never under 14: h = 720 gives 40, h = 200 gives 14.
double moon_size(double h) { return std::max(round_half_up(0.055 * h), 14.0); }

dori_canvas::gfx::Image gradient_picture(const ctx::LinearGradient& gradient, double top, int w, int h) {
  // Filled into a surface whose pixels become the picture.
  std::unique_ptr<dori_canvas::gfx::Surface> layer = dori_canvas::gfx::Surface::make(w, h);
  if (!layer) return {};
  // Shifts the drawing up so that the picture's first row is the gradient's row at top.
  layer->canvas().translate(0, -top);
  // A new state, so the caller's opacity and blend mode do not get into the picture.
  ctx::State fresh;
  fill(layer->canvas(), fresh, gradient, 0, top, w, h);
  return dori_canvas::gfx::Surface::into_image(std::move(layer));
}

void draw_backdrop(Palette& palette, dori_canvas::gfx::Canvas& canvas, ctx::State& state, double w, double h,
                   double scroll, double offset, double t) {
  const double p = parallax(offset, h);
  // Only the height is compared, so new tones reach the sky once sky_gradient has been emptied.
  // The picture is dropped with the gradient, since draw_sky checks just its size.
  if (!palette.sky_gradient || palette.sky_height != h) {
    palette.sky_gradient = sky(palette, h);
    palette.sky_height = h;
    palette.sky_picture = {};
  }
  if (w > 0 && h > 0) draw_sky(palette, canvas, state, w, h);
  stars(palette, canvas, state, w, h, scroll, t, p);
  moon(palette, canvas, state, w, h, scroll, p);
  clouds(palette, canvas, state, w, h, scroll, t, p);
  hills(palette, canvas, state, w, h, scroll, t, p);
}

}  // namespace dori_world::shared
