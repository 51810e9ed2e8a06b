#include "dori/canvas/gfx/filters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../scratch.hpp"

namespace dori_canvas::gfx {

namespace {

struct Px {
  float a, r, g, b;  // premultiplied, 0..255
};

Px load(std::uint32_t p) {
  return {static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 0xff), static_cast<float>((p >> 8) & 0xff),
          static_cast<float>(p & 0xff)};
}

std::uint32_t byte(float v, float limit) {
  return static_cast<std::uint32_t>(std::clamp(v, 0.0f, limit) + 0.5f);
}

std::uint32_t store(Px p) {
  const std::uint32_t a = byte(p.a, 255.0f);
  const auto lim = static_cast<float>(a);
  return (a << 24) | (byte(p.r, lim) << 16) | (byte(p.g, lim) << 8) | byte(p.b, lim);
}

// One premultiplied word through a 4x5 matrix on straight colour.
std::uint32_t matrix_pixel(const std::array<float, 20>& m, std::uint32_t word) {
  const Px p = load(word);
  const float a = p.a / 255;
  const float c[4] = {a > 0 ? p.r / p.a : 0, a > 0 ? p.g / p.a : 0, a > 0 ? p.b / p.a : 0, a};
  float o[4];
  for (int r = 0; r < 4; ++r) {
    o[r] = std::clamp(m[r * 5] * c[0] + m[r * 5 + 1] * c[1] + m[r * 5 + 2] * c[2] + m[r * 5 + 3] * c[3] + m[r * 5 + 4],
                      0.0f, 1.0f);
  }
  return store({o[3] * 255, o[0] * o[3] * 255, o[1] * o[3] * 255, o[2] * o[3] * 255});
}

// Rows of an image as spans of words, whatever its stride.
std::uint32_t* row_of(Image& img, int y) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(img.pixels()) +
                                          static_cast<std::ptrdiff_t>(y) * img.stride());
}
const std::uint32_t* row_of(const Image& img, int y) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(img.pixels()) +
                                                static_cast<std::ptrdiff_t>(y) * img.stride());
}

// Per-pixel map of an image into a new one of the same size, or into the
// image itself when `in_place` (one no one else holds).
template <class F>
Placed map_pixels(const Placed& in, F&& f, bool in_place = false) {
  Placed out = in_place ? in : Placed{Image::create(in.image.width(), in.image.height()), in.x, in.y};
  if (!out.image) return out;
  const int w = in.image.width();  // read once: each call goes into Cairo
  const int h = in.image.height();
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = row_of(in.image, y);
    std::uint32_t* d = row_of(out.image, y);
    for (int x = 0; x < w; ++x) d[x] = f(s[x]);
  }
  out.image.mark_dirty();
  return out;
}

// A copy grown by `pad` transparent pixels on every side.
Placed padded(const Placed& in, int pad) {
  if (pad <= 0 || !in.image) return in;
  Placed out{Image::create(in.image.width() + 2 * pad, in.image.height() + 2 * pad), in.x - pad, in.y - pad};
  if (!out.image) return in;
  const int h = in.image.height();
  const auto bytes = static_cast<std::size_t>(in.image.width()) * 4;
  for (int y = 0; y < h; ++y) {
    std::memcpy(row_of(out.image, y + pad) + pad, row_of(in.image, y), bytes);
  }
  out.image.mark_dirty();
  return out;
}

