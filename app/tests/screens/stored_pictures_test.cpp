// The pictures the launcher keeps in its data folder (the own backdrop
// behind the Custom tile, the saved skins of the Locker) are read only as
// regular files in their place, within their use's bytes and pixels: a
// link, a FIFO, a device or an oversized file put there is refused at once
// and without taking memory.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/thumbs.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"
#include "memory_peak.hpp"

namespace dori_launcher::screens {
namespace {

namespace fs = std::filesystem;
namespace library = dori_core::data::skin_library;
using dori::testsupport::write_file;

// A 64 x 64 PNG in one opaque colour, which is a picture that all three readers accept. The
// encoder's result is used without a check, so a failed encode would end the test here.
std::string honest_skin() {
  const std::vector<std::uint32_t> pixels(64 * 64, 0xFF336699u);
  const auto png = dori_canvas::codec::encode_png(64, 64, pixels);
  return std::string(png->begin(), png->end());
}

// Runs each of the three readers against each of the six files, 18 pairs in all. Only the honest
// skin may be shown.
TEST(StoredPictures, AFileThatIsNoPictureInItsPlaceIsRefusedAtOnce) {
  dori::testsupport::TempDir dir;
  const fs::path data = dir / "data";
  write_file(dir / "elsewhere.png", honest_skin());
  library::Skin skin;
  skin.id = "0123456789abcdef0123456789abcdef";
  const struct {
    const char* name;
    fs::path file;
    std::function<bool()> shown;
  } readers[] = {
      {"the Custom tile", data / "backgrounds" / "home.png",
       [&] { return backdrop_picker::custom_thumb(data).has_value(); }},
      {"a saved skin's tile", library::skin_file(data, skin),
       [&] { return locker::view::skin_tile_picture(library::skin_file(data, skin), false).has_value(); }},
      {"a saved skin on the figure", library::skin_file(data, skin),
       [&] {
         // This path has two steps that can refuse: fetching the stored bytes, then decoding them
         // within the skin bound. Either one counts as not shown.
         const auto bytes = locker::view::upgrade_legacy_skin(data, skin);
         return bytes && static_cast<bool>(dori_canvas::codec::decode(*bytes, dori_ui::skin3d::model::kSkinBound));
       }},
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> put;
    bool shown;
  } files[] = {
      {"a skin picture", [](const fs::path& f) { write_file(f, honest_skin()); }, true},
      {"a link planted to a picture elsewhere", [&](const fs::path& f) { fs::create_symlink(dir / "elsewhere.png", f); },
       false},
      {"a link to a device that never ends", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, false},
      {"a FIFO nobody writes to", [](const fs::path& f) { EXPECT_EQ(::mkfifo(f.c_str(), 0600), 0); }, false},
      {"300 MB on disk",
       [](const fs::path& f) {
         // The file starts as a valid PNG and is then grown, so its header still looks right and
         // only its size can give it away.
         write_file(f, honest_skin());
         fs::resize_file(f, std::uintmax_t{300} << 20);
       },
       false},
      {"a header of 8192 x 8192 in a few KB",
       [](const fs::path& f) { write_file(f, dori::testsupport::large_png(8192, 8192)); }, false},
  };
  // One gauge serves all 18 pairs. It runs only around the read, so the memory used to build the
  // test files is not counted.
  dori_bench::PeakAbove peak;
  for (const auto& r : readers) {
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(r.name) + ", " + f.name);
      // Removes the entry itself, not what a link points to. Without this, the next write would
      // follow the old link into elsewhere.png or the device, or hang on the FIFO.
      fs::remove(r.file);
      fs::create_directories(r.file.parent_path());
      f.put(r.file);
      peak.start();
      EXPECT_EQ(r.shown(), f.shown);
      peak.stop();
    }
  }
  // 8 MiB is far below both the 300 MB file and the 256 MiB that 8192 x 8192 pixels take at four
  // bytes each.
  EXPECT_LT(peak.kib(), 8 * 1024) << "KiB held above what was resident";
}

}  // namespace
}  // namespace dori_launcher::screens
