// The pixels behind the glass: the tint, the frost, the plain surface's
// gradient and the samples of scenes and pictures.

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"

namespace dori_ui::glass::backdrop {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::size_t kSampleWidth = 640;
constexpr long kBlurRadius = 9;
constexpr std::uint32_t kBlurWindow = 2 * kBlurRadius + 1;

std::uint32_t red(std::uint32_t p) { return (p >> 16) & 0xFF; }
std::uint32_t green(std::uint32_t p) { return (p >> 8) & 0xFF; }
std::uint32_t blue(std::uint32_t p) { return p & 0xFF; }
std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return kOpaque | r << 16 | g << 8 | b; }

// A colour channel of the sample, one value per pixel in rows.
using Plane = std::vector<std::uint16_t>;

using Planes = std::array<Plane, 3>;

// One box blur along every row of the three planes at once (three sums
// side by side), the window's sum sliding along; ends count as the row's
// first or last value, as in box_blur_pass.
void blur_rows(const Planes& src, Planes& dst, std::size_t w, std::size_t h) {
  const auto last = static_cast<long>(w) - 1;
  for (std::size_t y = 0; y < h; ++y) {
    std::array<const std::uint16_t*, 3> in{};
    std::array<std::uint16_t*, 3> out{};
    for (std::size_t c = 0; c < 3; ++c) {
      in[c] = src[c].data() + y * w;
      out[c] = dst[c].data() + y * w;
    }
    auto at = [&](std::size_t c, long k) { return in[c][std::clamp(k, 0L, last)]; };
    std::array<std::uint32_t, 3> sum{};
    for (long k = -kBlurRadius; k <= kBlurRadius; ++k) {
      for (std::size_t c = 0; c < 3; ++c) sum[c] += at(c, k);
    }
    auto step_at_ends = [&](long x) {
      for (std::size_t c = 0; c < 3; ++c) {
        out[c][x] = static_cast<std::uint16_t>(sum[c] / kBlurWindow);
        sum[c] = sum[c] + at(c, x + kBlurRadius + 1) - at(c, x - kBlurRadius);
      }
    };
    long x = 0;
    for (; x <= last && x < kBlurRadius; ++x) step_at_ends(x);
    // Inside, the window never leaves the row; the three sums stay in
    // registers.
    const std::uint16_t *r_in = in[0], *g_in = in[1], *b_in = in[2];
    std::uint16_t *r_out = out[0], *g_out = out[1], *b_out = out[2];
    std::uint32_t r = sum[0], g = sum[1], b = sum[2];
    for (; x + kBlurRadius + 1 <= last; ++x) {
      const long enter = x + kBlurRadius + 1, leave = x - kBlurRadius;
      r_out[x] = static_cast<std::uint16_t>(r / kBlurWindow);
      g_out[x] = static_cast<std::uint16_t>(g / kBlurWindow);
      b_out[x] = static_cast<std::uint16_t>(b / kBlurWindow);
      r = r + r_in[enter] - r_in[leave];
      g = g + g_in[enter] - g_in[leave];
      b = b + b_in[enter] - b_in[leave];
    }
    sum = {r, g, b};
    for (; x <= last; ++x) step_at_ends(x);
  }
}

// The same down every column of a plane, all columns at once, so that
// memory is read in order and the columns' sums (at most 19 x 255) go
// side by side.
void blur_columns(const Plane& src, Plane& dst, std::size_t w, std::size_t h, std::vector<std::uint16_t>& sums) {
  const auto last = static_cast<long>(h) - 1;
  auto row = [&](long k) { return src.data() + static_cast<std::size_t>(std::clamp(k, 0L, last)) * w; };
  sums.assign(w, 0);
  for (long k = -kBlurRadius; k <= kBlurRadius; ++k) {
    const std::uint16_t* r = row(k);
    for (std::size_t x = 0; x < w; ++x) sums[x] = static_cast<std::uint16_t>(sums[x] + r[x]);
  }
  std::uint16_t* sum = sums.data();
  for (long y = 0; y <= last; ++y) {
    std::uint16_t* out = dst.data() + static_cast<std::size_t>(y) * w;
    const std::uint16_t* entering = row(y + kBlurRadius + 1);
    const std::uint16_t* leaving = row(y - kBlurRadius);
    for (std::size_t x = 0; x < w; ++x) {
      out[x] = static_cast<std::uint16_t>(sum[x] / kBlurWindow);
      sum[x] = static_cast<std::uint16_t>(sum[x] + entering[x] - leaving[x]);
    }
  }
}

