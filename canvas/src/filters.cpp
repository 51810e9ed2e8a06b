/*
 * Builds graphs of image filters and runs them on the CPU over premultiplied 32-bit pixels. The
 * factory functions only record a kind, its numbers and its inputs; apply then walks the graph
 * from the result back to the source, where a null input stands for the source image. An image
 * travels with its pixel position, so filters can grow or shift it while the content stays
 * aligned. Lengths are stored in user units and scaled by the transform when the filter runs. The
 * shadow filters are combinations of the simpler kinds, while warp and adjust_pixel can also be
 * called directly.
 */
#include "dori/canvas/filters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dori_canvas::gfx {

namespace {

// Alpha comes first, which the blur relies on when it copies only the first channel of a pixel.
struct Px {
  float a, r, g, b;  // premultiplied, 0..255
};

Px load(std::uint32_t p) {
  return {static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 0xff), static_cast<float>((p >> 8) & 0xff),
          static_cast<float>(p & 0xff)};
}

std::uint32_t byte(float v, float limit) {
  // Adding 0.5 before the truncating cast rounds to nearest: 127.6 becomes 128.
  return static_cast<std::uint32_t>(std::clamp(v, 0.0f, limit) + 0.5f);
}

std::uint32_t store(Px p) {
  const std::uint32_t a = byte(p.a, 255.0f);
  // Colours are limited by the alpha as stored, after rounding, because a premultiplied colour
  // must not exceed its alpha. With alpha 100.4 and red 100.4, both end up as 100.
  const auto lim = static_cast<float>(a);
  return (a << 24) | (byte(p.r, lim) << 16) | (byte(p.g, lim) << 8) | byte(p.b, lim);
}

// Rows of an image as spans of words, whatever its stride.
std::uint32_t* row(Image& img, int y) {
  // The stride counts bytes, so the offset is applied to a byte pointer before going back to
  // words.
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(img.pixels()) +
                                          static_cast<std::ptrdiff_t>(y) * img.stride());
}
const std::uint32_t* row(const Image& img, int y) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(img.pixels()) +
                                                static_cast<std::ptrdiff_t>(y) * img.stride());
}

// Per-pixel map of an image into a new one of the same size.
template <class F>
Placed map_pixels(const Placed& in, F&& f) {
  Placed out{Image::create(in.image.width(), in.image.height()), in.x, in.y};
  // When the new image cannot be created, the result has no image, which later steps test for.
  if (!out.image) return out;
  for (int y = 0; y < in.image.height(); ++y) {
    const std::uint32_t* s = row(in.image, y);
    std::uint32_t* d = row(out.image, y);
    for (int x = 0; x < in.image.width(); ++x) d[x] = f(s[x]);
  }
  // The pixels were written directly in memory, so the image has to be told before the drawing
  // layer uses it again.
  out.image.mark_dirty();
  return out;
}

// A copy grown by `pad` transparent pixels on every side.
Placed padded(const Placed& in, int pad) {
  if (pad <= 0 || !in.image) return in;
  // The position moves back by the same amount as the border, so the content stays where it was.
  Placed out{Image::create(in.image.width() + 2 * pad, in.image.height() + 2 * pad), in.x - pad, in.y - pad};
  if (!out.image) return in;
  for (int y = 0; y < in.image.height(); ++y) {
    // Only the inner area is written; the border relies on a new image starting out zeroed.
    std::memcpy(row(out.image, y + pad) + pad, row(in.image, y), static_cast<std::size_t>(in.image.width()) * 4);
  }
  out.image.mark_dirty();
  return out;
}

