// The creature pictures of a thread, painted once per key and shared.

#include "mob_art/cached.hpp"

namespace dori_world::mob_art {

namespace {

// One cache for each thread, so no lock is needed, and clear_cache empties only the caller's.
Cache& cache() {
  thread_local Cache pictures;
  return pictures;
}

}  // namespace

// Kind 3, frame 1 with flash gives "3:1:true"; the separators keep 1, 12 apart from 11, 2.
std::string key(std::int32_t kind, std::int32_t frame, bool flash) {
  return std::to_string(kind) + ':' + std::to_string(frame) + ':' + (flash ? "true" : "false");
}

Picture to_picture(const Buffer& b) {
  return std::make_shared<const dori_canvas::image::Image>(dori_canvas::image::Image::from_pixels(
      static_cast<std::uint32_t>(b.width), static_cast<std::uint32_t>(b.height), b.pixels));
}

Picture sprite(std::int32_t kind, std::int32_t frame, bool flash) {
  return cached(cache(), key(kind, frame, flash), flash, [&] { return paint(kind, frame); });
}

void clear_cache() { cache().clear(); }

}  // namespace dori_world::mob_art