double round_half_up(double v) { return std::floor(v + 0.5); }

}  // namespace

Tint average_tint(std::span<const std::uint32_t> pixels) {
  double r = 0, g = 0, b = 0;
  if (!pixels.empty()) {
    std::uint64_t sr = 0, sg = 0, sb = 0;
    for (const std::uint32_t p : pixels) {
      sr += red(p);
      sg += green(p);
      sb += blue(p);
    }
    const auto n = static_cast<double>(pixels.size());
    r = static_cast<double>(sr) / n / 255;
    g = static_cast<double>(sg) / n / 255;
    b = static_cast<double>(sb) / n / 255;
  }
  const color::Hsb hsb = color::rgb_to_hsb(r, g, b);
  const double s = hsb.saturation;
  const double hue = hsb.hue;
  const double saturation = std::min(1.1 * s, 0.75);
  if (saturation <= 0) return {0.1, 0.1, 0.1, 1.0};
  constexpr double kValue = 0.1;
  const double c = kValue * saturation;
  const double x = c * (1 - std::abs(std::fmod(hue / 60, 2.0) - 1));
  const double m = kValue - c;
  const int sector = static_cast<int>(hue / 60) % 6;
  const std::array<std::array<double, 3>, 6> sectors{{{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}}};
  const auto& rgb = sectors[static_cast<std::size_t>(sector)];
  return {rgb[0] + m, rgb[1] + m, rgb[2] + m, 1.0};
}

std::vector<std::uint32_t> frost_pixels(std::span<const std::uint32_t> sample, std::size_t w, std::size_t h,
                                        const Tint& tint, double shade) {
  if (w == 0 || h == 0 || sample.size() < w * h) return {};
  const std::size_t n = w * h;
  Planes planes{Plane(n), Plane(n), Plane(n)};
  for (std::size_t i = 0; i < n; ++i) {
    planes[0][i] = static_cast<std::uint16_t>(red(sample[i]));
    planes[1][i] = static_cast<std::uint16_t>(green(sample[i]));
    planes[2][i] = static_cast<std::uint16_t>(blue(sample[i]));
  }
  Planes scratch{Plane(n), Plane(n), Plane(n)};
  std::vector<std::uint16_t> sums;
  for (int round = 0; round < 3; ++round) {
    blur_rows(planes, scratch, w, h);
    for (std::size_t c = 0; c < 3; ++c) blur_columns(scratch[c], planes[c], w, h, sums);
  }
  // Each channel's mix with the tint, for every value a spread channel can
  // take: out = c x (1 - shade) + tint x shade, truncated, never below 0.
  const double keep = 1 - shade;
  const std::array<double, 3> tinted{round_half_up(255 * tint.r) * shade, round_half_up(255 * tint.g) * shade,
                                     round_half_up(255 * tint.b) * shade};
  std::array<std::array<std::uint32_t, 256>, 3> mixed{};
  for (std::size_t c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      mixed[c][static_cast<std::size_t>(v)] =
          std::min(static_cast<std::uint32_t>(std::max(v * keep + tinted[c], 0.0)), 255u);
    }
  }
  std::vector<std::uint32_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int r = planes[0][i], g = planes[1][i], bl = planes[2][i];
    const int grey = (bl + 6 * g + 3 * r) / 10;
    // Half as far again from the grey, truncated toward zero.
    auto spread = [grey](int c) { return static_cast<std::size_t>(std::clamp(grey + (c - grey) * 3 / 2, 0, 255)); };
    out[i] = opaque(mixed[0][spread(r)], mixed[1][spread(g)], mixed[2][spread(bl)]);
  }
  return out;
}