// `fg` composited onto `bg` over the union of their areas.
Placed composite(const Placed& bg, const Placed& fg, BlendMode mode) {
  // Under SrcOver a missing side leaves the other unchanged, which lets a merge start from an
  // empty accumulator.
  if (!fg.image) return mode == BlendMode::SrcOver ? bg : Placed{};
  if (!bg.image) return mode == BlendMode::SrcOver ? fg : Placed{};
  const int left = std::min(bg.x, fg.x);
  const int top = std::min(bg.y, fg.y);
  // The union covers both images: a background from 0 to 10 and a foreground from -3 to 2 give
  // left -3 and width 13.
  const int right = std::max(bg.x + bg.image.width(), fg.x + fg.image.width());
  const int bottom = std::max(bg.y + bg.image.height(), fg.y + fg.image.height());
  Placed out{Image::create(right - left, bottom - top), left, top};
  if (!out.image) return {};
  struct View {
    const unsigned char* data;
    int x, y, w, h, stride;
  };
  auto view = [](const Placed& p) {
    return View{reinterpret_cast<const unsigned char*>(p.image.pixels()), p.x, p.y, p.image.width(), p.image.height(),
                p.image.stride()};
  };
  const View fv = view(fg);
  const View bv = view(bg);
  auto at = [](const View& v, int x, int y) -> std::uint32_t {
    const int ix = x - v.x;
    const int iy = y - v.y;
    // Outside its own area an image reads as transparent, so the loop below needs no special cases
    // at the borders.
    if (ix < 0 || iy < 0 || ix >= v.w || iy >= v.h) return 0;
    return reinterpret_cast<const std::uint32_t*>(v.data + static_cast<std::ptrdiff_t>(iy) * v.stride)[ix];
  };
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* d = row(out.image, y - top);
    for (int x = left; x < right; ++x) {
      const std::uint32_t fw = at(fv, x, y);
      const std::uint32_t bw = at(bv, x, y);
      // Shortcuts for pixels whose result is simply one of the two inputs. They skip the trip
      // through floats and apply to SrcOver alone, since other modes weigh the source by the
      // background's alpha.
      if (mode == BlendMode::SrcOver && (fw >> 24 == 255 || bw == 0)) {
        d[x - left] = fw;
        continue;
      }
      if (mode == BlendMode::SrcOver && fw == 0) {
        d[x - left] = bw;
        continue;
      }
      const Px s = load(fw);
      const Px b = load(bw);
      float fs = 1;  // weight of the source
      float fb = 1;  // weight of the background
      switch (mode) {
        case BlendMode::SrcIn: fs = b.a / 255; fb = 0; break;
        // The two weights together keep the background's alpha: a source alpha of 255 over 128
        // gives 255 * 128 / 255 + 0 = 128. So nothing appears where the background is empty.
        case BlendMode::SrcATop: fs = b.a / 255; fb = 1 - s.a / 255; break;
        default: fs = 1; fb = 1 - s.a / 255; break;
      }
      d[x - left] = store({s.a * fs + b.a * fb, s.r * fs + b.r * fb, s.g * fs + b.g * fb, s.b * fs + b.b * fb});
    }
  }
  out.image.mark_dirty();
  return out;
}

// Box widths of three passes that approximate a Gaussian of `sigma`.
std::array<int, 3> box_sizes(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int wl = static_cast<int>(std::floor(ideal));
  // Widths must be odd so that each box is centred on its pixel; an even width would shift the
  // image by half a pixel.
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  // Counts how many of the three passes use the narrower box. For sigma 10, ideal is about 20.02,
  // so wl is 19 and wu is 21; m is -120 / -80 = 1.5, rounded to 2, which gives 19, 19, 21.
  const double m = std::round((12 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4));
  std::array<int, 3> out{};
  for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] = i < m ? wl : wu;
  return out;
}

