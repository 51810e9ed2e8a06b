// The launcher's saves meet a file its reader cannot use and that cannot be
// moved aside: the file stays as it was and the save tells it failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/launcher/screens/customize/file/look_files.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/voice/config.hpp"
#include "dori/testsupport/kept_file.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher {
namespace {

namespace fs = std::filesystem;

TEST(UnusableFileKept, ALauncherSaveThatCannotMoveTheFileAsideWritesNothingOverIt) {
  const struct {
    const char* what;
    fs::path file;
    std::function<bool(const fs::path& data)> save;
  } cases[] = {
      {"a look file", "looks/glass.json",
       [](const fs::path& data) {
         return screens::customize_file::write_through_temp(data / "looks/glass.json", "glass.json.tmp", "{}")
             .ok();
       }},
      {"the saved looks", "config/loadouts.json",
       [](const fs::path& data) { return screens::locker::loadouts::save(data, {}).ok(); }},
      {"the voice settings", "voice.json",
       [](const fs::path& data) { return voice::save_settings(data / "voice.json", voice::VoiceConfig{}).ok(); }},
  };
  for (const auto& c : cases) {
    const dori::testsupport::TempDir data;
    dori::testsupport::expect_unusable_file_kept(data / c.file, [&] { return c.save(data.path()); }, c.what);
  }
}

}  // namespace
}  // namespace dori_launcher