namespace {

// The plain glass's colour in each of its rows.
std::array<std::uint32_t, kPlainHeight> plain_rows(double shade) {
  const double x = shade;
  auto mixed = [x](double light, double dark) { return round_half_up(light * (1 - x) + dark * x); };
  const std::array<double, 3> top{mixed(53, 26), mixed(49, 24), mixed(58, 29)};
  const std::array<double, 3> bottom{mixed(42, 21), mixed(39, 20), mixed(46, 24)};
  std::array<std::uint32_t, kPlainHeight> rows{};
  for (std::uint32_t r = 0; r < kPlainHeight; ++r) {
    const double d = std::clamp((static_cast<double>(r) - 200) / 39, 0.0, 1.0);
    auto channel = [&](std::size_t c) { return static_cast<std::uint32_t>(round_half_up(d * bottom[c] + (1 - d) * top[c])); };
    rows[r] = opaque(channel(0), channel(1), channel(2));
  }
  return rows;
}

}  // namespace

std::vector<std::uint32_t> plain_gradient_pixels(double shade) {
  const std::array<std::uint32_t, kPlainHeight> rows = plain_rows(shade);
  std::vector<std::uint32_t> pixels(std::size_t{kPlainWidth} * kPlainHeight);
  for (std::uint32_t r = 0; r < kPlainHeight; ++r) {
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(r * kPlainWidth), kPlainWidth, rows[r]);
  }
  return pixels;
}

std::optional<image::Image> plain_gradient(double shade) {
  // Filled where it is drawn from, as plain mode turns on in the frame that
  // opens a page: no list of its 0.7 MB made first and copied over. Opaque,
  // its pixels are their own premultiplied values.
  dori_canvas::gfx::Image raster =
      dori_canvas::gfx::Image::create(static_cast<int>(kPlainWidth), static_cast<int>(kPlainHeight));
  if (!raster) return std::nullopt;
  const std::array<std::uint32_t, kPlainHeight> rows = plain_rows(shade);
  const auto row_words = static_cast<std::size_t>(raster.stride()) / 4;
  for (std::uint32_t r = 0; r < kPlainHeight; ++r) std::fill_n(raster.pixels() + r * row_words, kPlainWidth, rows[r]);
  raster.mark_dirty();
  return image::Image::from_raster(std::move(raster));
}

std::vector<std::uint32_t> half_sample(std::span<const std::uint32_t> base) {
  using pixel_scenes::kSceneHeight;
  using pixel_scenes::kSceneWidth;
  constexpr std::size_t w = kSceneWidth / 2, h = kSceneHeight / 2;
  if (base.size() != pixel_scenes::kScenePixels) return std::vector<std::uint32_t>(w * h, kOpaque);
  std::vector<std::uint32_t> out(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint32_t* top = base.data() + 2 * y * kSceneWidth;
    const std::uint32_t* below = top + kSceneWidth;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t p[4] = {top[2 * x], top[2 * x + 1], below[2 * x], below[2 * x + 1]};
      out[y * w + x] = opaque((red(p[0]) + red(p[1]) + red(p[2]) + red(p[3])) / 4,
                              (green(p[0]) + green(p[1]) + green(p[2]) + green(p[3])) / 4,
                              (blue(p[0]) + blue(p[1]) + blue(p[2]) + blue(p[3])) / 4);
    }
  }
  return out;
}

std::size_t picture_sample_height(double width, double height) {
  if (!(width > 0)) return 1;
  return static_cast<std::size_t>(std::max(1.0, std::round(static_cast<double>(kSampleWidth) * height / width)));
}