// One line of four interleaved channels blurred in place; `tmp` holds n*4.
void blur_line(float* line, float* tmp, int n, double sigma, int ch) {
  // Small blurs use a true Gaussian kernel, as box widths are too coarse there. Sigma 1 gives
  // radius 3 and seven weights. Sigma must be above 0 because it is a divisor, and the callers
  // check that.
  if (sigma < 2.0) {
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> k(static_cast<std::size_t>(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[static_cast<std::size_t>(i + r)] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
    // The weights are scaled to add up to 1, so a flat area keeps its value.
    for (float& v : k) v = static_cast<float>(v / sum);
    for (int x = 0; x < n; ++x) {
      float acc[4] = {0, 0, 0, 0};
      // Samples beyond the line count as 0 and the weights are not rescaled, so the ends fade
      // towards transparent.
      const int lo = std::max(-r, -x);
      const int hi = std::min(r, n - 1 - x);
      for (int i = lo; i <= hi; ++i) {
        const float w = k[static_cast<std::size_t>(i + r)];
        const float* p = line + (x + i) * ch;
        for (int c = 0; c < ch; ++c) acc[c] += w * p[c];
      }
      // Results go to the scratch line because later pixels still need the unblurred samples.
      std::memcpy(tmp + x * ch, acc, sizeof(float) * static_cast<std::size_t>(ch));
    }
    std::memcpy(line, tmp, static_cast<std::size_t>(n * ch) * sizeof(float));
    return;
  }
  // Each pass keeps a running sum, so its cost does not depend on the box width. The passes work
  // on each other's output, which is why the line is copied back after each one.
  for (int w : box_sizes(sigma)) {
    const int r = (w - 1) / 2;
    const float inv = 1.0f / static_cast<float>(w);
    float acc[4] = {0, 0, 0, 0};
    auto value = [&](int i, int c) { return (i < 0 || i >= n) ? 0.0f : line[i * ch + c]; };
    // Primes the sum with the window one step before pixel 0, so the main loop can treat the first
    // pixel like the rest.
    for (int i = -r - 1; i < r; ++i) {
      for (int c = 0; c < ch; ++c) acc[c] += value(i, c);
    }
    for (int x = 0; x < n; ++x) {
      for (int c = 0; c < ch; ++c) {
        // With w 5, r is 2: at x 10 sample 12 enters and sample 7 leaves, so the sum covers 8 to
        // 12.
        acc[c] += value(x + r, c) - value(x - r - 1, c);
        tmp[x * ch + c] = acc[c] * inv;
      }
    }
    std::memcpy(line, tmp, static_cast<std::size_t>(n * ch) * sizeof(float));
  }
}

float hue_sector(float h6, int sector, float s, float v, int channel) {
  const float f = h6 - std::floor(h6);
  const float p = v * (1 - s);
  const float q = v * (1 - s * f);
  const float t = v * (1 - s * (1 - f));
  // Each row is a hue sector and each column a channel; the entries index values, so row 0 reads
  // v, t, p for red, green and blue. The sector must lie in 0 to 5.
  static constexpr int kTable[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
  const float values[4] = {v, p, q, t};
  return values[kTable[sector][channel]];
}

}  // namespace

namespace filters {

// Blurs rows and then columns in a float buffer, which avoids rounding to bytes between the two
// passes. The result is larger than the source, and the caller must move its origin back by grow_x
// and grow_y. With alpha_only a single channel is processed and the colours come out as 0.
Image gaussian_blur(const Image& src, double sigma_x, double sigma_y, int& grow_x, int& grow_y, bool alpha_only) {
  const int ch = alpha_only ? 1 : 4;
  const auto cs = static_cast<std::size_t>(ch);
  // Three sigma on each side holds nearly all of the blur: sigma 2.5 adds 8 pixels, so a width of
  // 100 becomes 116.
  grow_x = sigma_x > 0 ? static_cast<int>(std::ceil(3 * sigma_x)) : 0;
  grow_y = sigma_y > 0 ? static_cast<int>(std::ceil(3 * sigma_y)) : 0;
  const int w = src.width() + 2 * grow_x;
  const int h = src.height() + 2 * grow_y;
  Image out = Image::create(w, h);
  if (!out) return out;
  std::vector<float> data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * cs, 0.0f);
  for (int y = 0; y < src.height(); ++y) {
    const std::uint32_t* s = row(src, y);
    float* d = data.data() + (static_cast<std::size_t>(y + grow_y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(grow_x)) * cs;
    for (int x = 0; x < src.width(); ++x) {
      const Px p = load(s[x]);
      const float v[4] = {p.a, p.r, p.g, p.b};
      std::memcpy(d + x * ch, v, sizeof(float) * cs);
    }
  }
  std::vector<float> tmp(static_cast<std::size_t>(std::max(w, h)) * cs);
  if (sigma_x > 0) {
    // The added rows above and below are still zero at this point, so the horizontal pass can skip
    // them. The vertical pass has to visit every column, as the first pass has spread colour
    // sideways.
    for (int y = grow_y; y < h - grow_y; ++y) blur_line(data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * cs, tmp.data(), w, sigma_x, ch);
  }
  if (sigma_y > 0) {
    std::vector<float> col(static_cast<std::size_t>(h) * cs);
    auto cell = [&](int x, int y) { return &data[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * cs]; };
    for (int x = 0; x < w; ++x) {
      // A column is gathered into a contiguous line so that blur_line can serve both directions.
      for (int y = 0; y < h; ++y) std::memcpy(&col[static_cast<std::size_t>(y) * cs], cell(x, y), cs * sizeof(float));
      blur_line(col.data(), tmp.data(), h, sigma_y, ch);
      for (int y = 0; y < h; ++y) std::memcpy(cell(x, y), &col[static_cast<std::size_t>(y) * cs], cs * sizeof(float));
    }
  }
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = row(out, y);
    const float* s = data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * cs;
    for (int x = 0; x < w; ++x) {
      d[x] = alpha_only ? byte(s[x], 255.0f) << 24 : store({s[x * 4], s[x * 4 + 1], s[x * 4 + 2], s[x * 4 + 3]});
    }
  }
  out.mark_dirty();
  return out;
}

// Removes the premultiplication, applies contrast, then hue, saturation and brightness, and
// multiplies the unchanged alpha back in. The order matters, because hue and saturation are
// computed from the colour after contrast.
std::uint32_t adjust_pixel(std::uint32_t pixel, float hue, float saturation, float brightness, float contrast) {
  const Px p = load(pixel);
  const float alpha = p.a / 255;
  float c[3] = {p.r / 255, p.g / 255, p.b / 255};
  // A fully transparent pixel has no colour to recover, and dividing by its alpha would give NaN.
  if (alpha > 0) {
    for (float& v : c) v /= alpha;
  }
  // Contrast spreads values around mid-grey: with 1.5, a channel of 0.7 becomes 0.8 and 0.5 stays
  // put.
  for (float& v : c) v = (v - 0.5f) * contrast + 0.5f;
  const float mx = std::max({c[0], c[1], c[2]});
  const float mn = std::min({c[0], c[1], c[2]});
  float v = mx;
  float s = 0;
  float h = 0;
  if (mx > mn) {
    s = (mx - mn) / mx;
    const float rc = (mx - c[0]) / (mx - mn);
    const float gc = (mx - c[1]) / (mx - mn);
    const float bc = (mx - c[2]) / (mx - mn);
    h = c[0] == mx ? bc - gc : c[1] == mx ? 2 + rc - bc : 4 + gc - rc;
    h /= 6;
    if (h < 0) h += 1;
  }
  // The shift is a fraction of a full turn, so 0.5 takes red to cyan.
  h += hue;
  if (h < 0) {
    h += 1;
  } else if (h > 1) {
    h -= 1;
  }
  if (saturation > 1) {
    // Above 1 the value moves part of the way to full rather than being multiplied: 0.4 with 1.5
    // becomes 0.4 + 0.6 * 0.5 = 0.7. Brightness does the same below and also lowers saturation, so
    // that colours approach white.
    s += (1 - s) * (saturation - 1);
  } else {
    s *= saturation;
  }
  if (brightness > 1) {
    const float b = brightness - 1;
    s *= 1 - b;
    v += (1 - v) * b;
  } else {
    v *= brightness;
  }
  // Contrast can push channels outside 0 to 1, so both values are limited before the conversion
  // back.
  s = std::clamp(s, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const float h6 = (h - std::floor(h)) * 6;
  const int sector = std::clamp(static_cast<int>(std::floor(h6)), 0, 5);
  return store({p.a, hue_sector(h6, sector, s, v, 0) * p.a, hue_sector(h6, sector, s, v, 1) * p.a,
                hue_sector(h6, sector, s, v, 2) * p.a});
}

// Works backwards: it finds the area the transformed image covers, then maps each pixel there
// through the inverse to sample the source. This leaves no holes where the image is enlarged. A
// matrix without an inverse or an area outside the clip gives an empty result.
Placed warp(const Placed& source, const Matrix3& m, const Rect& clip) {
  const auto inv = m.inverse();
  if (!source.image || !inv) return {};
  const double w = source.image.width();
  const double h = source.image.height();
  const double sx = source.x;
  const double sy = source.y;
  std::array<Point, 4> corners{{{sx, sy}, {sx + w, sy}, {sx + w, sy + h}, {sx, sy + h}}};
  for (Point& c : corners) {
    const auto q = m.map(c);
    if (!q) return {};  // the quad crosses the horizon: nothing sensible to show
    c = *q;
  }
  const Rect box = Rect::bounding(corners);
  // Rounding outwards keeps partly covered edge pixels.
  const int left = static_cast<int>(std::floor(std::max(box.left, clip.left)));
  const int top = static_cast<int>(std::floor(std::max(box.top, clip.top)));
  const int right = static_cast<int>(std::ceil(std::min(box.right, clip.right)));
  const int bottom = static_cast<int>(std::ceil(std::min(box.bottom, clip.bottom)));
  if (right <= left || bottom <= top) return {};
  Placed out{Image::create(right - left, bottom - top), left, top};
  if (!out.image) return {};
  const int iw = source.image.width();
  const int ih = source.image.height();
  auto texel = [&](int x, int y) -> Px {
    // Texels outside the source are transparent, so the bilinear mix below softens the edges.
    if (x < 0 || y < 0 || x >= iw || y >= ih) return {0, 0, 0, 0};
    return load(row(source.image, y)[x]);
  };
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* d = row(out.image, y - top);
    for (int x = left; x < right; ++x) {
      const auto p = inv->map({x + 0.5, y + 0.5});
      if (!p) continue;
      // Sampling happens at pixel centres, and the 0.5 turns a centre back into a texel index.
      // Under the identity, with the source at 0, pixel 3 gives u = 3 and copies texel 3 exactly.
      const double u = p->x - sx - 0.5;
      const double v = p->y - sy - 0.5;
      // Keeps points with at least one neighbour inside the source. The negated form also rejects
      // NaN, and the bounds keep the casts to int in range.
      if (!(u > -1 && v > -1 && u < iw && v < ih)) continue;
      const int x0 = static_cast<int>(std::floor(u));
      const int y0 = static_cast<int>(std::floor(v));
      const auto fx = static_cast<float>(u - x0);
      const auto fy = static_cast<float>(v - y0);
      const Px a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), e = texel(x0 + 1, y0 + 1);
      auto mixc = [&](float pa, float pb, float pc, float pe) {
        return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pe * fx) * fy;
      };
      d[x - left] = store({mixc(a.a, b.a, c.a, e.a), mixc(a.r, b.r, c.r, e.r), mixc(a.g, b.g, c.g, e.g),
                           mixc(a.b, b.b, c.b, e.b)});
    }
  }
  out.image.mark_dirty();
  return out;
}

}  // namespace filters

