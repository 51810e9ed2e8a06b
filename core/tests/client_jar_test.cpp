/*
 * Checks how a client jar is chosen between two places, the cache under the data folder and the
 * gamejars folder in the resources, and how jars are read and written. The lookup tests share a
 * fixture that points an environment at temporary folders, which each test fills with files before
 * asking. A cached jar is used when cache.properties shows a version no older than the launcher's;
 * otherwise the built-in jar answers, and with neither the result is nullopt. The version order
 * behind that decision is tested first, by itself.
 */
#include "dori/core/client_jar.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <compare>
#include <filesystem>

#include "dori/core/env.hpp"
#include "dori/core/files.hpp"
#include "dori/core/version_compare.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;

struct OrderCase {
  const char* a;
  const char* b;
  std::strong_ordering expected;
};

TEST(CompareVersions, PlainPieceOrder) {
  // Shorter versions are filled up with zeros, and a piece that is no number, or one too large to
  // hold, counts as 0. So "rc2" adds a zero and leaves 1.21.4 equal, while the plain 2 of
  // "1.21.4-2" is a further piece above 0. In "0.16.10+build.3" the final 3 likewise makes it the
  // greater one.
  const OrderCase cases[] = {
      {"1.21", "1.21.0.0", std::strong_ordering::equal},
      {"1.21.4-rc2", "1.21.4", std::strong_ordering::equal},
      {"1.20-pre1", "1.20", std::strong_ordering::equal},
      {"1.21.4-2", "1.21.4", std::strong_ordering::greater},
      {"r2", "1", std::strong_ordering::less},
      {"", "0", std::strong_ordering::equal},
      {"1.2.", "1.2", std::strong_ordering::equal},
      {"12345678901234567890", "0", std::strong_ordering::equal},
      {"1.21.10", "1.21.9", std::strong_ordering::greater},
      {"007", "7", std::strong_ordering::equal},
      {"0.16.10+build.3", "0.16.10", std::strong_ordering::greater},
      {"2.3.9", "2.4.0", std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(mods::compare_versions(c.a, c.b), c.expected);
  }
}

class ClientJarLookup : public testing::Test {
 protected:
  // Members are built before this body runs, so the temporary home is already in place when
  // data_root is asked.
  ClientJarLookup() {
    env_.launcher_version = "2.4.0";
    env_.data_dir = dori_core::files::data_root(false);
    env_.resources_dir = resources_.path();
  }
  fs::path cached(const std::string& mc) const { return mods::gamejars_dir(env_) / (mc + ".jar"); }
  fs::path builtin(const std::string& mc) const { return resources_ / "gamejars" / (mc + ".jar"); }
  void cache_properties(const std::string& text) { write_file(mods::gamejars_dir(env_) / "cache.properties", text); }

  TempHome home_;
  TempDir resources_;
  dori_core::Env env_;
};

TEST_F(ClientJarLookup, CachedJarCountsWhenCurrent) {
  struct Case {
    const char* name;
    std::string properties;
    bool uses_cache;
  };
  // The launcher here is 2.4.0. A ".launcher" mark decides before the jar's own version: 2.3.0
  // passes with the mark 2.4.0, and fails with 2.3.5. Without a mark the jar's version must not be
  // below 2.4.0, and the global version counts just when the jar has no key, so 1.0 loses despite
  // a global 9.
  const Case cases[] = {
      {"launcher mark wins over an older version", "jar.1.21.1=2.3.0\njar.1.21.1.launcher=2.4.0\n", true},
      {"mark of another launcher", "jar.1.21.1=2.3.0\njar.1.21.1.launcher=2.3.5\n", false},
      {"own version not older", "jar.1.21.1 = 2.4.0\n", true},
      {"newer release", "jar.1.21.1=2.5\n", true},
      {"global version when the jar has no key", "version=2.4.0\n", true},
      {"jar key before the global version", "version=9\njar.1.21.1=1.0\n", false},
      {"last pair wins", "jar.1.21.1=9\njar.1.21.1=1\n", false},
      {"comments and blank lines", "#jar.1.21.1=9\n!x\n\r\nnoequals\njar.1.21.1=9\r\n", true},
      {"no cache.properties", "", false},
  };
  write_file(cached("1.21.1"), "cached");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case means no file at all, so the one from the round before must go.
    fs::remove(mods::gamejars_dir(env_) / "cache.properties");
    if (!c.properties.empty()) cache_properties(c.properties);
    // A built-in jar left from the round before would answer the first lookup where nullopt is
    // expected.
    fs::remove_all(resources_ / "gamejars");
    EXPECT_EQ(mods::find_cached_client_jar(env_, "1.21.1"), c.uses_cache ? std::optional(cached("1.21.1")) : std::nullopt);
    // With both jars present the cached one still comes first when current; when it is stale the
    // lookup now falls back to this one.
    write_file(builtin("1.21.1"), "builtin");
    EXPECT_EQ(mods::find_cached_client_jar(env_, "1.21.1"), c.uses_cache ? cached("1.21.1") : builtin("1.21.1"));
  }
}

