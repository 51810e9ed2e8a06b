/*
 * Checks when vulkan_mod_patch reports support for a game version, either from a marker file or
 * from an entry in the jar it picks, and how long an answer is kept. The fixture points the
 * environment at two temporary folders, and tests lay out jars and markers there before asking.
 */
#include "dori/core/mods/vulkan_mod.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "dori/core/env.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;

class VulkanModPatch : public testing::Test {
 protected:
  VulkanModPatch() {
    // The cached jar test repeats this version in cache.properties, so the two must change
    // together.
    env_.launcher_version = "2.4.0";
    env_.data_dir = data_.path();
    env_.resources_dir = res_.path();
  }
  fs::path builtin(const std::string& name) const { return mods::builtin_jars_dir(env_) / name; }
  fs::path cached(const std::string& mc) const { return mods::gamejars_dir(env_) / (mc + ".jar"); }
  // The jar without support holds an entry that differs only by its ".bak" ending, so a match on
  // the start of the name would be caught.
  void jar(const fs::path& path, bool with_support) {
    fs::create_directories(path.parent_path());
    if (with_support) {
      write_zip(path, {{"fabric.mod.json", "{}"}, {"dori-vulkan.mixins.json", "{}"}});
    } else {
      write_zip(path, {{"fabric.mod.json", "{}"}, {"dori-vulkan.mixins.json.bak", "{}"}});
    }
  }
  bool ask(const std::string& mc) const { return mods::vulkan_mod_patch(env_, mc); }

  TempDir data_;
  TempDir res_;
  dori_core::Env env_;
};

// Each version gets both a jar with the entry and a marker, so only the version itself can cause
// the false. The trailing space in "1.21.11 " shows that the text is not trimmed.
TEST_F(VulkanModPatch, OnlyTwoVersionsCanHaveTheSupport) {
  for (const char* mc : {"1.21.4", "26.2", "1.21.11 ", "26.1.1", "1.21.1", ""}) {
    SCOPED_TRACE(mc);
    jar(builtin(std::string(mc) + ".jar"), true);
    write_file(builtin(std::string(mc) + ".vulkan"), "");
    EXPECT_FALSE(ask(mc));
  }
}

TEST_F(VulkanModPatch, BuiltInMarkerAnswersWithoutAJar) {
  write_file(builtin("26.1.vulkan"), "");
  EXPECT_TRUE(ask("26.1"));
  EXPECT_FALSE(ask("1.21.11"));
}

TEST_F(VulkanModPatch, SupportEntryOfTheJarInUse) {
  jar(builtin("1.21.11.jar"), false);
  EXPECT_FALSE(ask("1.21.11"));
  // A current cached jar is used before the built-in one.
  write_file(mods::gamejars_dir(env_) / "cache.properties", "jar.1.21.11.launcher=2.4.0\n");
  // The built-in jar still lacks the entry, so true can come only from this one.
  jar(cached("1.21.11"), true);
  EXPECT_TRUE(ask("1.21.11"));
}

TEST_F(VulkanModPatch, ReplacedJarIsReadAgain) {
  jar(builtin("1.21.11.jar"), true);
  EXPECT_TRUE(ask("1.21.11"));
  jar(builtin("1.21.11.jar"), false);
  // Two quick writes may get the same time stamp, so it is moved on to make the change visible.
  fs::last_write_time(builtin("1.21.11.jar"), fs::file_time_type::clock::now() + std::chrono::seconds(10));
  EXPECT_FALSE(ask("1.21.11"));
}

TEST_F(VulkanModPatch, AnswerIsKeptUntilTheJarChanges) {
  TempDir scratch;
  jar(scratch / "valid.jar", true);
  const std::string valid = dori::testsupport::read_file(scratch / "valid.jar");
  const fs::path path = builtin("26.1.jar");
  // As long as the valid jar but no zip at all, which lets the content change later without a
  // change in size.
  write_file(path, std::string(valid.size(), 'x'));
  const auto stamp = fs::last_write_time(path);
  EXPECT_FALSE(ask("26.1"));

  // Same size and time: the memo answers, the file is not read again.
  write_file(path, valid);
  fs::last_write_time(path, stamp);
  EXPECT_FALSE(ask("26.1"));

  // Only the time differs now, and that alone must make the kept answer stale.
  fs::last_write_time(path, stamp + std::chrono::seconds(10));
  EXPECT_TRUE(ask("26.1"));
}

TEST_F(VulkanModPatch, MissingOrUnreadableJarGivesFalse) {
  EXPECT_FALSE(ask("1.21.11"));
  // A folder at the jar's path exists but can't be read as a zip; the answer is false, not an
  // exception.
  fs::create_directories(builtin("1.21.11.jar"));
  EXPECT_FALSE(ask("1.21.11"));
}

}  // namespace