FilterPtr ImageFilter::blur(double sigma_x, double sigma_y, FilterPtr input) {
  std::shared_ptr<ImageFilter> f(new ImageFilter());
  f->kind_ = Kind::Blur;
  // A negative or non-finite sigma is stored as 0, which run_blur treats as no blur in that
  // direction.
  f->values_[0] = std::isfinite(sigma_x) ? static_cast<float>(std::max(sigma_x, 0.0)) : 0.0f;
  f->values_[1] = std::isfinite(sigma_y) ? static_cast<float>(std::max(sigma_y, 0.0)) : 0.0f;
  f->inputs_ = {std::move(input)};
  return f;
}

// The matrix has four rows of five: weights for red, green, blue and alpha, then a constant, all
// on a 0 to 1 scale without premultiplication. A pad adds a transparent border first, for matrices
// that turn transparent pixels into visible ones.
FilterPtr ImageFilter::color_matrix(const std::array<float, 20>& m, FilterPtr input, double pad) {
  std::shared_ptr<ImageFilter> f(new ImageFilter());
  f->kind_ = Kind::ColorMatrix;
  f->values_ = m;
  f->inputs_ = {std::move(input)};
  if (pad > 0 && std::isfinite(pad)) f->pad_ = static_cast<float>(std::min(pad, 1e4));
  return f;
}

