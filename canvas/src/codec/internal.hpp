#pragma once
// Shared by the per-format decoders.

#include <cstdint>
#include <span>

#include "dori/canvas/codec/codec.hpp"

namespace dori_canvas::codec::detail {

dori::Result<Pixels> decode_png(std::span<const std::uint8_t> bytes, const Bound& bound);
dori::Result<Pixels> decode_jpeg(std::span<const std::uint8_t> bytes, const Bound& bound);
dori::Result<Pixels> decode_gif(std::span<const std::uint8_t> bytes, const Bound& bound);
dori::Result<Pixels> decode_webp(std::span<const std::uint8_t> bytes, const Bound& bound);

// The canvas size of a WebP file's header.
std::optional<Size> webp_size(std::span<const std::uint8_t> bytes);

// Notes the decode of a picture from outside (any bound but kOwnPicture)
// as blocking work: the UI thread never decodes one.
void note_decode(const Bound& bound, const char* what);

// Pixels of the given size with every word 0, or an error when the size is
// empty or past the bound (the fence's by default).
dori::Result<Pixels> allocate(std::uint64_t width, std::uint64_t height, const char* format,
                              const Bound& bound = kOwnPicture);
// The error for a picture of that size past the bound; none when it fits.
std::optional<dori::Error> past_bound(std::uint64_t width, std::uint64_t height, const char* format,
                                      const Bound& bound);

}  // namespace dori_canvas::codec::detail
