// Pictures and clips from outside that are small on disk and large once
// decoded: each is refused before its pixels take memory.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "memory_peak.hpp"

namespace {

namespace gif_frames = dori_core::data::gif_frames;

// A GIF with a width x height screen of two colours, `dots` frames of 1 x 1
// at the origin, then `tail` (the trailer, or what breaks the stream).
std::string dots_gif(std::uint16_t width, std::uint16_t height, int dots, const std::string& tail) {
  std::string file = "GIF89a";
  for (const std::uint16_t side : {width, height}) {
    file += static_cast<char>(side & 0xFF);
    file += static_cast<char>(side >> 8);
  }
  file += std::string("\x80\0\0\0\0\0\xFF\xFF\xFF", 9);  // two colours
  for (int i = 0; i < dots; ++i) {
    file += std::string("\x2C\0\0\0\0\x01\0\x01\0\0", 10);  // 1 x 1 at the origin
    file += std::string("\x02\x02\x44\x01\0", 5);           // clear, index 0, end
  }
  return file + tail;
}

// What an import of a cloak GIF allows: four times the widest animated
// texture on a side, every frame.
constexpr dori_canvas::codec::Bound kImport{4096, 4096, std::numeric_limits<std::uint32_t>::max()};

TEST(OutsidePictures, EachIsRefusedBeforeItsPixelsTakeMemory) {
  ASSERT_TRUE(gif_frames::decode_for_import(dots_gif(64, 64, 1, "\x3B"), kImport, 1024));

  const std::string cut_short = dots_gif(3500, 3500, 1, "");
  const std::string broken_second = dots_gif(3500, 3500, 1, std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x05\x44", 13));
  const std::string wide = dots_gif(4097, 3000, 1, "\x3B");
  const struct {
    const char* name;
    std::function<bool()> refused;
  } cases[] = {
      {"a GIF of a 3500 x 3500 screen that ends before its trailer (34 bytes)",
       [&] { return !gif_frames::decode_for_import(cut_short, kImport, 1024); }},
      {"a GIF whose second frame breaks off (47 bytes)",
       [&] { return !gif_frames::decode_for_import(broken_second, kImport, 1024); }},
      {"a GIF screen of 4097 x 3000, past the import's bound (35 bytes)",
       [&] { return !gif_frames::decode_for_import(wide, kImport, 1024); }},
  };
  for (const auto& c : cases) {
    dori_bench::PeakAbove peak;
    peak.start();
    const bool refused = c.refused();
    peak.stop();
    EXPECT_TRUE(refused) << c.name;
    EXPECT_LT(peak.kib(), 16 * 1024) << c.name << ": KiB held at most";
  }
}

}  // namespace
