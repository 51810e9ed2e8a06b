/*
 * Exercises carry_over(), which puts a pack's new file name in place of the old one in a profile's
 * records. For a resource pack that means the lists in options.txt; for a shader pack it means
 * dori-shaderpack.json, iris.properties and the pack's settings file in shaderpacks. The tests
 * write these files under a temporary directory, make the call and compare the contents exactly.
 * The captured log separates quiet skips, which leave it empty, from failures, which add a
 * warning.
 */
#include "dori/core/pack_refs.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "record_test_support.hpp"

namespace {

using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::instance::ContentKind;
using dori_core::pack_refs::carry_over;
namespace fs = std::filesystem;

// gtest builds a new fixture for each test, so every test starts with an empty log and without a
// profile directory; the paths below are only names until a test writes to them.
class PackRename : public testing::Test {
 protected:
  fs::path profile() const { return dir / "instances" / "p"; }
  fs::path options() const { return profile() / "options.txt"; }
  fs::path iris() const { return profile() / "config" / "iris.properties"; }
  fs::path chosen() const { return profile() / "config" / "dori-shaderpack.json"; }
  fs::path shaderpacks() const { return profile() / "shaderpacks"; }

  // The whole log line, profile path included, so has() can look for one exact failure.
  std::string warning(const std::string& old_name, const std::string& new_name, const std::string& why) const {
    return "[WARN] Couldn't carry " + old_name + " -> " + new_name + " over in " + profile().string() + ": " + why;
  }

  TempDir dir;
  LogCapture log;
};

// An entry matches only as "file/" plus the full old name, so a bare Pack-1.0.zip or one ending in
// .disabled stays. A changed list is written back as compact JSON, which drops spaces between
// entries and after the bracket. Each line is judged by itself: one that does not parse does not
// keep a later line with the same key from being changed.
TEST_F(PackRename, ResourcePackListsInOptions) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"resourcePacks:[\"vanilla\",\"file/Pack-1.0.zip\"]\nincompatibleResourcePacks:[\"file/Pack-1.0.zip\"]\nfov:0.5\n",
       "resourcePacks:[\"vanilla\",\"file/Pack-1.1.zip\"]\nincompatibleResourcePacks:[\"file/Pack-1.1.zip\"]\nfov:0.5\n"},
      // The new pack already listed: the old entry goes, the new stays in place.
      {"resourcePacks:[\"file/Pack-1.0.zip\",\"vanilla\",\"file/Pack-1.1.zip\",\"file/Pack-1.0.zip\"]\n",
       "resourcePacks:[\"vanilla\",\"file/Pack-1.1.zip\"]\n"},
      {"resourcePacks:[\"vanilla\", \"file/Pack-1.0.zip\"]  \t\n", "resourcePacks:[\"vanilla\",\"file/Pack-1.1.zip\"]\n"},
      // Not JSON, trailing text, not all strings, another case: those lines stay, the others change.
      {"resourcePacks:[file/Pack-1.0.zip\nincompatibleResourcePacks:[\"file/Pack-1.0.zip\"]\n",
       "resourcePacks:[file/Pack-1.0.zip\nincompatibleResourcePacks:[\"file/Pack-1.1.zip\"]\n"},
      {"resourcePacks:[\"file/Pack-1.0.zip\"]x\nResourcePacks:[\"file/Pack-1.0.zip\"]\n"
       "incompatibleResourcePacks:[\"file/Pack-1.0.zip\",1]\nresourcePacks:[\"file/Pack-1.0.zip\"]\n",
       "resourcePacks:[\"file/Pack-1.0.zip\"]x\nResourcePacks:[\"file/Pack-1.0.zip\"]\n"
       "incompatibleResourcePacks:[\"file/Pack-1.0.zip\",1]\nresourcePacks:[\"file/Pack-1.1.zip\"]\n"},
      // Nothing to change: the file stays byte for byte.
      {"resourcePacks:[\"vanilla\", \"file/Other.zip\"]\r\nlang:en_us", "resourcePacks:[\"vanilla\", \"file/Other.zip\"]\r\nlang:en_us"},
      {"resourcePacks:[\"Pack-1.0.zip\", \"file/Pack-1.0.zip.disabled\"]\r\n",
       "resourcePacks:[\"Pack-1.0.zip\", \"file/Pack-1.0.zip.disabled\"]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    write_file(options(), c.before);
    carry_over(profile(), ContentKind::ResourcePack, "Pack-1.0.zip", "Pack-1.1.zip");
    EXPECT_EQ(read_file(options()), c.after);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PackRename, RewrittenListIsPlainCompactJson) {
  // A line separator stays as it is; a control character takes the short
  // lower-case escape; nothing else is escaped.
  write_file(options(), "resourcePacks:[\"file/Line\u2028Sep.zip\", \"file/a&b<c>=d'e.zip\", \"x\\u001Fy\", "
                        "\"file/Pack-1.0.zip\"]\n");
  carry_over(profile(), ContentKind::ResourcePack, "Pack-1.0.zip", "Pack\u2029-1.1.zip");
  EXPECT_EQ(read_file(options()),
            "resourcePacks:[\"file/Line\u2028Sep.zip\",\"file/a&b<c>=d'e.zip\",\"x\\u001fy\","
            "\"file/Pack\u2029-1.1.zip\"]\n");
  EXPECT_TRUE(log.lines().empty());
}

