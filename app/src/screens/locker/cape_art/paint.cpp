/*
 * Draws a cape texture of 64 x 32 units from a picture and its settings. For a face, place turns
 * mode, zoom and offsets into a source rectangle, and resample reads that rectangle into opaque
 * pixels over the background. copy_into and paint_edges then write the finished face, its darker
 * copies and its borders into one shared pixel buffer. The face must exist first, because the
 * inside and the edges are taken from it and not from the picture.
 */
#include "dori/launcher/screens/locker/cape_art/paint.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace dori_launcher::screens::locker::cape_art {

namespace {

struct Channels {
  double a = 0, r = 0, g = 0, b = 0;
};

Channels channels(std::uint32_t p) {
  return {static_cast<double>(p >> 24), static_cast<double>((p >> 16) & 0xFFu), static_cast<double>((p >> 8) & 0xFFu),
          static_cast<double>(p & 0xFFu)};
}

// One channel of the four neighbours weighted by fx and fy.
double blend(double p00, double p10, double p01, double p11, double fx, double fy) {
  return std::floor(((p11 * fx + p01 * (1 - fx)) * fy + (p10 * fx + p00 * (1 - fx)) * (1 - fy)) + 0.5);
}

// Pixel centres lie at half coordinates, hence the 0.5 shift: sx = 2.0 gives qx = 1 and fx = 0.5,
// an equal mix of columns 1 and 2. Clamping repeats the outermost pixels at the borders. The
// picture must not be empty, as side - 1 would wrap.
std::uint32_t bilinear(const Picture& picture, double sx, double sy) {
  const double qx = std::floor(sx - 0.5);
  const double qy = std::floor(sy - 0.5);
  const double fx = sx - 0.5 - qx;
  const double fy = sy - 0.5 - qy;
  const auto clamp = [](double v, std::uint32_t side) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(side - 1)));
  };
  const std::uint32_t x0 = clamp(qx, picture.width()), x1 = clamp(qx + 1, picture.width());
  const std::uint32_t y0 = clamp(qy, picture.height()), y1 = clamp(qy + 1, picture.height());
  const Channels p00 = channels(picture.at(x0, y0)), p10 = channels(picture.at(x1, y0));
  const Channels p01 = channels(picture.at(x0, y1)), p11 = channels(picture.at(x1, y1));
  const auto a = static_cast<std::uint32_t>(blend(p00.a, p10.a, p01.a, p11.a, fx, fy));
  const auto r = static_cast<std::uint32_t>(blend(p00.r, p10.r, p01.r, p11.r, fx, fy));
  const auto g = static_cast<std::uint32_t>(blend(p00.g, p10.g, p01.g, p11.g, fx, fy));
  const auto b = static_cast<std::uint32_t>(blend(p00.b, p10.b, p01.b, p11.b, fx, fy));
  return a << 24 | r << 16 | g << 8 | b;
}

// The picture's content box for Fit: pixels of alpha 24 or more that differ
// from a one-colour border; the whole picture without any.
struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};
Box content_box(const Picture& picture) {
  const auto border = border_colour(picture);
  // With a transparent border the alpha test alone finds the content, so no colour is compared.
  const bool by_colour = border && *border != kTransparentKey;
  std::uint32_t left = picture.width(), top = picture.height(), right = 0, bottom = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < picture.height(); ++y) {
    for (std::uint32_t x = 0; x < picture.width(); ++x) {
      const std::uint32_t p = picture.at(x, y);
      if ((p >> 24) < 24 || (by_colour && key_distance(p, *border) < 785)) continue;
      any = true;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Without this return the untouched bounds would give a meaningless box.
  if (!any) return {0, 0, static_cast<double>(picture.width()), static_cast<double>(picture.height())};
  return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left + 1),
          static_cast<double>(bottom - top + 1)};
}

// Writes without bounds checks, so the caller must pass a position where the whole face fits.
// Mirroring reverses each row's reading order only.
void copy_into(std::vector<std::uint32_t>& texture, std::uint64_t texture_width, const Picture& face, std::uint64_t left,
               std::uint64_t top, bool mirrored, double factor) {
  for (std::uint32_t y = 0; y < face.height(); ++y) {
    std::uint32_t* row = texture.data() + (top + y) * texture_width + left;
    for (std::uint32_t x = 0; x < face.width(); ++x) {
      const std::uint32_t p = face.at(mirrored ? face.width() - 1 - x : x, y);
      row[x] = factor == 1.0 ? p : shade(p, factor);
    }
  }
}

}  // namespace

