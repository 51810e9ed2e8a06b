/*
 * Turns painted pixels into something a test can compare with a stored file. A digest shows that
 * some pixel changed, and a contact sheet shows a person which one. The sheet is built in memory,
 * each picture enlarged and blended onto an opaque ground, and then handed to the canvas helpers,
 * which do the comparing.
 */
#include "picture_goldens.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "canvas_support.hpp"
#include "dori/core/download/download.hpp"

namespace dori_world::testing {

std::string pixels_sha256(std::span<const std::uint32_t> argb) {
  std::string bytes;
  bytes.reserve(argb.size() * 4);
  for (const std::uint32_t px : argb) {
    // Splitting by shifts and not by copying memory makes the digest the same on machines of
    // either byte order.
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<char>((px >> shift) & 0xFF));
  }
  return dori_core::download::sha256_hex(bytes);
}

void expect_sheet(const std::vector<SheetPicture>& pictures, std::uint32_t columns, const std::string& name) {
  constexpr std::uint32_t kScale = 8;
  constexpr std::uint32_t kGround = 0xFF7C8591;
  std::uint32_t widest = 0;
  std::uint32_t tallest = 0;
  for (const SheetPicture& p : pictures) {
    widest = std::max(widest, p.width);
    tallest = std::max(tallest, p.height);
  }
  const std::uint32_t cell_w = widest + 2;
  const std::uint32_t cell_h = tallest + 2;
  // Rounds up, so five pictures in four columns take (5 + 3) / 4 = 2 rows. columns must not be
  // zero.
  const auto rows = static_cast<std::uint32_t>((pictures.size() + columns - 1) / columns);
  const std::uint32_t width = columns * cell_w * kScale;
  const std::uint32_t height = rows * cell_h * kScale;
  std::vector<std::uint32_t> sheet(static_cast<std::size_t>(width) * height, kGround);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const SheetPicture& p = pictures[i];
    // The added 1 is the margin, in picture pixels; it is scaled together with the rest below.
    const auto cx = static_cast<std::uint32_t>(i % columns) * cell_w + 1;
    const auto cy = static_cast<std::uint32_t>(i / columns) * cell_h + 1;
    for (std::uint32_t y = 0; y < p.height * kScale; ++y) {
      for (std::uint32_t x = 0; x < p.width * kScale; ++x) {
        const std::uint32_t px = p.argb[(x / kScale) + p.width * (y / kScale)];
        const std::uint32_t a = px >> 24;
        if (a == 0) continue;
        std::uint32_t& out = sheet[(cy * kScale + y) * width + cx * kScale + x];
        std::uint32_t blended = 0xFF000000U;
        for (const int shift : {16, 8, 0}) {
          const std::uint32_t over = (px >> shift) & 0xFF;
          const std::uint32_t under = (out >> shift) & 0xFF;
          // Half-transparent white on the ground's red: (255 * 128 + 124 * 127) / 255 = 189,
          // rounded down.
          blended |= ((over * a + under * (255 - a)) / 255) << shift;
        }
        out = blended;
      }
    }
  }
  expect_picture(sheet, width, height, name, 0);
}

}  // namespace dori_world::testing
