/*
 * Holds pictures as packed ARGB pixels, converts them from and to RGBA bytes, and derives colours
 * from them. Colour detection samples a sparse grid: border_colour counts border keys in a
 * ColourCounts, most_common picks the winner, and auto_background uses it or falls back to a
 * darkened average. Fully scanning large pictures is avoided by steps that grow with the side
 * length.
 */
#include "dori/launcher/screens/locker/cape_art/picture.hpp"

#include <algorithm>
#include <cmath>

namespace dori_launcher::screens::locker::cape_art {

// Even an empty picture owns a 0 x 0 image, so image_ is not null after default construction.
Picture::Picture() : image_(std::make_shared<const dori_canvas::image::Image>(0, 0)) {}

Picture::Picture(dori_canvas::image::Image image)
    : image_(std::make_shared<const dori_canvas::image::Image>(std::move(image))) {}

Picture Picture::from_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels) {
  return Picture(dori_canvas::image::Image::from_pixels(width, height, std::move(pixels)));
}

// Bytes 10 20 30 FF (hex) become FF102030. If the byte buffer is too short, the remaining pixels
// stay transparent black; surplus bytes are ignored.
Picture Picture::from_rgba(const RgbaImage& rgba) {
  std::vector<std::uint32_t> pixels(std::size_t{rgba.width} * rgba.height);
  const std::size_t whole = std::min(pixels.size(), rgba.pixels.size() / 4);
  const std::uint8_t* p = rgba.pixels.data();
  for (std::size_t i = 0; i < whole; ++i, p += 4) {
    pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  return from_pixels(rgba.width, rgba.height, std::move(pixels));
}

RgbaImage Picture::to_rgba() const {
  RgbaImage out{width(), height(), std::vector<std::uint8_t>(std::size_t{width()} * height() * 4)};
  const auto source = pixels();
  std::uint8_t* to = out.pixels.data();
  // The second bound keeps the writes inside the buffer sized from width and height.
  for (std::size_t i = 0; i < source.size() && i < std::size_t{width()} * height(); ++i) {
    const std::uint32_t p = source[i];
    *to++ = static_cast<std::uint8_t>(p >> 16);
    *to++ = static_cast<std::uint8_t>(p >> 8);
    *to++ = static_cast<std::uint8_t>(p);
    *to++ = static_cast<std::uint8_t>(p >> 24);
  }
  return out;
}

// Squared RGB distance, ignoring alpha. Only argb loses its low three bits, so the arguments are
// not interchangeable: a channel of 0x17 against a key of 0x10 adds 0, and 0x18 adds 64. All three
// channels off by 16 give 768, just under the 785 that content_box uses.
std::uint32_t key_distance(std::uint32_t argb, std::uint32_t key) {
  std::uint32_t sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((argb >> shift) & 0xF8u) - static_cast<int>((key >> shift) & 0xFFu);
    sum += static_cast<std::uint32_t>(d * d);
  }
  return sum;
}

// Scales the colour and keeps alpha. Fractions are cut off, so 255 * 0.45 = 114.75 becomes 114;
// results above 255 are capped, and negative or NaN ones become 0.
std::uint32_t shade(std::uint32_t argb, double factor) {
  std::uint32_t out = argb & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double v = std::min(static_cast<double>((argb >> shift) & 0xFFu) * factor, 255.0);
    out |= static_cast<std::uint32_t>(v > 0 ? v : 0) << shift;
  }
  return out;
}

void ColourCounts::add(std::uint32_t key) {
  // The size before the push is the position the new entry will get, which keeps index_ and
  // entries_ in step. Entries stay in the order first seen.
  const auto [at, fresh] = index_.try_emplace(key, entries_.size());
  if (fresh) {
    entries_.push_back(Entry{key, 1});
  } else {
    ++entries_[at->second].count;
  }
}

std::optional<ColourCounts::Entry> most_common(std::span<const ColourCounts::Entry> entries) {
  if (entries.empty()) return std::nullopt;
  // The buckets of a hash table of `cap` slots that holds n keys at most
  // three quarters full.
  std::uint64_t cap = 16;
  while (3 * cap < 4 * std::uint64_t{entries.size()}) cap *= 2;
  const auto bucket = [cap](std::uint32_t key) { return (key ^ (key >> 16)) & (cap - 1); };
  std::vector<ColourCounts::Entry> order(entries.begin(), entries.end());
  // The order matters only for ties: the strict comparison below keeps the entry in the lowest
  // bucket, and the stable sort keeps first-seen order within a bucket.
  std::stable_sort(order.begin(), order.end(),
                   [&](const auto& a, const auto& b) { return bucket(a.key) < bucket(b.key); });
  ColourCounts::Entry best = order.front();
  for (const auto& e : order) {
    if (e.count > best.count) best = e;
  }
  return best;
}