FilterPtr ImageFilter::color_adjust(float hue, float saturation, float brightness, float contrast, FilterPtr input) {
  std::shared_ptr<ImageFilter> f(new ImageFilter());
  f->kind_ = Kind::ColorAdjust;
  f->values_[0] = hue;
  f->values_[1] = saturation;
  f->values_[2] = brightness;
  f->values_[3] = contrast;
  f->inputs_ = {std::move(input)};
  return f;
}

FilterPtr ImageFilter::offset(double dx, double dy, FilterPtr input) {
  std::shared_ptr<ImageFilter> f(new ImageFilter());
  f->kind_ = Kind::Offset;
  f->values_[0] = std::isfinite(dx) ? static_cast<float>(dx) : 0.0f;
  f->values_[1] = std::isfinite(dy) ? static_cast<float>(dy) : 0.0f;
  f->inputs_ = {std::move(input)};
  return f;
}

// Inputs are listed from bottom to top.
FilterPtr ImageFilter::merge(std::vector<FilterPtr> inputs) {
  std::shared_ptr<ImageFilter> f(new ImageFilter());
  f->kind_ = Kind::Merge;
  f->inputs_ = std::move(inputs);
  return f;
}

FilterPtr ImageFilter::blend(BlendMode mode, FilterPtr background, FilterPtr foreground) {
  std::shared_ptr<ImageFilter> f(new ImageFilter());
  f->kind_ = Kind::Blend;
  f->mode_ = mode;
  f->inputs_ = {std::move(background), std::move(foreground)};
  return f;
}

