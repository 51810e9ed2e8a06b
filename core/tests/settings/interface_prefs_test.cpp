/*
 * Checks how the interface switches are loaded from and saved to config/interface.json, and how
 * the screenshots setting is read. The tests put real files into a temporary folder and compare
 * exact text after a save. Loading falls back to defaults on bad content, while saving has to
 * protect what is already on disk: unknown members, a file it cannot use, and the old file when
 * the rename fails.
 */
#include "dori/core/settings/interface_prefs.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "record_test_support.hpp"

namespace {

using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::settings::InterfacePrefs;
namespace fs = std::filesystem;

class InterfaceFile : public testing::Test {
 protected:
  fs::path file() const { return dir.path() / "config" / "interface.json"; }

  TempDir dir;
};

TEST_F(InterfaceFile, NoFileMeansEverythingOnAndOneSwitchSaves) {
  InterfacePrefs p = InterfacePrefs::load(dir.path());
  EXPECT_TRUE(p.sounds && p.title_music && p.guides);
  p.guides = false;
  InterfacePrefs::save(dir.path(), p);
  EXPECT_EQ(read_file(file()), "{\n  \"sounds\": true,\n  \"titleMusic\": true,\n  \"guides\": false\n}");
}

// One bad switch discards the good ones too: "guides": false is ignored when sounds is 0. Numbers
// and null do not count as switches.
TEST_F(InterfaceFile, AnyBadSwitchGivesAllOn) {
  for (const char* text : {R"({"sounds": 0, "guides": false})", R"({"guides": false, "titleMusic": null})",
                           R"([false])", R"({"guides": false)"}) {
    SCOPED_TRACE(text);
    write_file(file(), text);
    InterfacePrefs p = InterfacePrefs::load(dir.path());
    EXPECT_TRUE(p.sounds && p.title_music && p.guides);
    EXPECT_TRUE(p.extra.empty());
  }
}

// Of the two sounds members the last one wins. volume came first in the file but is written after
// the three switches, and the absent titleMusic is written out as true.
TEST_F(InterfaceFile, UnknownMembersAreKeptAfterTheSwitches) {
  write_file(file(), R"({"volume": 0.5, "guides": false, "sounds": false, "sounds": true})");
  InterfacePrefs p = InterfacePrefs::load(dir.path());
  EXPECT_TRUE(p.sounds);
  EXPECT_FALSE(p.guides);
  InterfacePrefs::save(dir.path(), p);
  EXPECT_EQ(read_file(file()),
            "{\n  \"sounds\": true,\n  \"titleMusic\": true,\n  \"guides\": false,\n  \"volume\": 0.5\n}");
}

TEST_F(InterfaceFile, SaveReplacesTheFileInOneRename) {
  write_file(file(), R"({"guides": true})");
  // A second name for the old file: an in-place write would change it too.
  fs::create_hard_link(file(), dir / "old-link.json");
  InterfacePrefs p;
  p.sounds = false;
  InterfacePrefs::save(dir.path(), p);
  EXPECT_EQ(read_file(dir / "old-link.json"), R"({"guides": true})");
  EXPECT_FALSE(InterfacePrefs::load(dir.path()).sounds);

  // Renames fail while this object lives. The save would store sounds as true, so reading false
  // afterwards shows that the earlier file is still in place.
  record_test::RenameSpy failing(true);
  InterfacePrefs::save(dir.path(), InterfacePrefs{});
  EXPECT_FALSE(InterfacePrefs::load(dir.path()).sounds) << "a failed save leaves the stored file whole";
}

// No load comes before the save, so save itself has to notice that the existing file is unusable.
TEST_F(InterfaceFile, UnusableFileIsSetAsideBeforeASave) {
  write_file(file(), R"({"sounds": "yes"})");
  InterfacePrefs::save(dir.path(), InterfacePrefs{});
  auto aside = record_test::set_aside_copies(file());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_file(aside[0]), R"({"sounds": "yes"})");
}

// The match is exact and depends on case. A missing file, a wrong type or a root that is not an
// object all mean the shared folder.
TEST(ScreenshotsFolder, OnlyTheWordInstanceKeepsShotsPerProfile) {
  dori::testsupport::FakeClock clock;  // a damaged file is retried with sleeps
  struct Case {
    const char* text;  // nullptr: no file
    bool shared;
  } cases[] = {
      {R"({"folder": "instance"})", false}, {R"({"folder": "Instance"})", true}, {R"({"folder": 1})", true},
      {R"({"folder": null})", true},        {R"({"folder": true})", true},       {R"({"other": "instance"})", true},
      {nullptr, true},                      {"[\"instance\"]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    TempDir dir;
    if (c.text) write_file(dir / "config/screenshots.json", c.text);
    EXPECT_EQ(dori_core::settings::uses_minecraft_screenshots_folder(dir.path()), c.shared);
  }
}

}  // namespace