TEST_F(ClientJarLookup, DevFlagLeavesTheCacheOut) {
  write_file(cached("26.1"), "cached");
  // Version 9 makes the cached jar current, so the dev flag alone is what hides it below.
  cache_properties("jar.26.1=9\n");
  env_.dev = true;
  EXPECT_EQ(mods::find_cached_client_jar(env_, "26.1"), std::nullopt);
  EXPECT_EQ(mods::client_jar_path(env_, "26.1"), std::nullopt);
  write_file(builtin("26.1"), "builtin");
  EXPECT_EQ(mods::find_cached_client_jar(env_, "26.1"), builtin("26.1"));
  // The same files give the cached jar again once the flag is off, ahead of the built-in one.
  env_.dev = false;
  EXPECT_EQ(mods::client_jar_path(env_, "26.1"), cached("26.1"));
}

TEST_F(ClientJarLookup, NamesThatAreNotPlainFileNamesFindNothing) {
  write_file(resources_ / "gamejars" / "x.jar", "x");
  // From the gamejars folder "../x" would reach this jar, so a lookup that joined the name
  // unchecked would find it.
  write_file(resources_ / "x.jar", "outside");
  for (const char* name : {"../x", "a/b", "", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(mods::find_cached_client_jar(env_, name), std::nullopt);
    EXPECT_EQ(mods::client_jar_path(env_, name), std::nullopt);
  }
}

TEST_F(ClientJarLookup, BytesOfTheJarFound) {
  auto none = mods::cached_client_jar(env_, "1.21.4");
  // No jar is a success holding an empty optional; an error is kept for a jar that exists and
  // cannot be read.
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  write_file(builtin("1.21.4"), "builtin bytes");
  auto bytes = mods::cached_client_jar(env_, "1.21.4");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->value(), "builtin bytes");
  // A jar that cannot be read for another reason than its absence fails.
  fs::remove(builtin("1.21.4"));
  // A folder now stands at the jar's path: it exists, but its bytes cannot be read as a file's.
  fs::create_directories(builtin("1.21.4"));
  EXPECT_FALSE(mods::cached_client_jar(env_, "1.21.4").ok());
}

TEST(ReadJar, RefusesFilesAboveTheLimit) {
  TempDir dir;
  const fs::path big = dir / "big.jar";
  // resize_file needs an existing file, so an empty one is made first and then grown to one byte
  // past the limit.
  write_file(big, "");
  fs::resize_file(big, mods::kMaxJarBytes + 1);  // sparse: costs no disk
  auto bytes = mods::read_jar(big);
  ASSERT_FALSE(bytes.ok());
  EXPECT_NE(bytes.error().text().find("larger than"), std::string::npos);
}

TEST(WriteClientJar, ReplacesTheJarAndReportsAFailedWrite) {
  TempDir dir;
  const fs::path mods_dir = dir / "mods";
  ASSERT_TRUE(mods::write_client_jar(mods_dir, "1.21.1", "one").ok());
  // The second write goes over an existing jar, which must end up with the new bytes and no
  // ".part" file beside it.
  ASSERT_TRUE(mods::write_client_jar(mods_dir, "1.21.1", "two").ok());
  EXPECT_EQ(read_file(mods_dir / "dado-divovu-1.21.1.jar"), "two");
  EXPECT_FALSE(fs::exists(mods_dir / "dado-divovu-1.21.1.jar.part"));

  // A target that is a folder cannot be replaced: a failure, and no ".part" left.
  fs::create_directories(mods_dir / "dado-divovu-26.1.jar" / "inside");
  EXPECT_FALSE(mods::write_client_jar(mods_dir, "26.1", "bytes").ok());
  EXPECT_FALSE(fs::exists(mods_dir / "dado-divovu-26.1.jar.part"));
}

}  // namespace