namespace {

// Every step-th index of [begin, end), the step keeping about 32.
struct Span {
  std::uint64_t begin = 0, end = 0, step = 1;
};
// Rounds outward to whole indices and cuts at limit. A negative, NaN or empty range returns end =
// 0, which a valid span cannot have, so callers can test for it. A length of 100 gives step 3 and
// 34 samples.
Span span_of(double from, double to, std::uint64_t limit) {
  const double first = std::floor(from);
  const double last = std::min(static_cast<double>(limit), std::ceil(to));
  if (!(first >= 0) || !(last > first)) return {};
  Span s{static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last), 1};
  s.step = std::max<std::uint64_t>(1, (s.end - s.begin) / 32);
  return s;
}

// Step between grid samples of a side: 1 below 64 pixels.
std::uint64_t grid_step(std::uint64_t side) { return std::max<std::uint64_t>(1, side / 64); }

}  // namespace

// factor converts the region's units to picture pixels. Samples come row by row, and the result is
// empty when the region lies outside the picture.
std::vector<std::uint32_t> sample_region(const Picture& picture, const Region& region, double factor) {
  const Span columns = span_of(static_cast<double>(region.x) * factor,
                               static_cast<double>(region.x + region.width) * factor, picture.width());
  const Span rows = span_of(static_cast<double>(region.y) * factor,
                            static_cast<double>(region.y + region.height) * factor, picture.height());
  std::vector<std::uint32_t> out;
  if (columns.end == 0 || rows.end == 0) return out;
  // Rounds the divisions up, since a last partial step still yields a sample.
  out.reserve(((columns.end - columns.begin + columns.step - 1) / columns.step) *
              ((rows.end - rows.begin + rows.step - 1) / rows.step));
  for (std::uint64_t y = rows.begin; y < rows.end; y += rows.step) {
    for (std::uint64_t x = columns.begin; x < columns.end; x += columns.step) {
      out.push_back(picture.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
    }
  }
  return out;
}

// No samples count as not opaque at all, which also avoids 0 / 0.
double opaque_fraction(const Picture& picture, double factor) {
  const auto samples = sample_region(picture, kOuterFace, factor);
  if (samples.empty()) return 0.0;
  const auto count = std::count_if(samples.begin(), samples.end(), opaque);
  return static_cast<double>(count) / static_cast<double>(samples.size());
}

// Needs one key on at least 60% of the samples, otherwise there is no border colour. A 64 x 32
// picture yields 192 samples, so 116 must agree. Pixels that are not opaque share one key, so a
// transparent border can win, and callers must check for kTransparentKey.
std::optional<std::uint32_t> border_colour(const Picture& picture) {
  const std::uint32_t w = picture.width();
  const std::uint32_t h = picture.height();
  if (w == 0 || h == 0) return std::nullopt;
  ColourCounts counts;
  std::uint64_t total = 0;
  const auto count = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t p = picture.at(x, y);
    counts.add(opaque(p) ? colour_key(p) : kTransparentKey);
    ++total;
  };
  // Both loops visit the corner at 0, 0, so corners can count twice; total counts them the same
  // way.
  for (std::uint64_t x = 0, step = grid_step(w); x < w; x += step) {
    count(static_cast<std::uint32_t>(x), 0);
    count(static_cast<std::uint32_t>(x), h - 1);
  }
  for (std::uint64_t y = 0, step = grid_step(h); y < h; y += step) {
    count(0, static_cast<std::uint32_t>(y));
    count(w - 1, static_cast<std::uint32_t>(y));
  }
  const auto best = most_common(counts.entries());
  if (!best || static_cast<double>(best->count) < 0.6 * static_cast<double>(total)) return std::nullopt;
  return best->key;
}

// A transparent border says nothing about the colour, so it leads to the average as well. Only
// opaque samples enter it, and shade darkens the result: an average channel of 210 becomes 73.
std::uint32_t auto_background(const Picture& picture) {
  if (const auto border = border_colour(picture); border && *border != kTransparentKey) {
    return 0xFF000000u | *border;
  }
  std::uint64_t sum[3] = {0, 0, 0};
  std::uint64_t n = 0;
  const std::uint64_t sx = grid_step(picture.width());
  const std::uint64_t sy = grid_step(picture.height());
  for (std::uint64_t y = 0; y < picture.height(); y += sy) {
    for (std::uint64_t x = 0; x < picture.width(); x += sx) {
      const std::uint32_t p = picture.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (!opaque(p)) continue;
      sum[0] += (p >> 16) & 0xFFu;
      sum[1] += (p >> 8) & 0xFFu;
      sum[2] += p & 0xFFu;
      ++n;
    }
  }
  // Reached for empty pictures and those without an opaque sample; a fixed dark colour replaces a
  // division by zero.
  if (n == 0) return 0xFF1B1B22u;
  const std::uint32_t average =
      0xFF000000u | static_cast<std::uint32_t>((sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n));
  return shade(average, 0.35);
}

}  // namespace dori_launcher::screens::locker::cape_art