// `fg` composited onto `bg` over the union of their areas.
Placed composite(const Placed& bg, const Placed& fg, BlendMode mode) {
  if (!fg.image) return mode == BlendMode::SrcOver ? bg : Placed{};
  if (!bg.image) return mode == BlendMode::SrcOver ? fg : Placed{};
  const int left = std::min(bg.x, fg.x);
  const int top = std::min(bg.y, fg.y);
  const int right = std::max(bg.x + bg.image.width(), fg.x + fg.image.width());
  const int bottom = std::max(bg.y + bg.image.height(), fg.y + fg.image.height());
  Placed out{Image::create(right - left, bottom - top), left, top};
  if (!out.image) return {};
  const int width = right - left;
  // Each row of both inputs spread over the output's width, zeros outside.
  thread_local scratch::Slot<std::uint32_t> fr_slot;
  thread_local scratch::Slot<std::uint32_t> br_slot;
  scratch::Lease<std::uint32_t> fr_lease(fr_slot);
  scratch::Lease<std::uint32_t> br_lease(br_slot);
  std::vector<std::uint32_t>& fr = *fr_lease;
  std::vector<std::uint32_t>& br = *br_lease;
  fr.resize(static_cast<std::size_t>(width));
  br.resize(static_cast<std::size_t>(width));
  auto spread = [&](const Placed& p, int y, std::vector<std::uint32_t>& to) {
    std::fill(to.begin(), to.end(), 0u);
    if (y < p.y || y >= p.y + p.image.height()) return;
    std::memcpy(to.data() + (p.x - left), row_of(p.image, y - p.y), static_cast<std::size_t>(p.image.width()) * 4);
  };
  // Exact integer forms of the premultiplied equations: (n + 127) / 255
  // rounds n / 255 to nearest (no ties: 255 is odd).
  auto div255 = [](std::uint32_t n) { return (n + 127) / 255; };
  for (int y = top; y < bottom; ++y) {
    spread(fg, y, fr);
    spread(bg, y, br);
    std::uint32_t* d = row_of(out.image, y - top);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t fw = fr[static_cast<std::size_t>(x)];
      const std::uint32_t bw = br[static_cast<std::size_t>(x)];
      const std::uint32_t sa = fw >> 24;
      const std::uint32_t ba = bw >> 24;
      std::uint32_t o = 0;
      if (mode == BlendMode::SrcOver) {
        if (sa == 255 || bw == 0) {
          o = fw;
        } else if (fw == 0) {
          o = bw;
        } else {
          for (int shift = 0; shift < 32; shift += 8) {
            o |= (((fw >> shift) & 0xff) + div255(((bw >> shift) & 0xff) * (255 - sa))) << shift;
          }
        }
      } else {
        const std::uint32_t keep = mode == BlendMode::SrcATop ? 255 - sa : 0;
        for (int shift = 0; shift < 32; shift += 8) {
          o |= div255(((fw >> shift) & 0xff) * ba + ((bw >> shift) & 0xff) * keep) << shift;
        }
      }
      d[x] = o;
    }
  }
  out.image.mark_dirty();
  return out;
}

// `fg` drawn over `bg` in bg's own pixels, which hold all of fg's box: the
// pixels composite() gives over the union, without a picture of it.
void composite_over_in_place(Placed& bg, const Placed& fg) {
  const int dx = fg.x - bg.x;
  const int dy = fg.y - bg.y;
  const int w = fg.image.width();  // read once: each call goes into Cairo
  const int h = fg.image.height();
  auto div255 = [](std::uint32_t n) { return (n + 127) / 255; };
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* f = row_of(fg.image, y);
    std::uint32_t* d = row_of(bg.image, y + dy) + dx;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t fw = f[x];
      const std::uint32_t bw = d[x];
      const std::uint32_t sa = fw >> 24;
      if (sa == 255 || bw == 0) {
        d[x] = fw;
      } else if (fw != 0) {
        std::uint32_t o = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          o |= (((fw >> shift) & 0xff) + div255(((bw >> shift) & 0xff) * (255 - sa))) << shift;
        }
        d[x] = o;
      }
    }
  }
  bg.image.mark_dirty();
}

// Whether `fg` lies inside `bg`'s box.
bool holds_box(const Placed& bg, const Placed& fg) {
  return fg.x >= bg.x && fg.y >= bg.y && fg.x + fg.image.width() <= bg.x + bg.image.width() &&
         fg.y + fg.image.height() <= bg.y + bg.image.height();
}

// Box widths of three passes that approximate a Gaussian of `sigma`.
std::array<int, 3> box_sizes(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double m = std::round((12 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4));
  std::array<int, 3> out{};
  for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] = i < m ? wl : wu;
  return out;
}

