#pragma once
// Pictures that are small on disk and large once decoded: what a hostile
// service or file sends to make a decoder take its memory and time.

#include <cstdint>
#include <string>

namespace dori::testsupport {

// A PNG of width x height pixels of 1-bit black: an 8192 x 8192 picture is
// a few kilobytes of file and 256 MiB of decoded pixels.
std::string large_png(std::uint32_t width, std::uint32_t height);

// The same in 8-bit RGB: 9000 x 6000 is about 158 KB of file and 162 MB of
// decoded pixels.
std::string large_rgb_png(std::uint32_t width, std::uint32_t height);

// A GIF of 50 bytes: a 3500 x 3500 screen (49 MB of pixels), a 1 x 1 frame,
// then a frame claiming 65535 x 65535.
std::string late_huge_frame_gif();

}  // namespace dori::testsupport
