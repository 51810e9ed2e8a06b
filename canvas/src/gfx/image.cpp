/*
 * Wraps a reference-counted cairo ARGB32 image surface in a value type and converts pixel runs
 * between straight and premultiplied alpha. Surfaces made by create and on_pages pass through
 * adopt, which admits only healthy ARGB32 image surfaces, so an Image holds either such a surface
 * or null. Null stands for every failure: sizes then read as 0 and pixels as nullptr. Code that
 * writes through pixels must call mark_dirty afterwards so that cairo sees the change.
 */
#include "dori/canvas/gfx/image.hpp"

#include <cairo.h>

#include <cstring>
#include <memory>
#include <utility>

namespace dori_canvas::gfx {

namespace {

// Cairo's own limit for image surfaces.
constexpr int kMaxSide = 32767;

// Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. The result cannot exceed
// 255, so it fits its byte when packed.
std::uint32_t scale(std::uint32_t channel, std::uint32_t alpha) { return (channel * alpha + 127) / 255; }

}  // namespace

Image::~Image() {
  if (surface_) cairo_surface_destroy(surface_);
}

// Shares the surface instead of duplicating pixels, so a write through one Image shows in the
// other. Use copy() for separate pixels.
Image::Image(const Image& other) : surface_(other.surface_ ? cairo_surface_reference(other.surface_) : nullptr) {}

Image& Image::operator=(const Image& other) {
  if (this != &other) {
    Image copy(other);
    std::swap(surface_, copy.surface_);
  }
  return *this;
}

Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    // Takes over the old surface and drops its reference at the end of the block.
    Image gone(std::move(*this));
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

Image Image::create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Image Image::on_pages(std::shared_ptr<const dori::MappedPages> pages, int width, int height) {
  if (!pages || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  // Dividing avoids overflow in stride * height. Width 100 has stride 400, so 4096 bytes allow at
  // most 10 rows.
  if (stride <= 0 || pages->bytes() / static_cast<std::size_t>(stride) < static_cast<std::size_t>(height)) return {};
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pages->data(), CAIRO_FORMAT_ARGB32, width, height, stride);
  // The surface holds the pages until it is destroyed.
  static cairo_user_data_key_t key;
  using Held = std::shared_ptr<const dori::MappedPages>;
  // Cairo keeps only a raw pointer to the pixels, so a heap copy of the shared pointer travels
  // with the surface as user data. The release callback deletes it when the last surface reference
  // goes.
  auto held = std::make_unique<Held>(std::move(pages));
  const auto release = [](void* data) { delete static_cast<Held*>(data); };
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_set_user_data(surface, &key, held.get(), release) == CAIRO_STATUS_SUCCESS) {
    (void)held.release();
    return adopt(surface);
  }
  cairo_surface_destroy(surface);
  return {};
}

// Consumes the caller's reference in every case: a surface that does not qualify is destroyed
// here, so the caller must not destroy it again.
Image Image::adopt(cairo_surface_t* surface) {
  if (surface == nullptr) return {};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_destroy(surface);
    return {};
  }
  return Image(surface);
}

int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }
int Image::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

std::uint32_t* Image::pixels() {
  if (!surface_) return nullptr;
  // Finishes pending cairo drawing so that memory holds the current pixels.
  cairo_surface_flush(surface_);
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

const std::uint32_t* Image::pixels() const {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

void Image::mark_dirty() {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

Image Image::copy() const {
  if (!surface_) return {};
  Image out = create(width(), height());
  if (!out) return {};
  const auto* from = reinterpret_cast<const unsigned char*>(pixels());
  auto* to = reinterpret_cast<unsigned char*>(out.pixels());
  std::memcpy(to, from, static_cast<std::size_t>(stride()) * static_cast<std::size_t>(height()));
  out.mark_dirty();
  return out;
}

void premultiply(std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t a = p >> 24;
    if (a == 255) continue;
    // Alpha 0 clears all three colour channels, so the original colour cannot be recovered
    // afterwards.
    pixels[i] = (a << 24) | (scale((p >> 16) & 0xff, a) << 16) | (scale((p >> 8) & 0xff, a) << 8) | scale(p & 0xff, a);
  }
}

void unpremultiply(std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t a = p >> 24;
    if (a == 255) continue;
    if (a == 0) {
      pixels[i] = 0;
      continue;
    }
    // A channel at or above alpha is capped at 255, which keeps an invalid pixel from spilling
    // into the next byte. Rounding makes the round trip inexact: 200 at alpha 128 premultiplies to
    // 100 and comes back as 25564 / 128 = 199.
    auto back = [a](std::uint32_t c) { return c >= a ? 255u : (c * 255 + a / 2) / a; };
    pixels[i] = (a << 24) | (back((p >> 16) & 0xff) << 16) | (back((p >> 8) & 0xff) << 8) | back(p & 0xff);
  }
}

}  // namespace dori_canvas::gfx
