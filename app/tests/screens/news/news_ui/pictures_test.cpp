// What the picture upload of the post and poll editors takes: only a
// regular file within the size cap, never through a link, never waiting on
// a FIFO or a device, and only bytes that decode as a picture within the
// news bound; each refused before a byte is sent and without taking memory.

#include "dori/launcher/screens/news/news_ui/pictures.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/image.hpp"
#include "memory_peak.hpp"

namespace dori_launcher::screens::news::news_ui {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::write_file;

std::string honest_png() {
  const std::vector<std::uint32_t> pixels(8 * 5, 0xFF336699u);
  const auto png = dori_ui::image::Image::from_argb(8, 5, pixels)->encode_png();
  return std::string(png->begin(), png->end());
}

// The upload's failure text; "sent" once the file passed every check and
// only the missing service stopped it.
std::string outcome(const fs::path& file) {
  const Upload upload = upload_file(std::nullopt, file.string());
  const std::string* failure = std::get_if<std::string>(&upload);
  if (!failure) return "uploaded";
  return *failure == "Couldn't reach the Dori server" ? "sent" : *failure;
}

TEST(NewsPictureUpload, EachFileThatIsNoPictureWithinItsBoundIsRefusedAtOnce) {
  dori::testsupport::TempDir dir;
  write_file(dir / "real.png", honest_png());
  const struct {
    const char* name;
    std::function<fs::path()> make;
    std::string refusal;
  } cases[] = {
      {"a picture", [&] { return dir / "real.png"; }, "sent"},
      {"a device that never ends", [] { return fs::path("/dev/zero"); }, "zero is not a regular file"},
      {"a FIFO nobody writes to",
       [&] {
         EXPECT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
         return dir / "pipe.png";
       },
       "pipe.png is not a regular file"},
      {"a link to a picture",
       [&] {
         fs::create_symlink(dir / "real.png", dir / "link.png");
         return dir / "link.png";
       },
       "Too many levels of symbolic links"},
      {"300 MB on disk",
       [&] {
         write_file(dir / "huge.png", honest_png());
         fs::resize_file(dir / "huge.png", std::uintmax_t{300} << 20);
         return dir / "huge.png";
       },
       "huge.png is larger than 16 MiB"},
      {"a header wider than a news picture",
       [&] {
         write_file(dir / "wide.png", dori::testsupport::large_png(8192, 8192));
         return dir / "wide.png";
       },
       "wide.png is not a picture"},
      {"text named as a picture",
       [&] {
         write_file(dir / "notes.png", "just some text");
         return dir / "notes.png";
       },
       "notes.png is not a picture"},
  };
  dori_bench::PeakAbove peak;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.make();
    peak.start();
    EXPECT_EQ(outcome(file), c.refusal);
    peak.stop();
  }
  // 16 MiB of the file read at most: no device read on, no 256 MiB of
  // pixels decoded.
  EXPECT_LT(peak.kib(), 24 * 1024) << "KiB held above what was resident";
}

}  // namespace
}  // namespace dori_launcher::screens::news::news_ui
