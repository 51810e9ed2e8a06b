// Cloak pictures from outside: a Community cloak's still and a cloak
// texture, decoded within a cloak texture's bound, and an animated cloak's
// frames as the viewers and the cloak import decode them (every frame
// weighed by its header before any is drawn).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/cloak_uploads.hpp"
#include "dori/core/data/gif_frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gif_frames = dori_core::data::gif_frames;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)dori_canvas::codec::decode(bytes, dori_core::data::cloak_uploads::kStillBound);
  (void)gif_frames::decode(text, 8);
  (void)gif_frames::decode_for_import(text, dori_canvas::codec::kOwnPicture, 1024);
  return 0;
}
