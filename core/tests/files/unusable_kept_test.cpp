// A save meets a file its reader cannot use and that cannot be moved aside:
// the file stays as it was and the save tells it failed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dori/core/data/skin_library.hpp"
#include "dori/core/env.hpp"
#include "dori/core/modpack/profile_packs.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/core/record_io.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/testsupport/kept_file.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori_core::Json;

// Decides what counts as a usable record: any JSON object. The value is copied out before the
// check, so the return value alone tells whether it may be used.
bool read_object(const Json& v, Json& out) {
  out = v;
  return v.is_object();
}

TEST(UnusableFileKept, ASaveThatCannotMoveTheFileAsideWritesNothingOverIt) {
  namespace record_io = dori_core::record_io;
  const Json value{{"a", 1}};
  // Each row pairs a save with the file it writes. The two must name the same path, or the check
  // would watch a file the save never touches.
  const struct {
    const char* what;
    // The file the save writes, below the data folder.
    fs::path file;
    // Saves; true when the save told it worked.
    std::function<bool(const fs::path& data)> save;
  } cases[] = {
      {"a record", "config/record.json",
       [&](const fs::path& data) {
         // The reader goes in with the save because it decides whether what already lies at the
         // path is usable.
         return record_io::save_record<Json>(data / "config/record.json", value, 0666, read_object).ok();
       }},
      {"a record below a profile", "instances/p1/record.json",
       [&](const fs::path& data) {
         return record_io::save_record_beneath<Json>(data / "instances", "p1/record.json", value, 0666, read_object,
                                                     1024)
             .ok();
       }},
      {"the custom themes", "config/custom-themes.json",
       [](const fs::path& data) {
         dori_core::Env env;
         env.data_dir = data;
         return dori_core::theme::save_custom_themes(env, {}).ok();
       }},
      {"a settings file", "config/settings.json",
       [](const fs::path& data) {
         return dori_core::settings::write_json_file(data / "config/settings.json", "{}").ok();
       }},
      {"the added modpacks", "instances/p1/dori-modpacks.json",
       [](const fs::path& data) {
         return dori_core::modpack::record_added_modpack(data / "instances/p1", "pack").ok();
       }},
      {"the skin library", "skins/library.json",
       [](const fs::path& data) { return dori_core::data::skin_library::save(data, {}).ok(); }},
      {"the performance mods", "instances/p1/dori-performance-mods.json",
       [](const fs::path& data) {
         // The capture must exist before the save runs, since this save's outcome is read from the
         // log and not from a return value.
         const dori::testsupport::LogCapture log;
         dori_core::mods::PerformanceMods::save(data, "p1", {});
         // No such warning counts as a save that worked, which turns the log into the same true or
         // false the other rows return.
         return log.count("[WARN] Couldn't save dori-performance-mods.json: ") == 0;
       }},
  };
  for (const auto& c : cases) {
    // A new folder for each row keeps the file left by one save away from the next.
    const TempDir data;
    // The save is passed as a callback, so the helper can prepare the unusable file before running
    // it. The row's name labels a failure.
    dori::testsupport::expect_unusable_file_kept(data / c.file, [&] { return c.save(data.path()); }, c.what);
  }
}

}  // namespace
