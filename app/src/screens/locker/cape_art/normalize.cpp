/*
 * Rebuilds a picture on a canvas 64 units wide by nearest-neighbour sampling. normalize gets the
 * whole number of pixels per unit from normalized_scale, then stretches the picture over the part
 * of the canvas that its layout covers and leaves the rest zero.
 */
#include "dori/launcher/screens/locker/cape_art/normalize.hpp"

#include <algorithm>
#include <cmath>

namespace dori_launcher::screens::locker::cape_art {

namespace {

// The layout's size in texture units.
struct Units {
  double wide = 64, high = 32;
};
Units units_of(Kind kind) {
  switch (kind) {
    case Kind::OptiFine: return {46, 22};
    case Kind::Cropped: return {22, 17};
    case Kind::StandardWithElytra: return {64, 64};
    case Kind::Standard:
    case Kind::Picture: break;
  }
  return {64, 32};
}

}  // namespace

// An OptiFine picture 92 pixels wide gives 92 / 46 = 2. The floor of 1 also holds when max_width
// is below 64, so the result can then be wider than max_width.
std::uint64_t normalized_scale(const Picture& picture, Kind kind, std::uint64_t max_width) {
  const double unit = static_cast<double>(picture.width()) / units_of(kind).wide;
  const auto s = static_cast<std::uint64_t>(std::floor(unit + 0.5));
  return std::max<std::uint64_t>(std::min(s, max_width / 64), 1);
}

Picture normalize(const Picture& picture, Kind kind, std::uint64_t max_width) {
  const Units units = units_of(kind);
  const std::uint64_t s = normalized_scale(picture, kind, max_width);
  const std::uint64_t tw = 64 * s;
  const std::uint64_t th = kind == Kind::StandardWithElytra ? 64 * s : 32 * s;
  const bool relaid = kind == Kind::OptiFine || kind == Kind::Cropped;
  // Relaid kinds cover only part of the canvas, so a matching size is not enough to skip the copy.
  if (!relaid && picture.width() == tw && picture.height() == th) return picture;
  std::vector<std::uint32_t> out(tw * th);
  const std::uint64_t columns = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::llround(units.wide * s)), tw);
  const std::uint64_t rows = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::llround(units.high * s)), th);
  const std::uint64_t w = picture.width();
  const std::uint64_t h = picture.height();
  // For an empty picture, w - 1 or h - 1 would wrap; the canvas stays blank instead.
  if (w > 0 && h > 0) {
    for (std::uint64_t i = 0; i < rows; ++i) {
      const auto y = static_cast<std::uint32_t>(std::min(i * h / rows, h - 1));
      for (std::uint64_t j = 0; j < columns; ++j) {
        out[i * tw + j] = picture.at(static_cast<std::uint32_t>(std::min(j * w / columns, w - 1)), y);
      }
    }
  }
  return Picture::from_pixels(static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th), std::move(out));
}

}  // namespace dori_launcher::screens::locker::cape_art