namespace {

// The picture drawn at width x height with linear filtering, halved in
// 2 x 2 blocks first while more than twice as wide, in place of the
// mipmaps a bilinear draw lacks; nothing when no surface can be made.
std::unique_ptr<dori_canvas::gfx::Surface> drawn_at(dori_canvas::gfx::Image source, std::size_t width,
                                                    std::size_t height) {
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      dori_canvas::gfx::Surface::make(static_cast<int>(width), static_cast<int>(height));
  if (!surface) return nullptr;
  while (source.width() > static_cast<int>(2 * width) && source.height() >= 2) {
    const int w = source.width() / 2, h = source.height() / 2;
    dori_canvas::gfx::Image half = dori_canvas::gfx::Image::create(w, h);
    if (!half) break;
    const auto* in = reinterpret_cast<const std::uint8_t*>(source.pixels());
    auto* out_rows = reinterpret_cast<std::uint8_t*>(half.pixels());
    for (int y = 0; y < h; ++y) {
      const auto* a = reinterpret_cast<const std::uint32_t*>(in + static_cast<std::ptrdiff_t>(2 * y) * source.stride());
      const auto* b = reinterpret_cast<const std::uint32_t*>(in + static_cast<std::ptrdiff_t>(2 * y + 1) * source.stride());
      auto* o = reinterpret_cast<std::uint32_t*>(out_rows + static_cast<std::ptrdiff_t>(y) * half.stride());
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
        std::uint32_t word = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          std::uint32_t sum = 0;
          for (const std::uint32_t q : p) sum += (q >> shift) & 0xFF;
          word |= ((sum + 2) / 4) << shift;
        }
        o[x] = word;
      }
    }
    half.mark_dirty();
    source = std::move(half);
  }
  dori_canvas::gfx::Canvas& canvas = surface->canvas();
  const dori_canvas::gfx::Rect whole{0, 0, static_cast<double>(source.width()), static_cast<double>(source.height())};
  const dori_canvas::gfx::Rect dst{0, 0, static_cast<double>(width), static_cast<double>(height)};
  canvas.draw_image_rect(source, whole, dst, dori_canvas::gfx::Sampling::Linear, dori_canvas::gfx::Paint{}, false);
  return surface;
}

}  // namespace

Sample picture_sample(const image::Image& picture) {
  Sample out;
  out.width = kSampleWidth;
  out.height = picture_sample_height(picture.width(), picture.height());
  const std::size_t count = out.width * out.height;
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      picture.frames().empty() ? nullptr : drawn_at(picture.frames().front().image, out.width, out.height);
  if (!surface) {
    out.pixels.assign(count, kOpaque);
    return out;
  }
  out.pixels = surface->read_pixels();
  if (out.pixels.size() != count) out.pixels.assign(count, kOpaque);
  return out;
}

dori_canvas::codec::Size covering_size(double width, double height, dori_canvas::codec::Size cover) {
  if (!(width > 0) || !(height > 0)) return {};
  const double k = std::max(cover.width / width, cover.height / height);
  if (k >= 1) return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  const auto side = [k](double s) { return static_cast<std::uint32_t>(std::max(1.0, std::round(s * k))); };
  return {side(width), side(height)};
}

std::optional<image::Image> kept_picture(const image::Image& picture, dori_canvas::codec::Size cover) {
  if (picture.frames().empty()) return std::nullopt;
  const dori_canvas::codec::Size size = covering_size(picture.width(), picture.height(), cover);
  if (size.width == static_cast<std::uint32_t>(picture.width()) &&
      size.height == static_cast<std::uint32_t>(picture.height())) {
    return picture;
  }
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      drawn_at(picture.frames().front().image, size.width, size.height);
  if (!surface) return std::nullopt;
  return image::Image::from_raster(dori_canvas::gfx::Surface::into_image(std::move(surface)));
}

void darken(Sample& sample, double darkness) {
  const auto k = static_cast<std::uint32_t>(std::max(0.0, std::round(255 * (1 - 0.8 * darkness))));
  for (std::uint32_t& p : sample.pixels) p = opaque(red(p) * k / 255, green(p) * k / 255, blue(p) * k / 255);
}

