#pragma once
// Shared by the per-format decoders.

#include <cstdint>
#include <span>

#include "dori/canvas/codec/codec.hpp"

namespace dori_canvas::codec::detail {

dori::Result<Pixels> decode_png(std::span<const std::uint8_t> bytes);
dori::Result<Pixels> decode_jpeg(std::span<const std::uint8_t> bytes);
dori::Result<Pixels> decode_gif(std::span<const std::uint8_t> bytes);
dori::Result<Pixels> decode_webp(std::span<const std::uint8_t> bytes);

// The canvas size of a WebP file's header.
std::optional<Size> webp_size(std::span<const std::uint8_t> bytes);

// Pixels of the given size with every word 0, or an error when the size is
// empty or over the limits.
dori::Result<Pixels> allocate(std::uint64_t width, std::uint64_t height, const char* format);

}  // namespace dori_canvas::codec::detail
