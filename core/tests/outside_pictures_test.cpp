// Pictures and clips from outside that are small on disk and large once
// decoded: each is refused before its pixels take memory.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/core/media/av.hpp"
#include "dori/core/media/mjpeg_avi.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "memory_peak.hpp"

namespace {

namespace av = dori_core::media::av;
namespace gif_frames = dori_core::data::gif_frames;
namespace mjpeg_avi = dori_core::media::mjpeg_avi;
using dori::testsupport::TempDir;

// An AVI of one PNG picture whose headers state the given size.
std::string avi_of(const std::string& png, std::uint32_t width, std::uint32_t height) {
  const std::vector<std::vector<std::uint8_t>> frames{std::vector<std::uint8_t>(png.begin(), png.end())};
  const std::vector<std::uint8_t> bytes = mjpeg_avi::file_bytes(frames, 30, width, height);
  std::string file(bytes.begin(), bytes.end());
  // The writer names Motion JPEG in its two headers.
  for (std::size_t at = file.find("MJPG"); at != std::string::npos; at = file.find("MJPG", at)) {
    file.replace(at, 4, "MPNG");
  }
  return file;
}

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
  const TempDir dir;
  const auto clip = [&dir](const std::string& name, const std::string& bytes) {
    dori::testsupport::write_file(dir / name, bytes);
    return (dir / name).string();
  };
  // The clip libraries are loaded, and an honest clip read, before any
  // memory is weighed.
  const std::string honest = clip("honest.avi", avi_of(dori::testsupport::large_rgb_png(64, 64), 64, 64));
  const auto read = av::probe(honest);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->width, 64);
  ASSERT_TRUE(gif_frames::decode_for_import(dots_gif(64, 64, 1, "\x3B"), kImport, 1024));

  const std::string liar = clip("liar.avi", avi_of(dori::testsupport::large_rgb_png(9000, 6000), 64, 64));
  const std::string cut_short = dots_gif(3500, 3500, 1, "");
  const std::string broken_second = dots_gif(3500, 3500, 1, std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x05\x44", 13));
  const std::string wide = dots_gif(4097, 3000, 1, "\x3B");
  const struct {
    const char* name;
    std::function<bool()> refused;
  } cases[] = {
      {"a clip whose headers say 64 x 64 over a 9000 x 6000 picture (158 KB)",
       [&] { return !av::probe(liar) && !av::Pictures::open(liar, 0, 64, 64, 30, nullptr); }},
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