Picture resample(const Picture& picture, std::uint32_t width, std::uint32_t height, const SourceRect& source,
                 bool pixel_art, std::uint32_t background) {
  std::vector<std::uint32_t> out(std::size_t{width} * height);
  if (out.empty()) return Picture::from_pixels(width, height, std::move(out));
  const double ex = source.width / width;
  const double ey = source.height / height;
  const double most = std::max(ex, ey);
  // Shrinking takes n x n samples per output pixel: a ratio of 2.5 gives n = 3, so 9 samples, and
  // n stops at 4. The negated test also sends a NaN ratio to n = 1.
  const int n = pixel_art || !(most > 1) ? 1 : static_cast<int>(std::min(4.0, std::ceil(most)));
  // With several samples the averaging already smooths, so each one reads a single pixel; bilinear
  // is left for enlarging or equal size without pixel_art.
  const bool nearest = pixel_art || n > 1;
  const double w = picture.width();
  const double h = picture.height();
  const Channels back = channels(background);
  for (std::uint32_t r = 0; r < height; ++r) {
    for (std::uint32_t c = 0; c < width; ++c) {
      std::uint64_t sum_a = 0, sum_r = 0, sum_g = 0, sum_b = 0;
      for (int i = 0; i < n; ++i) {
        // Samples sit at the centres of the sub-cells: for n = 2 at 0.25 and 0.75 of the output
        // pixel.
        const double sy = ((i + 0.5) / n + r) * ey + source.y0;
        for (int j = 0; j < n; ++j) {
          const double sx = ((j + 0.5) / n + c) * ex + source.x0;
          // A sample outside the picture adds nothing but still counts in the n * n divisor below,
          // so the background shows through in proportion. NaN coordinates fail the test too.
          if (!(sx >= 0 && sy >= 0 && sx < w && sy < h)) continue;
          const std::uint32_t p = nearest ? picture.at(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy))
                                          : bilinear(picture, sx, sy);
          const std::uint64_t a = p >> 24;
          // Colours are weighted by alpha, so the hidden colour of a transparent pixel does not
          // bleed into the average.
          sum_a += a;
          sum_r += ((p >> 16) & 0xFFu) * a;
          sum_g += ((p >> 8) & 0xFFu) * a;
          sum_b += (p & 0xFFu) * a;
        }
      }
      std::uint32_t pixel = 0xFF000000u;
      // Nothing visible was hit: plain background, which also avoids dividing by sum_a = 0.
      if (sum_a == 0) {
        pixel |= background & 0xFFFFFFu;
      } else {
        // Coverage from 0 to 1: with n = 2, two opaque samples and two misses give 510 / 1020 =
        // 0.5, half picture and half background.
        const double t = static_cast<double>(sum_a) / (n * n * 255.0);
        const auto mix = [&](double back_channel, std::uint64_t sum) {
          const auto average = static_cast<double>(sum / sum_a);
          return static_cast<std::uint32_t>(std::floor((1 - t) * back_channel + t * average + 0.5));
        };
        pixel |= mix(back.r, sum_r) << 16 | mix(back.g, sum_g) << 8 | mix(back.b, sum_b);
      }
      out[std::size_t{r} * width + c] = pixel;
    }
  }
  return Picture::from_pixels(width, height, std::move(out));
}

// Chooses the source window for an a x b face. A zoom below 1 or NaN counts as 1, and offsets of 0
// keep the window centred.
Picture place(const Picture& picture, std::uint32_t a, std::uint32_t b, const PaintSettings& settings,
              std::uint32_t background) {
  const double W = picture.width();
  const double H = picture.height();
  const double z = settings.zoom >= 1 ? settings.zoom : 1.0;
  const double ox = settings.offset_x;
  const double oy = settings.offset_y;
  SourceRect rect;
  switch (settings.mode) {
    // The largest window with the face's proportions, cropping the rest. A 100 x 100 picture on a
    // 10 x 16 face gives cw = 62.5 and ch = 100. An ox of -1 or 1 moves the window to the left or
    // right border of the picture.
    case Mode::Fill: {
      const double ratio = static_cast<double>(a) / b;
      const double product = H * ratio;
      double cw = std::isnan(product) ? W : std::min(W, product);
      cw /= z;
      const double ch = cw / ratio;
      rect = {(W - cw) / 2 + std::abs(W - cw) * ox / 2, (H - ch) / 2 + std::abs(H - ch) * oy / 2, cw, ch};
      break;
    }
    // One k, in source pixels per face pixel, serves both axes and keeps proportions; 1.08 leaves
    // a margin around the content. A 100 x 100 box on a 10 x 16 face gives k = 10.8 and a window
    // of 108 x 172.8. Offsets are subtracted here, so a positive ox moves the window left and the
    // content right.
    case Mode::Fit: {
      const Box box = content_box(picture);
      const double k = std::max(1.08 * box.width / a, 1.08 * box.height / b) / z;
      const double ka = k * a;
      const double kb = k * b;
      rect = {box.x + box.width / 2 - std::abs(ka - box.width) * ox / 2 - ka / 2,
              box.y + box.height / 2 - std::abs(kb - box.height) * oy / 2 - kb / 2, ka, kb};
      break;
    }
    // Each axis scales on its own. At zoom 1 the window is the whole picture and the offsets have
    // no effect, since W - w is 0.
    case Mode::Stretch: {
      const double w = W / z;
      const double h = H / z;
      rect = {(W - w) / 2 + std::abs(W - w) * ox / 2, (H - h) / 2 + std::abs(H - h) * oy / 2, w, h};
      break;
    }
  }
  return resample(picture, a, b, rect, settings.pixel_art, background);
}