// All the records name a.zip, so a case that wrongly went ahead would change at least one of them.
// Refused are mods, equal names, empty names, "..", and new names holding a slash or backslash.
TEST_F(PackRename, NothingHappensForModsSameOrUnusableNames) {
  const std::string list = "resourcePacks:[\"file/a.zip\"]\n";
  write_file(options(), list);
  write_file(chosen(), R"({"pack":"a.zip"})");
  write_file(iris(), "shaderPack=a.zip\n");
  write_file(shaderpacks() / "a.zip.txt", "settings");
  // This is where "../b.zip" plus ".txt" leads when it is resolved from shaderpacks, so a move
  // that followed the name would hit this file.
  write_file(profile() / "b.zip.txt", "outside shaderpacks");
  struct Case {
    ContentKind kind;
    const char* old_name;
    const char* new_name;
  } cases[] = {
      {ContentKind::Mod, "a.zip", "b.zip"},        {ContentKind::ResourcePack, "a.zip", "a.zip"},
      {ContentKind::ShaderPack, "a.zip", ""},      {ContentKind::ShaderPack, "", "a.zip"},
      {ContentKind::ShaderPack, "a.zip", "../b.zip"}, {ContentKind::ResourcePack, "a.zip", "sub/b.zip"},
      {ContentKind::ShaderPack, "a.zip", ".."},     {ContentKind::ShaderPack, "a.zip", "b\\c.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.old_name) + " -> " + c.new_name);
    carry_over(profile(), c.kind, c.old_name, c.new_name);
    EXPECT_EQ(read_file(options()), list);
    EXPECT_EQ(read_file(chosen()), R"({"pack":"a.zip"})");
    EXPECT_EQ(read_file(iris()), "shaderPack=a.zip\n");
    EXPECT_TRUE(fs::exists(shaderpacks() / "a.zip.txt"));
    EXPECT_EQ(read_file(profile() / "b.zip.txt"), "outside shaderpacks");
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PackRename, MissingFilesAreNotCreatedAndNotReported) {
  carry_over(profile(), ContentKind::ResourcePack, "a.zip", "b.zip");
  carry_over(profile(), ContentKind::ShaderPack, "a.zip", "b.zip");
  // Not even the profile directory may appear as a side effect of looking for the files.
  EXPECT_FALSE(fs::exists(profile()));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PackRename, OptionsFailuresAreLogged) {
  // A directory stands where the file should be. Unlike a missing file, this is reported.
  fs::create_directories(options());
  carry_over(profile(), ContentKind::ResourcePack, "a.zip", "b.zip");
  EXPECT_TRUE(log.has(warning("a.zip", "b.zip", "options.txt is not a regular file")))
      << testing::PrintToString(log.lines());
  fs::remove(options());

  write_file(options(), "resourcePacks:[\"file/a.zip\"]\n");
  {
    // While this object lives, the edit ends in an input/output error and the old list stays
    // whole. The inner scope ends it, so the last call below can succeed on the same file.
    record_test::RenameSpy refuse(true);
    carry_over(profile(), ContentKind::ResourcePack, "a.zip", "b.zip");
  }
  EXPECT_TRUE(log.has(warning("a.zip", "b.zip", "Input/output error"))) << testing::PrintToString(log.lines());
  EXPECT_EQ(read_file(options()), "resourcePacks:[\"file/a.zip\"]\n");

  // What stands under the name an older launcher wrote through no longer
  // stops the edit, and is left alone.
  fs::create_directories(profile() / "options.txt.dori-tmp");
  carry_over(profile(), ContentKind::ResourcePack, "a.zip", "b.zip");
  EXPECT_EQ(read_file(options()), "resourcePacks:[\"file/b.zip\"]\n");
  EXPECT_TRUE(fs::is_directory(profile() / "options.txt.dori-tmp"));
}

// Both checks are needed: writing through the link would change the shared file, and replacing the
// link by a new file would leave the shared one intact but cut the profile off from it.
TEST_F(PackRename, LinkedOptionsFileIsLeftAlone) {
  const std::string outside = "resourcePacks:[\"file/a.zip\"]\n";
  write_file(dir / "shared-options.txt", outside);
  fs::create_directories(profile());
  fs::create_symlink(dir / "shared-options.txt", options());
  carry_over(profile(), ContentKind::ResourcePack, "a.zip", "b.zip");
  EXPECT_EQ(read_file(dir / "shared-options.txt"), outside);
  EXPECT_TRUE(fs::is_symlink(options()));
  EXPECT_EQ(log.count("[WARN] Couldn't carry a.zip -> b.zip over in "), 1u);
}

// The stored name is unescaped before it is compared, so My\:Pack.zip matches My:Pack.zip. In the
// new name a backslash goes before =, :, #, ! and a leading space, but not before inner spaces. A
// rewritten file gets plain newlines and a final one. A key followed by a space is not recognised,
// so that file stays as it was.
TEST_F(PackRename, IrisChoiceIsMatchedUnescapedAndWrittenEscaped) {
  struct Case {
    const char* before;
    const char* old_name;
    const char* new_name;
    const char* after;
  } cases[] = {
      {"enableShaders=true\r\nshaderPack=My\\:Pack.zip\r\n", "My:Pack.zip", "New=Pack #2!.zip",
       "enableShaders=true\nshaderPack=New\\=Pack \\#2\\!.zip\n"},
      {"shaderPack=Old.zip", "Old.zip", " lead: x.zip", "shaderPack=\\ lead\\: x.zip\n"},
      {"shaderPack=Old.zip\\", "Old.zip", "New.zip", "shaderPack=New.zip\n"},
      {"shaderPack = Old.zip\nshaderPack=Other.zip\n", "Old.zip", "New.zip", "shaderPack = Old.zip\nshaderPack=Other.zip\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    write_file(iris(), c.before);
    carry_over(profile(), ContentKind::ShaderPack, c.old_name, c.new_name);
    EXPECT_EQ(read_file(iris()), c.after);
  }
  EXPECT_TRUE(log.lines().empty());
}

// The pack value is trimmed before it is compared, so "  Old.zip " matches, and the other members
// keep their order and values. If the text is not one JSON object with a matching string, the file
// keeps even its spacing.
TEST_F(PackRename, ChosenShaderPackRecord) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {R"({"enabled": true, "pack": "  Old.zip ", "n": 1.5})", R"({"enabled":true,"pack":"New.zip","n":1.5})"},
      {R"({"pack": "Old.zip.disabled"})", R"({"pack": "Old.zip.disabled"})"},
      {R"({"pack": ["Old.zip"]})", R"({"pack": ["Old.zip"]})"},
      {R"(["Old.zip"])", R"(["Old.zip"])"},
      {R"({"pack": "Old.zip"} trailing)", R"({"pack": "Old.zip"} trailing)"},
      // Written back as plain compact JSON: a line separator stays raw and a
      // number keeps its plain form.
      {"{\"pack\": \"Old.zip\", \"note\": \"a\u2028b\", \"scale\": 12345678.9}",
       "{\"pack\":\"New.zip\",\"note\":\"a\u2028b\",\"scale\":12345678.9}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    write_file(chosen(), c.before);
    carry_over(profile(), ContentKind::ShaderPack, "Old.zip", "New.zip");
    EXPECT_EQ(read_file(chosen()), c.after);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PackRename, SettingsFileFollowsThePackButNeverOverwrites) {
  write_file(shaderpacks() / "Old.zip.txt", "old settings");
  carry_over(profile(), ContentKind::ShaderPack, "Old.zip", "New.zip");
  EXPECT_FALSE(fs::exists(shaderpacks() / "Old.zip.txt"));
  EXPECT_EQ(read_file(shaderpacks() / "New.zip.txt"), "old settings");

  // New.zip.txt now exists from the first move, so the second call leaves both files as they are
  // and logs nothing.
  write_file(shaderpacks() / "Old.zip.txt", "older settings");
  carry_over(profile(), ContentKind::ShaderPack, "Old.zip", "New.zip");
  EXPECT_EQ(read_file(shaderpacks() / "Old.zip.txt"), "older settings");
  EXPECT_EQ(read_file(shaderpacks() / "New.zip.txt"), "old settings");

  fs::create_directories(shaderpacks() / "Folder.zip.txt");
  carry_over(profile(), ContentKind::ShaderPack, "Folder.zip", "Other.zip");
  EXPECT_FALSE(fs::exists(shaderpacks() / "Other.zip.txt")) << "only a regular file is moved";
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PackRename, LinksOutOfTheProfileAreNotFollowed) {
  const fs::path outside = dir / "outside";
  write_file(outside / "Old.zip.txt", "shared settings");
  write_file(outside / "iris.properties", "shaderPack=Old.zip\n");
  fs::create_directories(profile() / "config");
  // The directory itself is the link here, and Old.zip.txt inside it is a regular file. Checking
  // only the settings file would not notice that it lies outside the profile.
  fs::create_symlink(outside, shaderpacks());
  fs::create_symlink(outside / "iris.properties", iris());
  carry_over(profile(), ContentKind::ShaderPack, "Old.zip", "New.zip");
  EXPECT_EQ(read_file(outside / "Old.zip.txt"), "shared settings");
  EXPECT_FALSE(fs::exists(outside / "New.zip.txt"));
  EXPECT_EQ(read_file(outside / "iris.properties"), "shaderPack=Old.zip\n");
}

TEST_F(PackRename, ShaderPackStepsStopAtTheFirstFailedWrite) {
  write_file(chosen(), R"({"pack":"Old.zip"})");
  write_file(iris(), "shaderPack=Old.zip\n");
  write_file(shaderpacks() / "Old.zip.txt", "settings");
  {
    record_test::RenameSpy refuse(true);
    carry_over(profile(), ContentKind::ShaderPack, "Old.zip", "New.zip");
  }
  EXPECT_EQ(read_file(chosen()), R"({"pack":"Old.zip"})");
  EXPECT_EQ(read_file(iris()), "shaderPack=Old.zip\n");
  EXPECT_TRUE(fs::exists(shaderpacks() / "Old.zip.txt"));
  // Two records would need a write here, so a single warning shows that the call stopped at the
  // first failure instead of trying the next one.
  EXPECT_EQ(log.count("[WARN] Couldn't carry Old.zip -> New.zip over in " + profile().string() + ": "), 1u);

  // The failed run left the old name in place everywhere, so the same call can be repeated and now
  // completes all three steps.
  carry_over(profile(), ContentKind::ShaderPack, "Old.zip", "New.zip");
  EXPECT_EQ(read_file(chosen()), R"({"pack":"New.zip"})");
  EXPECT_EQ(read_file(iris()), "shaderPack=New.zip\n");
  EXPECT_EQ(read_file(shaderpacks() / "New.zip.txt"), "settings");
}

}  // namespace