FilterPtr ImageFilter::tint(Rgba color, FilterPtr input) {
  std::shared_ptr<ImageFilter> f(new ImageFilter());
  f->kind_ = Kind::Tint;
  f->values_ = {color.r, color.g, color.b, color.a};
  f->inputs_ = {std::move(input)};
  return f;
}

namespace {

FilterPtr spread_filter(double spread, FilterPtr input) {
  if (!(spread > 0)) return input;
  // Alpha is multiplied by this factor and then capped at 1 by the matrix step. A spread of 0.5
  // gives 2, so alpha 0.3 becomes 0.6 and 0.5 or more becomes solid. The cap of 0.996 keeps the
  // divisor above 0 and the factor at 250 or less.
  const double factor = 1.0 / (1.0 - std::min(spread, 0.996));
  std::array<float, 20> m{};
  m[18] = static_cast<float>(factor);
  // Keep the colour so the tint sees the same pixels.
  m[0] = m[6] = m[12] = 1;
  return ImageFilter::color_matrix(m, std::move(input));
}

}  // namespace

FilterPtr ImageFilter::drop_shadow(Rgba color, double sigma, double spread, double dx, double dy) {
  // Without a blur, a zero offset passes the source through unchanged.
  FilterPtr start = sigma > 0 ? blur(sigma, sigma) : offset(0, 0);
  FilterPtr shadow = offset(dx, dy, tint(color, spread_filter(spread, std::move(start))));
  // The null entry is the source itself, drawn last and so on top of its shadow.
  return merge({std::move(shadow), nullptr});
}

FilterPtr ImageFilter::inner_shadow(Rgba color, double sigma, double spread, double dx, double dy) {
  std::array<float, 20> invert{};
  // Turns alpha into 1 - alpha, so the shadow is cast by everything outside the shape.
  invert[18] = -1;
  invert[19] = 1;
  // The inverted area must extend far enough that its outer border, once shifted and blurred, does
  // not reach the shape. With dx 4, dy -3 and sigma 5 the border is 4 + 15 + 2 = 21.
  const double reach = std::max(std::fabs(dx), std::fabs(dy)) + 3 * std::max(sigma, 0.0) + 2;
  FilterPtr shadow = offset(dx, dy, color_matrix(invert, nullptr, reach));
  if (sigma > 0) shadow = blur(sigma, sigma, std::move(shadow));
  shadow = tint(color, spread_filter(spread, std::move(shadow)));
  // The null background is the source, and SrcATop keeps the shadow within it.
  return blend(BlendMode::SrcATop, nullptr, std::move(shadow));
}