// Extends the face's outermost pixels into strips: first and last column to the sides, first and
// last row side by side above. Writes outside the texture are dropped by put.
void paint_edges(std::span<std::uint32_t> texture, std::uint64_t texture_width, const Picture& face, double factor,
                 const EdgeGeometry& g) {
  if (texture_width == 0 || face.width() == 0 || face.height() == 0) return;
  const std::uint64_t texture_height = texture.size() / texture_width;
  const auto put = [&](std::uint64_t x, std::uint64_t y, std::uint32_t p) {
    if (x < texture_width && y < texture_height) texture[y * texture_width + x] = shade(p, factor);
  };
  const std::uint32_t fw = face.width();
  const std::uint32_t fh = face.height();
  for (std::uint32_t i = 0; i < fh; ++i) {
    for (std::uint64_t k = 0; k < g.thickness; ++k) {
      put(g.left + k, g.top + i, face.at(0, i));
      put(g.right + k, g.top + i, face.at(fw - 1, i));
    }
  }
  for (std::uint32_t l = 0; l < fw; ++l) {
    // The bound by g.top keeps g.top - k from wrapping below zero.
    for (std::uint64_t k = 1; k <= g.thickness && k <= g.top; ++k) {
      put(g.left + g.thickness + l, g.top - k, face.at(l, 0));
      put(g.left + g.thickness + fw + l, g.top - k, face.at(l, fh - 1));
    }
  }
}

// The scale is held to 1 to 32, so the texture is at most 2048 x 1024. Areas that no step paints
// stay transparent.
Picture paint(const Picture& picture, const PaintSettings& settings) {
  const std::uint64_t s = std::clamp<std::uint64_t>(settings.scale, 1, 32);
  const std::uint64_t tw = 64 * s;
  std::vector<std::uint32_t> texture(tw * 32 * s);
  // A background of 0 asks for a colour derived from the picture; any other value is made opaque.
  const std::uint32_t background =
      settings.background != 0 ? (settings.background | 0xFF000000u) : auto_background(picture);
  const auto face_w = static_cast<std::uint32_t>(10 * s);

  const Picture outer = place(picture, face_w, static_cast<std::uint32_t>(16 * s), settings, background);
  copy_into(texture, tw, outer, s, s, false, 1.0);
  // The face fills columns s to 11 * s, so its side strips start at 0 and 11 * s.
  paint_edges(texture, tw, outer, 0.8, {0, s, 11 * s, s});
  if (settings.inside) {
    copy_into(texture, tw, outer, 12 * s, s, true, 0.45);
  } else {
    const std::uint32_t inner = shade(background, 0.6);
    for (std::uint64_t y = s; y < 17 * s; ++y) std::fill_n(texture.data() + y * tw + 12 * s, 10 * s, inner);
  }
  if (settings.elytra) {
    // The wing is placed anew because its 10 x 20 proportions differ from the 10 x 16 face;
    // scaling outer would distort it.
    const Picture wing = place(picture, face_w, static_cast<std::uint32_t>(20 * s), settings, background);
    copy_into(texture, tw, wing, 36 * s, 2 * s, false, 1.0);
    copy_into(texture, tw, wing, 24 * s, 2 * s, true, 0.7);
    paint_edges(texture, tw, wing, 0.75, {22 * s, 2 * s, 34 * s, 2 * s});
  }
  return Picture::from_pixels(static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(32 * s), std::move(texture));
}

// Rounds to the nearest scale: 95 is still Classic, while 96 gives 96 / 64 + 0.5 = 2 and reads "HD
// 2x (96 x 48)". The height shown is half the width, whatever the picture's real height.
std::string tier_label(std::uint64_t width) {
  const float s = std::floor(static_cast<float>(width) / 64.0f + 0.5f);
  if (s <= 1.0f) return "Classic (64 x 32)";
  const std::string size = std::to_string(width) + " x " + std::to_string(width / 2);
  if (s <= 32.0f) return "HD " + std::to_string(static_cast<std::uint64_t>(s)) + "x (" + size + ")";
  return "HD (" + size + ", used at 2048 x 1024)";
}

}  // namespace dori_launcher::screens::locker::cape_art
