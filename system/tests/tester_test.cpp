/*
 * Exercises tester builds in three steps: picking a file from a release's file list, remembering
 * which version was unpacked last, and downloading a build into the native directory. The download
 * tests serve bytes through the fixture's service_->tester_files and pass the expected size and
 * SHA-256 in a BuildFile. A good build ends up named in current.txt with its zip gone from the
 * updates directory; a refused one leaves neither zip nor native directory.
 */
#include <gtest/gtest.h>

#include "dori/system/app_update/install.hpp"
#include "dori/system/tester.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace tester = dori_system::tester;
namespace us = dori_system::update_service;
using dori::testsupport::read_file;
using dori_core::Json;
using dori_system::testing::UpdateWorld;

TEST(TesterBuilds, TheLastMatchingFileCounts) {
  const Json files = Json::array({
      {{"name", "dado-divovu-launcher-3.0.0-native-linux-x64.zip"}, {"size", 5}},
      {{"name", "dado-divovu-launcher-3.0.0-native-macos-x64.zip"}, {"size", 6}},
      {{"name", "second-native-linux-x64.zip"}, {"size", 12.5}, {"sha256", "ab"}},
      "not an object",
  });
  // Two entries end in this suffix, with sizes 5 and 12.5; the later one wins, and the string
  // entry is skipped without an error.
  auto file = tester::find_asset(files, "-native-linux-x64.zip");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name, "second-native-linux-x64.zip");
  EXPECT_EQ(file->size, 0) << "a fractional size counts as unknown";
  EXPECT_EQ(file->sha256, "ab");
  EXPECT_FALSE(tester::find_asset(files, "-native-windows-x64.zip"));
  EXPECT_FALSE(tester::find_asset(Json::object(), "x"));
}

TEST(TesterBuilds, TheSlotRemembersTheUnpackedBuild) {
  {
    // The inner braces end the slot's life before last_unpacked() reads the version back.
    auto slot = tester::lock_last_unpacked();
    slot.version = "3.0.0";
  }
  EXPECT_EQ(tester::last_unpacked(), "3.0.0");
}

class TesterDownload : public UpdateWorld {
 protected:
  std::string build_zip() const {
    const fs::path zip = home_.path() / "build.zip";
    dori::testsupport::write_zip(
        zip, {{"dori-launcher-app.json", R"({"kind":"native","javaFeature":0,"platform":"linux-x64","binary":"run"})"},
              {"run", "#!/bin/sh\n", 0100755}});
    return read_file(zip);
  }
};

TEST_F(TesterDownload, DownloadsChecksAndUnpacks) {
  const std::string bytes = build_zip();
  service_->tester_files["t.zip"] = bytes;
  std::vector<std::string> shown;
  auto st = tester::download_build("3.0.0", *record(), [&](std::string_view t) { shown.emplace_back(t); },
                                   {"t.zip", static_cast<std::int64_t>(bytes.size()), us::sha256_hex(bytes)}, {});
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(shown.front(), "Downloading tester build 3.0.0...");
  EXPECT_EQ(read_file(dori_system::app_update::native_dir(env_) / "current.txt"), "3.0.0");
  EXPECT_FALSE(fs::exists(us::updates_dir(env_) / "t.zip"));
}

TEST_F(TesterDownload, RefusedWithoutANameOrAChecksum) {
  service_->tester_files["t.zip"] = "bytes";
  struct Case {
    tester::BuildFile file;
    std::string error;
  };
  // The first case has the right size and checksum, so only the slash in its name can refuse it.
  // The third has a well-formed checksum of 64 digits that doesn't match the bytes.
  const Case cases[] = {
      {{"a/t.zip", 5, us::sha256_hex("bytes")}, "Not a plain file name: a/t.zip"},
      {{"t.zip", 5, std::nullopt}, "The tester build t.zip comes without a SHA-256, so it can't be checked"},
      {{"t.zip", 5, std::string(64, '0')}, "The tester build t.zip was damaged on the way - try again"},
  };
  for (const auto& c : cases) {
    auto st = tester::download_build("3.0.0", *record(), {}, c.file, {});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().full(), c.error);
  }
  EXPECT_FALSE(fs::exists(us::updates_dir(env_) / "t.zip"));
  EXPECT_FALSE(fs::exists(dori_system::app_update::native_dir(env_)));
}

}  // namespace