Placed ImageFilter::run_blur(const Placed& source, const Matrix& ctm, bool alpha_only) const {
  Placed in = (inputs_.empty() || !inputs_[0]) ? source : inputs_[0]->apply(source, ctm);
  const double sx = values_[0] * ctm.scale_x();
  const double sy = values_[1] * ctm.scale_y();
  if (!in.image || (!(sx > 0) && !(sy > 0))) return in;
  int gx = 0;
  int gy = 0;
  // The cap of 500 limits the growth to 1500 pixels on each side, and with it the memory used.
  Image out = filters::gaussian_blur(in.image, std::min(sx, 500.0), std::min(sy, 500.0), gx, gy, alpha_only);
  return {out, in.x - gx, in.y - gy};
}

Placed ImageFilter::apply(const Placed& source, const Matrix& ctm) const {
  auto input = [&](std::size_t i) -> Placed {
    if (i >= inputs_.size() || !inputs_[i]) return source;
    return inputs_[i]->apply(source, ctm);
  };
  switch (kind_) {
    case Kind::Blur: return run_blur(source, ctm, false);
    case Kind::ColorMatrix: {
      const auto& m = values_;
      Placed in = input(0);
      // The pad is in user units, so it follows the larger scale of the transform and is rounded
      // up.
      if (pad_ > 0) {
        in = padded(in, static_cast<int>(std::ceil(pad_ * std::max(ctm.scale_x(), ctm.scale_y()))));
      }
      return map_pixels(in, [&m](std::uint32_t word) {
        const Px p = load(word);
        const float a = p.a / 255;
        // The matrix expects plain colours, so premultiplication is undone here and restored in
        // the store call. A transparent pixel counts as black.
        const float c[4] = {a > 0 ? p.r / p.a : 0, a > 0 ? p.g / p.a : 0, a > 0 ? p.b / p.a : 0, a};
        float o[4];
        for (int r = 0; r < 4; ++r) {
          o[r] = std::clamp(m[r * 5] * c[0] + m[r * 5 + 1] * c[1] + m[r * 5 + 2] * c[2] + m[r * 5 + 3] * c[3] + m[r * 5 + 4], 0.0f, 1.0f);
        }
        return store({o[3] * 255, o[0] * o[3] * 255, o[1] * o[3] * 255, o[2] * o[3] * 255});
      });
    }
    case Kind::ColorAdjust: {
      const auto& v = values_;
      return map_pixels(input(0), [&v](std::uint32_t word) {
        return filters::adjust_pixel(word, v[0], v[1], v[2], v[3]);
      });
    }
    case Kind::Offset: {
      Placed in = input(0);
      // Maps a vector rather than a point, so the transform's translation is left out. The shift
      // is then rounded to whole pixels, which moves the image without resampling it.
      const Point d = ctm.map_vector({values_[0], values_[1]});
      in.x += static_cast<int>(std::lround(std::clamp(d.x, -1e6, 1e6)));
      in.y += static_cast<int>(std::lround(std::clamp(d.y, -1e6, 1e6)));
      return in;
    }
    case Kind::Merge: {
      Placed acc;
      for (std::size_t i = 0; i < inputs_.size(); ++i) acc = composite(acc, input(i), BlendMode::SrcOver);
      return acc;
    }
    case Kind::Blend: return composite(input(0), input(1), mode_);
    case Kind::Tint: {
      const float a = std::clamp(values_[3], 0.0f, 1.0f);
      const float r = std::clamp(values_[0], 0.0f, 1.0f) * a;
      const float g = std::clamp(values_[1], 0.0f, 1.0f) * a;
      const float b = std::clamp(values_[2], 0.0f, 1.0f) * a;
      // A blur feeding the tint needs only its alpha.
      const bool blurred = !inputs_.empty() && inputs_[0] && inputs_[0]->kind_ == Kind::Blur;
      return map_pixels(blurred ? inputs_[0]->run_blur(source, ctm, true) : input(0), [=](std::uint32_t word) {
        const float k = static_cast<float>(word >> 24);
        // The colour was multiplied by its own alpha above, so scaling all four by the mask keeps
        // the result premultiplied: a tint alpha of 0.5 over a mask of 200 gives 100.
        return store({a * k, r * k, g * k, b * k});
      });
    }
  }
  return source;
}

}  // namespace dori_canvas::gfx
