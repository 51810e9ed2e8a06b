/*
 * Checks how a zip with a native build is unpacked, verified and made current, and how the running
 * install is located. The Unpack tests share one path: write an archive into the test's home, run
 * au::unpack on it, then read the outcome back from the native folder, current.txt and the update
 * log. Besides a folder per version, the native folder holds marker files named after versions,
 * which decide whether a build counts as prepared. Unpacking clears the markers of its version,
 * while removing old versions leaves such files alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dori/system/app_update/install.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace au = dori_system::app_update;
using dori::testsupport::files_under;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;
using dori::testsupport::ZipMember;
using dori_core::Json;
using dori_system::testing::UpdateWorld;

TEST(PlainNames, FileNamesAndRelativePaths) {
  // Two dots in a row are refused even inside a name, as in "1..2", while single dots as in
  // "1.6.3" pass. The empty name is refused here, unlike the empty path in the table below.
  for (const char* bad : {"1.2/3", "", "1..2", "a\\b"}) {
    auto st = au::check_plain_file_name(bad);
    ASSERT_FALSE(st.ok()) << bad;
    EXPECT_EQ(st.error().full(), std::string("Not a plain file name: ") + bad);
  }
  EXPECT_TRUE(au::check_plain_file_name("1.6.3").ok());
  // A doubled or trailing slash leaves an empty part and "./x" a dot part, and these paths are
  // refused, although the wholly empty path passes. Backslashes and a drive prefix are refused as
  // well, even though Linux would allow them in a file name.
  const std::pair<const char*, bool> paths[] = {
      {"a/b.so", true}, {"", true},       {"../x", false}, {"a\\b", false}, {"C:x", false},
      {"/etc/x", false}, {"a..b", false}, {"./x", false},  {"a//b", false}, {"a/", false},
  };
  for (const auto& [path, plain] : paths) EXPECT_EQ(au::is_plain_relative_path(path), plain) << path;
}

class Unpack : public UpdateWorld {
 protected:
  // The manifests below ask for Java 21 and the error texts name that number, so the install's
  // version is fixed here.
  Unpack() { env_.java_major = 21; }
  fs::path native() const { return au::native_dir(env_); }
  fs::path archive() const { return home_.path() / "package.zip"; }
  // Replaces whole top-level values and does not merge them: passing "files" drops the default
  // list. A key can't be taken out this way, which is why the case without a platform writes its
  // manifest by hand.
  static std::string manifest(Json extra = Json::object()) {
    // The number 5 in "files" is deliberate: a passing build shows that an entry which isn't a
    // string doesn't fail the check.
    Json m = {{"kind", "native"}, {"javaFeature", 21}, {"platform", "linux-x64"}, {"binary", "bin/dori-launcher"},
              {"files", Json::array({"lib/libdori.so", 5})}};
    for (auto& [key, value] : extra.items()) m[key] = value;
    return m.dump();
  }
  std::vector<ZipMember> good_build(const std::string& manifest_text = manifest()) const {
    // The octal modes include the file type: 0104755 is a regular file (0100000) with set-user-id
    // (04000) and 0755. The last member has no Unix mode and carries the MS-DOS read-only bit
    // instead.
    return {{"dori-launcher-app.json", manifest_text},
            {"bin/", ""},
            {"bin/dori-launcher", "#!/bin/sh\n", 0104755},  // set-user-id asked for
            {"lib/libdori.so", "elf", 0100600},
            {"readme.txt", "read only", 0, false, 0x01}};
  }
  // The mask keeps the set-user-id bit, so a file that kept it would show as 04755 and not pass
  // for 0755. If stat fails, the test is marked failed and 0 is returned.
  mode_t mode_of(const fs::path& p) const {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
};

TEST_F(Unpack, APassingBuildBecomesCurrent) {
  auto members = good_build();
  // One bad name must not spoil the build: these entries are skipped one by one while the good
  // members are still unpacked.
  for (const char* hostile : {"../x", "a\\b", "C:x", "/etc/x", "a..b"}) members.push_back({hostile, "evil"});
  // 0120000 is the type of a symbolic link, so this entry asks for a link to "target".
  members.push_back({"link", "target", 0120777});
  write_zip(archive(), members);
  // Leftovers of an earlier try at the same version: both markers and the old folder have to go,
  // or the new build would inherit the verdict and files of the old one.
  write_file(native() / "failed-2.5.0", "didn't start twice");
  write_file(native() / "booting-2.5.0", "2");
  write_file(native() / "2.5.0" / "stale.txt", "old copy");

  std::vector<std::string> shown;
  auto us = installed();
  ASSERT_TRUE(au::unpack(*us, archive(), "2.5.0", [&](std::string_view t) { shown.emplace_back(t); }).ok())
      << update_log();
  EXPECT_EQ(shown, std::vector<std::string>{"Unpacking the update..."});
  EXPECT_EQ(read_file(native() / "current.txt"), "2.5.0");
  EXPECT_FALSE(fs::exists(archive()));
  EXPECT_FALSE(fs::exists(native() / "failed-2.5.0"));
  EXPECT_FALSE(fs::exists(native() / "booting-2.5.0"));
  // An exact list, so it also proves that stale.txt is gone and that the old folder was replaced,
  // not merged into.
  EXPECT_EQ(files_under(native() / "2.5.0"), (dori::testsupport::Files{"dori-launcher-app.json", "bin/dori-launcher",
                                                                       "lib/libdori.so", "readme.txt"}));
  EXPECT_FALSE(fs::exists(home_.path() / "x")) << "nothing outside the build folder";
  EXPECT_EQ(mode_of(native() / "2.5.0/bin/dori-launcher"), 0755u) << "set-user-id is never kept";
  // 0600 differs from the 0644 that the member without a Unix mode gets, so this shows that the
  // permission bits come from the archive.
  EXPECT_EQ(mode_of(native() / "2.5.0/lib/libdori.so"), 0600u);
  EXPECT_EQ(mode_of(native() / "2.5.0/readme.txt"), 0644u) << "MS-DOS read-only, owner may write";
  const std::string log = update_log();
  for (const char* hostile : {"../x", "a\\b", "C:x", "/etc/x", "a..b", "link"}) {
    EXPECT_NE(log.find(std::string("[app] skipped zip entry ") + hostile + "\n"), std::string::npos) << hostile;
  }
  // Names ending in a slash fail is_plain_relative_path, yet a folder entry must not be reported
  // among the skipped ones.
  EXPECT_EQ(log.find("skipped zip entry bin/\n"), std::string::npos) << "folders are skipped without a line";
  EXPECT_NE(log.find("[app] removed an older copy of 2.5.0"), std::string::npos);
  // The four are the manifest, the launcher, the library and the readme; the folder and the six
  // skipped entries don't count.
  EXPECT_NE(log.find("[app] unpacked 4 files, "), std::string::npos) << log;
  EXPECT_NE(log.find("[app] check passed (java 21, platform linux-x64)"), std::string::npos);
  EXPECT_NE(log.find("[app] current.txt -> 2.5.0 - the next launcher start runs it"), std::string::npos);
  EXPECT_TRUE(au::is_prepared(*us, "2.5.0"));
  EXPECT_EQ(au::manifest_binary(native() / "2.5.0"), native() / "2.5.0/bin/dori-launcher");
  // The build and current.txt are still in place here, so the marker alone is enough to make the
  // version unprepared.
  write_file(native() / "failed-2.5.0", "x");
  EXPECT_FALSE(au::is_prepared(*us, "2.5.0"));
}

// In each case the build is rejected with nothing left in its version folder and no current.txt,
// but the archive stays, while a passing build deletes it. The cases share one home, so they also
// rely on the previous failure having cleaned up.
TEST_F(Unpack, AFailedCheckLeavesNoBuild) {
  struct Case {
    const char* name;
    std::vector<ZipMember> members;
    std::string error;
  };
  // Values are checked by kind: 21.0 is not an integer and is reported as -1, and a "binary" of 3
  // falls back to dori-launcher at the top of the build, where good_build has none. The platform
  // is printed as JSON, hence quotes around a string and a bare null when absent. The manifest
  // without a platform has no binary beside it either, so the platform is checked first.
  const Case cases[] = {
      {"no manifest", {{"bin/dori-launcher", "x"}}, "The update has no manifest"},
      {"not JSON", {{"dori-launcher-app.json", "{"}}, "The update has no manifest"},
      {"wrong kind", good_build(manifest({{"kind", "Native"}})), "The update isn't a native launcher build"},
      {"fractional Java", good_build(manifest({{"javaFeature", 21.0}})),
       "The update needs Java -1, this install has 21"},
      {"other platform", good_build(manifest({{"platform", "macos-x64"}})),
       "The update is for \"macos-x64\", this is linux-x64"},
      {"missing platform", {{"dori-launcher-app.json", R"({"kind":"native","javaFeature":21})"}},
       "The update is for null, this is linux-x64"},
      {"missing file", good_build(manifest({{"files", Json::array({"lib/other.so"})}})),
       "The update is missing lib/other.so"},
      {"default binary absent", good_build(manifest({{"binary", 3}})), "The update has no dori-launcher (version 2.5.0)"},
      {"binary outside", good_build(manifest({{"binary", "../bin/dori-launcher"}})),
       "The update has no ../bin/dori-launcher (version 2.5.0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_zip(archive(), c.members);
    auto st = au::unpack(*installed(), archive(), "2.5.0", {});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().full(), c.error);
    EXPECT_FALSE(fs::exists(native() / "2.5.0"));
    EXPECT_FALSE(fs::exists(native() / "current.txt"));
    EXPECT_TRUE(fs::exists(archive()));
    EXPECT_NE(update_log().find("[app] check failed: " + c.error + " - this update needs the installer"),
              std::string::npos);
  }
}

TEST_F(Unpack, SizeLimitsStopAnOversizedArchive) {
  // Held in a variable so that the lowered limits apply to both unpack calls.
  auto us = installed();
  us->unpack_entry_limit = 1000;
  us->unpack_total_limit = 1500;
  // 1001 bytes is one over the entry limit but well under the total of 1500, so the entry limit
  // alone stops it.
  write_zip(archive(), {{"big.bin", std::string(1001, 'z')}});
  auto st = au::unpack(*us, archive(), "2.5.0", {});
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().full().find("big.bin unpacks to more than the update may hold"), std::string::npos);
  EXPECT_NE(update_log().find("[app] unpack failed after 0 files: "), std::string::npos);

  // Both entries fit the limit of 1000, but 800 + 800 = 1600 exceeds the total of 1500. The first
  // is already written when the second is refused, hence "after 1 files".
  write_zip(archive(), {{"a.bin", std::string(800, 'a')}, {"b.bin", std::string(800, 'b')}});
  st = au::unpack(*us, archive(), "2.5.0", {});
  ASSERT_FALSE(st.ok());
  EXPECT_NE(update_log().find("[app] unpack failed after 1 files: b.bin unpacks to more"), std::string::npos);
  EXPECT_FALSE(fs::exists(native() / "current.txt"));
}

TEST_F(Unpack, VersionsMustBePlainNames) {
  write_zip(archive(), good_build());
  for (const char* version : {"1.2/3", "", "1..2"}) {
    auto st = au::unpack(*installed(), archive(), version, {});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().full(), std::string("Not a plain file name: ") + version);
  }
  // The archive is a good one, so the version is what fails, and it must do so before the native
  // folder is even created.
  EXPECT_FALSE(fs::exists(native()));
}

TEST(InstallLookup, ArgumentsThenTheManifestBesideTheExecutable) {
  const std::vector<std::string> hop = {"--launch", "x", "--app-hop=2.5.0", "--installed-exe=/opt/dori/dori-launcher"};
  auto info = au::find_install(hop);
  EXPECT_EQ(info.installed_exe, fs::path("/opt/dori/dori-launcher"));
  EXPECT_EQ(info.app_hop, "2.5.0");
  // An option given without a value still sets the field, to an empty path; an unset optional
  // would not compare equal to fs::path(). The hop, not given at all, stays unset.
  auto empty = au::find_install(std::vector<std::string>{"--installed-exe="});
  EXPECT_EQ(empty.installed_exe, fs::path());
  EXPECT_FALSE(empty.app_hop);

  dori::testsupport::TempDir dir;
  EXPECT_FALSE(au::install_of(dir / "dori-launcher", "2.5.0").installed_exe) << "no manifest beside it";
  // An empty object will do: for this lookup the manifest has to be there, but needs no content.
  write_file(dir / "dori-launcher-app.json", "{}");
  auto unpacked = au::install_of(dir / "dori-launcher", "2.5.0");
  EXPECT_EQ(unpacked.installed_exe, dir / "dori-launcher");
  EXPECT_EQ(unpacked.app_hop, "2.5.0");
  EXPECT_EQ(au::native_package_suffix(), "-native-linux-x64.zip");
}

TEST_F(Unpack, RemovingUnpackedVersionsKeepsFilesAndTheKeptOne) {
  for (const char* v : {"1.6.3", "1.6.4", "1.6.5"}) write_file(native() / v / "dori-launcher", "x");
  for (const char* f : {"current.txt", "failed-1.6.3", "booting-1.6.5"}) write_file(native() / f, "1");
  // Folders other than the kept version go, plain files stay, even failed-1.6.3, whose version
  // folder has just been removed.
  au::remove_unpacked_versions(env_, "1.6.4");
  EXPECT_EQ(files_under(native()), (dori::testsupport::Files{"1.6.4/dori-launcher", "current.txt", "failed-1.6.3",
                                                             "booting-1.6.5"}));
  // Without a version to keep, the last folder goes too.
  au::remove_unpacked_versions(env_, std::nullopt);
  EXPECT_EQ(files_under(native()), (dori::testsupport::Files{"current.txt", "failed-1.6.3", "booting-1.6.5"}));
}

}  // namespace
