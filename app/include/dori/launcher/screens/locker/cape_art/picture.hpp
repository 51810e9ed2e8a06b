#pragma once
// Pictures for the cloak painter and what it reads of them: an immutable
// ARGB picture shared by reference count, rectangles of the cloak texture
// in texture units, colour counting with a fixed tie-break, sampling on a
// bounded grid, and the colour a picture is framed by. Pure pixel code: any
// thread, nothing shared but immutable pictures.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "dori/canvas/image/pixels.hpp"
#include "dori/core/data/gif_frames.hpp"

namespace dori_launcher::screens::locker::cape_art {

using RgbaImage = dori_core::data::gif_frames::RgbaImage;

// 0xAARRGGBB words, rows from the top; never changed once made. Copies
// share the pixels. The painter never asks for the drawing copy
// (`image().to_gfx_image()`), which only the UI thread may make.
class Picture {
 public:
  // 0 x 0.
  Picture();
  explicit Picture(dori_canvas::image::Image image);
  static Picture from_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels);
  // Bytes R, G, B, A a pixel; missing bytes read as 0.
  static Picture from_rgba(const RgbaImage& rgba);
  RgbaImage to_rgba() const;

  std::uint32_t width() const { return image_->width(); }
  std::uint32_t height() const { return image_->height(); }
  std::span<const std::uint32_t> pixels() const { return image_->pixels(); }
  std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
    return image_->pixels()[std::size_t{y} * image_->width() + x];
  }
  const dori_canvas::image::Image& image() const { return *image_; }
  // Whether both share one set of pixels.
  bool shares_with(const Picture& other) const { return image_ == other.image_; }

 private:
  std::shared_ptr<const dori_canvas::image::Image> image_;
};

// The layout of a texture or picture.
enum class Kind : std::uint8_t {
  Standard,            // a cloak texture in the standard 2:1 layout
  StandardWithElytra,  // square: the standard layout above, its elytra below
  OptiFine,            // 46 x 22 units
  Cropped,             // 22 x 17 units, the cloak's faces only
  Picture,             // an ordinary picture, to be painted onto a cloak
};

// A rectangle in texture units (1/64 of a texture's width).
struct Region {
  std::uint64_t x = 0, y = 0, width = 0, height = 0;
};
inline constexpr Region kOuterFace{1, 1, 10, 16};
inline constexpr Region kRightStrip{46, 0, 18, 32};
inline constexpr Region kLowerLeft{0, 17, 22, 15};
inline constexpr Region kLowerMiddle{22, 22, 24, 10};

// Alpha 128 or more.
inline bool opaque(std::uint32_t argb) { return static_cast<std::int32_t>(argb) < 0; }
// The colour key of a sample: 5 bits a channel, alpha dropped; a sample
// that is not opaque has the key kTransparentKey where the caller says so.
inline constexpr std::uint32_t kTransparentKey = 0xFFFFFFFFu;
inline std::uint32_t colour_key(std::uint32_t argb) { return argb & 0xF8F8F8u; }
// Sum over R, G and B of ((channel AND 0xF8) - key channel) squared.
std::uint32_t key_distance(std::uint32_t argb, std::uint32_t key);
// R, G and B times `factor`, cut at 255; alpha kept.
std::uint32_t shade(std::uint32_t argb, double factor);

// Counts by key in the order the keys first came.
class ColourCounts {
 public:
  struct Entry {
    std::uint32_t key = 0;
    std::uint64_t count = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  void add(std::uint32_t key);
  std::span<const Entry> entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::uint32_t, std::size_t> index_;
};

// The entry with the highest count; among equal counts the one whose hash
// bucket comes first, then the one counted first. Nothing for no entries.
std::optional<ColourCounts::Entry> most_common(std::span<const ColourCounts::Entry> entries);

// At most about 32 x 32 pixels of the region at `factor` pixels a unit,
// row by row.
std::vector<std::uint32_t> sample_region(const Picture& picture, const Region& region, double factor);
// The opaque share of the outer face's samples; 0 without samples.
double opaque_fraction(const Picture& picture, double factor);
// The key that at least 60% of the edge samples have (kTransparentKey for
// a picture framed by transparency); nothing when no key has that share.
std::optional<std::uint32_t> border_colour(const Picture& picture);
// The border colour when it is one; else 0.35 x the average opaque colour;
// 0xFF1B1B22 without an opaque pixel. Always opaque.
std::uint32_t auto_background(const Picture& picture);

}  // namespace dori_launcher::screens::locker::cape_art