// Blur data: 8.8 fixed-point channels, CH interleaved per pixel. Sums fit
// 32 bits for any box; 16-bit steps keep three rounded passes within a
// fraction of a level of the exact result.
using Fixed = std::uint16_t;

// Gaussian weights (radius ceil(3 sigma)) in 1/16384 steps summing to 16384,
// into `out`.
void gaussian_kernel(double sigma, std::vector<std::uint32_t>& out) {
  const int r = static_cast<int>(std::ceil(3 * sigma));
  thread_local scratch::Slot<double> slot;
  scratch::Lease<double> lease(slot);
  std::vector<double>& k = *lease;
  k.resize(static_cast<std::size_t>(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[static_cast<std::size_t>(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
  out.assign(k.size(), 0);
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < k.size(); ++i) total += out[i] = static_cast<std::uint32_t>(std::lround(k[i] / sum * 16384));
  out[static_cast<std::size_t>(r)] += 16384 - total;
}

// round(sum / w) as a multiply.
struct Divider {
  std::uint64_t inv;
  explicit Divider(int w) : inv(((std::uint64_t{1} << 32) + static_cast<std::uint64_t>(w) - 1) / static_cast<std::uint64_t>(w)) {}
  Fixed operator()(std::uint32_t sum) const { return static_cast<Fixed>((sum * inv + (std::uint64_t{1} << 31)) >> 32); }
};

// One box pass along a line of n pixels: `in` must be readable (zeros)
// for r + 1 pixels before and r after, so the loop needs no edge tests.
template <int CH>
void box_line(const Fixed* in, Fixed* out, int n, int w) {
  const int r = (w - 1) / 2;
  const Divider div(w);
  std::uint32_t acc[CH] = {};
  for (int i = -r - 1; i < r; ++i) {
    for (int c = 0; c < CH; ++c) acc[c] += in[i * CH + c];
  }
  for (int x = 0; x < n; ++x) {
    for (int c = 0; c < CH; ++c) {
      acc[c] += in[(x + r) * CH + c];
      acc[c] -= in[(x - r - 1) * CH + c];
      out[x * CH + c] = div(acc[c]);
    }
  }
}

// The exact kernel along a padded line (r pixels of zeros each side).
template <int CH>
void kernel_line(const Fixed* in, Fixed* out, int n, const std::vector<std::uint32_t>& k) {
  const int r = static_cast<int>(k.size() / 2);
  for (int x = 0; x < n; ++x) {
    const Fixed* p = in + (x - r) * CH;
    std::uint32_t acc[CH];
    for (int c = 0; c < CH; ++c) acc[c] = 8192;
    for (int i = 0; i <= 2 * r; ++i) {
      for (int c = 0; c < CH; ++c) acc[c] += k[static_cast<std::size_t>(i)] * p[i * CH + c];
    }
    for (int c = 0; c < CH; ++c) out[x * CH + c] = static_cast<Fixed>(acc[c] >> 14);
  }
}

// Rows alike: `same[y]` tells that row y holds what row y - 1 holds (never
// for row 0). A shadow's silhouette is one row over and over between its
// corners; a blur pass gives alike rows alike results, so it reuses the row
// above instead of summing again.
using Alike = std::vector<std::uint8_t>;

// Which rows of an h-row buffer (`row` samples each) hold what the row
// above holds.
void mark_alike(const Fixed* data, std::size_t row, int h, Alike& same) {
  same.assign(static_cast<std::size_t>(h), 0);
  for (int y = 1; y < h; ++y) {
    const Fixed* line = data + static_cast<std::size_t>(y) * row;
    same[static_cast<std::size_t>(y)] = std::memcmp(line, line - row, row * sizeof(Fixed)) == 0 ? 1 : 0;
  }
}

// Horizontal blur of rows [y0, y1) of a w-pixel-wide buffer, in place;
// `same` as `mark_alike` tells.
template <int CH>
void blur_rows(Fixed* data, int w, int y0, int y1, double sigma, const Alike& same) {
  const auto row = static_cast<std::size_t>(w) * CH;
  const bool exact = sigma < 2.0;
  thread_local scratch::Slot<std::uint32_t> kernel_slot;
  scratch::Lease<std::uint32_t> kernel_lease(kernel_slot);
  const std::vector<std::uint32_t>& kernel = *kernel_lease;
  if (exact) gaussian_kernel(sigma, *kernel_lease);
  const std::array<int, 3> boxes = exact ? std::array<int, 3>{} : box_sizes(sigma);
  const int reach = exact ? static_cast<int>(kernel.size() / 2) : (std::max({boxes[0], boxes[1], boxes[2]}) + 1) / 2;
  const auto margin = static_cast<std::size_t>(reach) * CH;
  // Two zero-bordered copies of the line, passed back and forth.
  thread_local scratch::Slot<Fixed> a_slot;
  thread_local scratch::Slot<Fixed> b_slot;
  scratch::Lease<Fixed> a_lease(a_slot);
  scratch::Lease<Fixed> b_lease(b_slot);
  std::vector<Fixed>& a = *a_lease;
  std::vector<Fixed>& b = *b_lease;
  a.assign(row + 2 * margin, 0);
  b.assign(row + 2 * margin, 0);
  Fixed* am = a.data() + margin;
  Fixed* bm = b.data() + margin;
  for (int y = y0; y < y1; ++y) {
    Fixed* line = data + static_cast<std::size_t>(y) * row;
    if (y > y0 && same[static_cast<std::size_t>(y)] != 0) {
      std::memcpy(line, line - row, row * sizeof(Fixed));
      continue;
    }
    std::memcpy(am, line, row * sizeof(Fixed));
    if (exact) {
      kernel_line<CH>(am, line, w, kernel);
    } else {
      box_line<CH>(am, bm, w, boxes[0]);
      box_line<CH>(bm, am, w, boxes[1]);
      box_line<CH>(am, line, w, boxes[2]);
    }
  }
}

// One vertical box pass from `src` to `dst` (w * CH samples a row), with
// running sums kept per column so rows are read in order. `same` tells
// which rows of `src` are alike, and is left telling it of `dst`: where the
// row entering the sums is alike the one leaving them, the sums hold and
// the row is the one above.
void box_columns(const Fixed* src, Fixed* dst, std::size_t row, int h, int w, std::vector<std::uint32_t>& acc,
                 Alike& same) {
  const int r = (w - 1) / 2;
  const Divider div(w);
  acc.assign(row, 0);
  auto line = [&](int y) { return src + static_cast<std::size_t>(y) * row; };
  // Where the run of alike rows that holds each row starts.
  thread_local scratch::Slot<int> run_slot;
  scratch::Lease<int> run_lease(run_slot);
  std::vector<int>& run = *run_lease;
  run.resize(static_cast<std::size_t>(h));
  const auto at = [](int y) { return static_cast<std::size_t>(y); };
  for (int y = 0; y < h; ++y) run[at(y)] = y > 0 && same[at(y)] != 0 ? run[at(y - 1)] : y;
  for (int y = 0; y < std::min(r, h); ++y) {
    const Fixed* s = line(y);
    for (std::size_t i = 0; i < row; ++i) acc[i] += s[i];
  }
  for (int y = 0; y < h; ++y) {
    Fixed* d = dst + static_cast<std::size_t>(y) * row;
    if (y + r < h && y - r - 1 >= 0 && run[at(y + r)] == run[at(y - r - 1)]) {
      std::memcpy(d, d - row, row * sizeof(Fixed));
      same[at(y)] = 1;
      continue;
    }
    same[at(y)] = 0;
    if (y + r < h) {
      const Fixed* s = line(y + r);
      for (std::size_t i = 0; i < row; ++i) acc[i] += s[i];
    }
    if (y - r - 1 >= 0) {
      const Fixed* s = line(y - r - 1);
      for (std::size_t i = 0; i < row; ++i) acc[i] -= s[i];
    }
    for (std::size_t i = 0; i < row; ++i) d[i] = div(acc[i]);
  }
}

// The exact kernel down the columns from `src` to `dst`.
void kernel_columns(const Fixed* src, Fixed* dst, std::size_t row, int h, const std::vector<std::uint32_t>& k,
                    std::vector<std::uint32_t>& acc) {
  const int r = static_cast<int>(k.size() / 2);
  for (int y = 0; y < h; ++y) {
    acc.assign(row, 8192);
    for (int i = std::max(-r, -y); i <= std::min(r, h - 1 - y); ++i) {
      const std::uint32_t weight = k[static_cast<std::size_t>(i + r)];
      const Fixed* s = src + static_cast<std::size_t>(y + i) * row;
      for (std::size_t j = 0; j < row; ++j) acc[j] += weight * s[j];
    }
    Fixed* d = dst + static_cast<std::size_t>(y) * row;
    for (std::size_t j = 0; j < row; ++j) d[j] = static_cast<Fixed>(acc[j] >> 14);
  }
}

// Vertical blur of a w x h buffer; returns the buffer holding the result
// (`data` or `spare`).
Fixed* blur_columns(Fixed* data, Fixed* spare, std::size_t row, int h, double sigma, Alike& same) {
  thread_local scratch::Slot<std::uint32_t> acc_slot;
  scratch::Lease<std::uint32_t> acc(acc_slot);
  if (sigma < 2.0) {
    thread_local scratch::Slot<std::uint32_t> kernel_slot;
    scratch::Lease<std::uint32_t> kernel(kernel_slot);
    gaussian_kernel(sigma, *kernel);
    kernel_columns(data, spare, row, h, *kernel, *acc);
    return spare;
  }
  const std::array<int, 3> boxes = box_sizes(sigma);
  box_columns(data, spare, row, h, boxes[0], *acc, same);
  box_columns(spare, data, row, h, boxes[1], *acc, same);
  box_columns(data, spare, row, h, boxes[2], *acc, same);
  return spare;
}

std::uint32_t narrow(Fixed v) { return std::min<std::uint32_t>((static_cast<std::uint32_t>(v) + 128) >> 8, 255); }

// The blurred alpha samples lying in the picture's own pixels (`first`:
// in the first half of its bytes, else in the second) narrowed into those
// pixels. Pixel i takes bytes [4i, 4i + 4); its sample lies at 2i or at
// 2n + 2i: from the last pixel down, or from the first up, no pixel is
// written over a sample not yet read. Bytes are copied, so that neither
// width is read through the other.
void narrow_alpha_in_place(Image& out, bool first, std::size_t n) {
  auto* bytes = reinterpret_cast<unsigned char*>(out.pixels());
  const unsigned char* samples = bytes + (first ? 0 : 2 * n);
  const auto one = [&](std::size_t i) {
    Fixed sample = 0;
    std::memcpy(&sample, samples + 2 * i, sizeof sample);
    const std::uint32_t pixel = narrow(sample) << 24;
    std::memcpy(bytes + 4 * i, &pixel, sizeof pixel);
  };
  if (first) {
    for (std::size_t i = n; i-- > 0;) one(i);
  } else {
    for (std::size_t i = 0; i < n; ++i) one(i);
  }
}

template <int CH>
Image blur_image(const Image& src, double sigma_x, double sigma_y, int gx, int gy) {
  // Read once: each call goes into Cairo.
  const int src_w = src.width();
  const int src_h = src.height();
  const int w = src_w + 2 * gx;
  const int h = src_h + 2 * gy;
  Image out = Image::create(w, h);
  if (!out) return out;
  const auto row = static_cast<std::size_t>(w) * CH;
  const std::size_t samples = row * static_cast<std::size_t>(h);
  // An alpha blur (a shadow's) works inside the picture it makes: its two
  // planes of 16-bit samples fill the picture's 32-bit pixels, which start
  // as zeros, so it takes no working memory of a picture's size (a fresh
  // megabyte is some 250 page faults in the frame that touches it). Four
  // channels work in the thread's kept buffers.
  const bool in_picture = CH == 1 && out.stride() == w * 4;
  thread_local scratch::Slot<Fixed> data_slot;
  thread_local scratch::Slot<Fixed> spare_slot;
  scratch::Lease<Fixed> data_lease(data_slot);
  scratch::Lease<Fixed> spare_lease(spare_slot);
  Fixed* data = nullptr;
  if (in_picture) {
    data = reinterpret_cast<Fixed*>(out.pixels());
  } else {
    data_lease->assign(samples, 0);
    data = data_lease->data();
  }
  for (int y = 0; y < src_h; ++y) {
    const std::uint32_t* s = row_of(src, y);
    Fixed* d = data + static_cast<std::size_t>(y + gy) * row + static_cast<std::size_t>(gx) * CH;
    for (int x = 0; x < src_w; ++x) {
      const std::uint32_t p = s[x];
      if constexpr (CH == 1) {
        d[x] = static_cast<Fixed>((p >> 24) << 8);
      } else {
        d[x * 4] = static_cast<Fixed>((p >> 24) << 8);
        d[x * 4 + 1] = static_cast<Fixed>(((p >> 16) & 0xff) << 8);
        d[x * 4 + 2] = static_cast<Fixed>(((p >> 8) & 0xff) << 8);
        d[x * 4 + 3] = static_cast<Fixed>((p & 0xff) << 8);
      }
    }
  }
  thread_local scratch::Slot<std::uint8_t> same_slot;
  scratch::Lease<std::uint8_t> same_lease(same_slot);
  Alike& same = *same_lease;
  mark_alike(data, row, h, same);
  // Alike rows come out of the horizontal pass alike.
  if (sigma_x > 0) blur_rows<CH>(data, w, gy, h - gy, sigma_x, same);
  const Fixed* result = data;
  if (sigma_y > 0) {
    // Every pass writes all of its output.
    Fixed* spare = data + samples;
    if (!in_picture) {
      spare_lease->resize(samples);
      spare = spare_lease->data();
    }
    result = blur_columns(data, spare, row, h, sigma_y, same);
  }
  if (in_picture) {
    narrow_alpha_in_place(out, result == data, samples);
  } else {
    for (int y = 0; y < h; ++y) {
      std::uint32_t* d = row_of(out, y);
      const Fixed* s = result + static_cast<std::size_t>(y) * row;
      for (int x = 0; x < w; ++x) {
        if constexpr (CH == 1) {
          d[x] = narrow(s[x]) << 24;
        } else {
          const std::uint32_t a = narrow(s[x * 4]);
          d[x] = (a << 24) | (std::min(narrow(s[x * 4 + 1]), a) << 16) | (std::min(narrow(s[x * 4 + 2]), a) << 8) |
                 std::min(narrow(s[x * 4 + 3]), a);
        }
      }
    }
  }
  out.mark_dirty();
  return out;
}

float hue_sector(float h6, int sector, float s, float v, int channel) {
  const float f = h6 - std::floor(h6);
  const float p = v * (1 - s);
  const float q = v * (1 - s * f);
  const float t = v * (1 - s * (1 - f));
  static constexpr int kTable[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
  const float values[4] = {v, p, q, t};
  return values[kTable[sector][channel]];
}

}  // namespace

namespace filters {

namespace {
thread_local std::uint64_t t_blurred_pixels = 0;
}  // namespace

std::uint64_t blurred_pixels() { return t_blurred_pixels; }

Image gaussian_blur(const Image& src, double sigma_x, double sigma_y, int& grow_x, int& grow_y, bool alpha_only) {
  if (src) t_blurred_pixels += static_cast<std::uint64_t>(src.width()) * static_cast<std::uint64_t>(src.height());
  grow_x = sigma_x > 0 ? static_cast<int>(std::ceil(3 * sigma_x)) : 0;
  grow_y = sigma_y > 0 ? static_cast<int>(std::ceil(3 * sigma_y)) : 0;
  return alpha_only ? blur_image<1>(src, sigma_x, sigma_y, grow_x, grow_y)
                    : blur_image<4>(src, sigma_x, sigma_y, grow_x, grow_y);
}

std::uint32_t adjust_pixel(std::uint32_t pixel, float hue, float saturation, float brightness, float contrast) {
  const Px p = load(pixel);
  const float alpha = p.a / 255;
  float c[3] = {p.r / 255, p.g / 255, p.b / 255};
  if (alpha > 0) {
    for (float& v : c) v /= alpha;
  }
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
  h += hue;
  if (h < 0) {
    h += 1;
  } else if (h > 1) {
    h -= 1;
  }
  if (saturation > 1) {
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
  s = std::clamp(s, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const float h6 = (h - std::floor(h)) * 6;
  const int sector = std::clamp(static_cast<int>(std::floor(h6)), 0, 5);
  return store({p.a, hue_sector(h6, sector, s, v, 0) * p.a, hue_sector(h6, sector, s, v, 1) * p.a,
                hue_sector(h6, sector, s, v, 2) * p.a});
}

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
    if (x < 0 || y < 0 || x >= iw || y >= ih) return {0, 0, 0, 0};
    return load(row_of(source.image, y)[x]);
  };
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* d = row_of(out.image, y - top);
    for (int x = left; x < right; ++x) {
      const auto p = inv->map({x + 0.5, y + 0.5});
      if (!p) continue;
      const double u = p->x - sx - 0.5;
      const double v = p->y - sy - 0.5;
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
  f->values_[0] = std::isfinite(sigma_x) ? static_cast<float>(std::max(sigma_x, 0.0)) : 0.0f;
  f->values_[1] = std::isfinite(sigma_y) ? static_cast<float>(std::max(sigma_y, 0.0)) : 0.0f;
  f->inputs_ = {std::move(input)};
  return f;
}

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
  const double factor = 1.0 / (1.0 - std::min(spread, 0.996));
  std::array<float, 20> m{};
  m[18] = static_cast<float>(factor);
  // Keep the colour so the tint sees the same pixels.
  m[0] = m[6] = m[12] = 1;
  return ImageFilter::color_matrix(m, std::move(input));
}

}  // namespace

FilterPtr ImageFilter::drop_shadow(Rgba color, double sigma, double spread, double dx, double dy) {
  return ShadowGraph(color, sigma, spread, dx, dy).filter();
}

ShadowGraph::ShadowGraph(Rgba color, double sigma, double spread, double dx, double dy) {
  FilterPtr start = sigma > 0 ? ImageFilter::blur(sigma, sigma) : ImageFilter::offset(0, 0);
  FilterPtr tinted = ImageFilter::tint(color, spread_filter(spread, std::move(start)));
  // Built here, so the node may change; nothing else holds it.
  tint_ = const_cast<ImageFilter*>(tinted.get());
  filter_ = ImageFilter::merge({ImageFilter::offset(dx, dy, std::move(tinted)), nullptr});
}

void ShadowGraph::set_color(Rgba color) {
  tint_->values_[0] = color.r;
  tint_->values_[1] = color.g;
  tint_->values_[2] = color.b;
  tint_->values_[3] = color.a;
}

FilterPtr ImageFilter::inner_shadow(Rgba color, double sigma, double spread, double dx, double dy) {
  std::array<float, 20> invert{};
  invert[18] = -1;
  invert[19] = 1;
  const double reach = std::max(std::fabs(dx), std::fabs(dy)) + 3 * std::max(sigma, 0.0) + 2;
  FilterPtr shadow = offset(dx, dy, color_matrix(invert, nullptr, reach));
  if (sigma > 0) shadow = blur(sigma, sigma, std::move(shadow));
  shadow = tint(color, spread_filter(spread, std::move(shadow)));
  return blend(BlendMode::SrcATop, nullptr, std::move(shadow));
}

bool ImageFilter::alpha_reads_alpha() const {
  return kind_ == Kind::ColorMatrix && pad_ == 0 && values_[15] == 0 && values_[16] == 0 && values_[17] == 0;
}

Placed ImageFilter::run_blur(const Placed& source, const Matrix& ctm, bool alpha_only) const {
  Placed in = (inputs_.empty() || !inputs_[0]) ? source : inputs_[0]->apply(source, ctm);
  const double sx = values_[0] * ctm.scale_x();
  const double sy = values_[1] * ctm.scale_y();
  if (!in.image || (!(sx > 0) && !(sy > 0))) return in;
  int gx = 0;
  int gy = 0;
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
      Placed in = input(0);
      if (pad_ > 0) {
        in = padded(in, static_cast<int>(std::ceil(pad_ * std::max(ctm.scale_x(), ctm.scale_y()))));
      }
      return map_pixels(in, [&m = values_](std::uint32_t word) { return matrix_pixel(m, word); });
    }
    case Kind::ColorAdjust: {
      const auto& v = values_;
      return map_pixels(input(0), [&v](std::uint32_t word) {
        return filters::adjust_pixel(word, v[0], v[1], v[2], v[3]);
      });
    }
    case Kind::Offset: {
      Placed in = input(0);
      const Point d = ctm.map_vector({values_[0], values_[1]});
      in.x += static_cast<int>(std::lround(std::clamp(d.x, -1e6, 1e6)));
      in.y += static_cast<int>(std::lround(std::clamp(d.y, -1e6, 1e6)));
      return in;
    }
    case Kind::Merge: {
      Placed acc;
      for (std::size_t i = 0; i < inputs_.size(); ++i) {
        const Placed next = input(i);
        // A picture this merge made (a shadow under the source) that holds
        // the next one takes it in its own pixels.
        if (acc.image && next.image && acc.image.pixels() != source.image.pixels() &&
            acc.image.pixels() != next.image.pixels() && holds_box(acc, next)) {
          composite_over_in_place(acc, next);
        } else {
          acc = composite(acc, next, BlendMode::SrcOver);
        }
      }
      return acc;
    }
    case Kind::Blend: return composite(input(0), input(1), mode_);
    case Kind::Tint: {
      const float a = std::clamp(values_[3], 0.0f, 1.0f);
      const float r = std::clamp(values_[0], 0.0f, 1.0f) * a;
      const float g = std::clamp(values_[1], 0.0f, 1.0f) * a;
      const float b = std::clamp(values_[2], 0.0f, 1.0f) * a;
      // The tint reads only its input's alpha: a colour matrix feeding it
      // whose alpha row reads only alpha (a shadow's spread) becomes a
      // table of alphas, and a blur below that runs on alpha alone.
      const ImageFilter* feed = inputs_.empty() ? nullptr : inputs_[0].get();
      std::array<std::uint32_t, 256> alphas{};
      for (std::uint32_t k = 0; k < 256; ++k) alphas[k] = k;
      if (feed && feed->alpha_reads_alpha()) {
        for (std::uint32_t k = 0; k < 256; ++k) alphas[k] = matrix_pixel(feed->values_, k << 24) >> 24;
        feed = feed->inputs_.empty() ? nullptr : feed->inputs_[0].get();
      }
      // A blur's result is a new picture of its own: tinted where it lies.
      const bool blurred = feed && feed->kind_ == Kind::Blur;
      const Placed in = !feed      ? source
                        : blurred ? feed->run_blur(source, ctm, true)
                                  : feed->apply(source, ctm);
      // store({a k, r k, g k, b k}) for every alpha k, as tables.
      std::array<std::uint32_t, 256> table{};
      for (std::uint32_t k = 0; k < 256; ++k) {
        const auto f = static_cast<float>(alphas[k]);
        table[k] = store({a * f, r * f, g * f, b * f});
      }
      const bool own = blurred && in.image && (!source.image || in.image.pixels() != source.image.pixels());
      return map_pixels(in, [&table](std::uint32_t word) { return table[word >> 24]; }, own);
    }
  }
  return source;
}

}  // namespace dori_canvas::gfx
