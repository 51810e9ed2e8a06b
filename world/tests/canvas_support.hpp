#pragma once
// What the drawing tests share: the arcade's fonts registered from the
// repository's font files, a canvas to draw on, and golden pictures under
// tests/golden (DORI_UPDATE_GOLDEN=1 writes them; look at each before
// committing it).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/context.hpp"
#include "dori/canvas/font/font.hpp"

namespace dori_world::testing {

// "Monocraft" and the Geist families the overlay draws with.
inline void register_arcade_fonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    const struct {
      const char* family;
      bool bold;
      const char* file;
    } faces[] = {{"Monocraft", false, "PixelifySans-Regular.woff2"},
                 {"Monocraft", true, "PixelifySans-Bold.woff2"},
                 {"Geist", false, "Geist-Regular.ttf"},
                 {"Geist", true, "Geist-Bold.ttf"},
                 {"Geist SemiBold", false, "Geist-SemiBold.ttf"},
                 {"Geist Medium", false, "Geist-Medium.ttf"}};
    for (const auto& face : faces) {
      std::ifstream in(std::string(DORI_WORLD_FONTS_DIR) + "/" + face.file, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      ASSERT_FALSE(bytes.empty()) << face.file;
      dori_canvas::font::register_font(face.family, face.bold, bytes);
    }
  });
}

// Straight-alpha 0xAARRGGBB at (x, y) of a context's surface.
inline std::uint32_t pixel(const dori_canvas::context::Context& context, int x, int y) {
  const std::vector<std::uint32_t> all = context.read_pixels();
  return all.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(context.width()) + static_cast<std::size_t>(x));
}

// Compares 0xAARRGGBB pixels with golden/{name}.png, each channel within
// `tolerance`; writes the file instead under DORI_UPDATE_GOLDEN=1.
inline void expect_picture(const std::vector<std::uint32_t>& argb, std::uint32_t width, std::uint32_t height,
                           const std::string& name, int tolerance) {
  ASSERT_EQ(argb.size(), std::size_t{width} * height);
  const std::string file = std::string(DORI_WORLD_GOLDEN_DIR) + "/" + name + ".png";
  const char* update = std::getenv("DORI_UPDATE_GOLDEN");
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    const auto png = dori_canvas::codec::encode_png(width, height, argb);
    ASSERT_TRUE(png);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    GTEST_SKIP() << "wrote " << file;
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto golden = dori_canvas::codec::decode(bytes, dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(golden) << file;
  ASSERT_EQ(golden->width, width) << name;
  ASSERT_EQ(golden->height, height) << name;
  std::size_t off = 0;
  std::size_t first = argb.size();
  for (std::size_t i = 0; i < argb.size(); ++i) {
    for (const int shift : {24, 16, 8, 0}) {
      const int a = static_cast<int>((argb[i] >> shift) & 0xFF);
      const int b = static_cast<int>((golden->argb[i] >> shift) & 0xFF);
      if (std::abs(a - b) > tolerance) {
        if (off++ == 0) first = i;
        break;
      }
    }
  }
  EXPECT_EQ(off, 0u) << name << ": " << off << " pixels differ, the first at (" << first % width << ", "
                     << first / width << ")";
}

// The same for a context's pixels.
inline void expect_golden(const dori_canvas::context::Context& context, const std::string& name, int tolerance = 4) {
  expect_picture(context.read_pixels(), static_cast<std::uint32_t>(context.width()),
                 static_cast<std::uint32_t>(context.height()), name, tolerance);
}

}  // namespace dori_world::testing