namespace {

// The scene prepared last, for the next request of the same id (the Home
// page and the scene picker go back and forth): one entry, some 20 MB at
// most.
struct LastScene {
  std::mutex mutex;
  std::shared_ptr<const PreparedScene> scene;
};
LastScene& last_scene() {
  static LastScene last;
  return last;
}

PreparedScene paint_prepared(std::string scene);

}  // namespace

PreparedScene prepare_scene(std::string scene) {
  LastScene& last = last_scene();
  {
    const std::lock_guard<std::mutex> lock(last.mutex);
    if (last.scene && last.scene->scene == scene) return *last.scene;
  }
  PreparedScene prepared = paint_prepared(std::move(scene));
  auto kept = std::make_shared<const PreparedScene>(prepared);
  const std::lock_guard<std::mutex> lock(last.mutex);
  last.scene = std::move(kept);
  return prepared;
}

namespace {

// A picture over the sample's own pixels (opaque, so premultiplied as they
// are), keeping them alive; none where Cairo would lay its rows otherwise.
std::optional<image::Image> picture_over(const SharedPixels& sample, int width, int height) {
  if (!sample || sample->size() != std::size_t(width) * std::size_t(height) ||
      cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != width * 4) {
    return std::nullopt;
  }
  // Drawn from only: nothing writes to a scene's base.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(sample->data())), CAIRO_FORMAT_ARGB32, width, height,
      width * 4);
  static cairo_user_data_key_t key;
  auto* kept = new SharedPixels(sample);
  if (cairo_surface_set_user_data(surface, &key, kept, [](void* p) { delete static_cast<SharedPixels*>(p); }) !=
      CAIRO_STATUS_SUCCESS) {
    delete kept;
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  dori_canvas::gfx::Image raster = dori_canvas::gfx::Image::adopt(surface);
  if (!raster) return std::nullopt;
  return image::Image::from_raster(std::move(raster));
}

PreparedScene paint_prepared(std::string scene) {
  pixel_scenes::ScenePixels pixels = pixel_scenes::paint_scene(scene);
  PreparedScene out;
  out.scene = std::move(scene);
  out.sample = std::make_shared<const std::vector<std::uint32_t>>(half_sample(pixels.base));
  // The base is kept a pixel to each of its squares of like pixels (its
  // view draws it as the whole one). A base of 2 x 2 squares is its own half
  // sample: it is drawn from the sample's pixels.
  if (pixels.base.size() == pixel_scenes::kScenePixels) {
    const std::int32_t side = block_side(pixels.base);
    const std::vector<std::uint32_t> kept = one_pixel_a_block(pixels.base, side);
    const auto width = static_cast<std::uint32_t>(pixel_scenes::kSceneWidth / side);
    const auto height = static_cast<std::uint32_t>(pixel_scenes::kSceneHeight / side);
    const bool opaque = std::all_of(kept.begin(), kept.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    if (side == 2 && opaque && *out.sample == kept) {
      out.base = picture_over(out.sample, static_cast<int>(width), static_cast<int>(height));
    }
    if (!out.base) out.base = image::Image::from_argb(width, height, kept);
    out.base_opaque = out.base && opaque;
    out.base_side = side;
  }
  // The overlays are kept as they are: an overlay kept a pixel to a square
  // is made whole again over what each paint draws of it (no map gives its
  // box's softened edge), which cost every whole-window frame of a page's
  // entrance about 2.5 ms for 2 MB less at rest.
  for (std::size_t i = 0; i < out.overlays.size(); ++i) {
    if (pixels.overlays[i]) {
      out.overlays[i] = crop_layer(*pixels.overlays[i]);
    } else {
      out.overlays[i] = CroppedLayer{0, 0, pixel_scenes::kSceneWidth, pixel_scenes::kSceneHeight, std::nullopt};
    }
  }
  return out;
}

}  // namespace

}  // namespace dori_ui::glass::backdrop
