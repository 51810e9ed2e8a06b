/*
 * Checks which assets of a release are picked for download, given the jars at hand, the build time
 * of the built-in ones and the assets already recorded. Each test lays out files under the
 * resource or cache folder, builds assets in memory and compares the picks as short strings.
 * Nothing is fetched: the choice depends on the launcher version, the files and the fields of the
 * assets alone.
 */
#include <gtest/gtest.h>

#include "dori/system/game_jars/game_jars.hpp"
#include "fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace gj = dori_system::game_jars;
namespace us = dori_system::update_service;
using dori::testsupport::write_file;
using dori_system::testing::JarWorld;

// Milliseconds, like updated_at and builtAt, so twenty minutes after the build is kBuiltAt +
// 1'200'000.
constexpr std::int64_t kBuiltAt = 1'700'000'000'000;
constexpr std::int64_t kMinute = 60'000;

class ReleaseJars : public JarWorld {
 protected:
  // The default size of 11 differs from the 8 bytes of "built in", so an asset without a digest
  // counts as changed unless a test arranges otherwise. Names under .invalid never resolve, so an
  // attempt to download one of these would fail.
  us::Asset jar(const std::string& version, const std::string& mc, std::int64_t updated, std::int64_t id = 1,
                       std::optional<std::string> bytes = std::nullopt) {
    us::Asset a;
    a.name = "dado-divovu-" + version + "+" + mc + ".jar";
    a.browser_download_url = "https://example.invalid/" + a.name;
    a.id = id;
    a.updated_at = updated;
    a.size = 11;
    if (bytes) a.digest = us::sha256_hex(*bytes);
    return a;
  }
  void built_in(const std::string& mc, const std::string& bytes = "built in") {
    write_file(resources_ / "gamejars" / (mc + ".jar"), bytes);
  }
  void built_at(std::int64_t ms) {
    write_file(resources_ / "gamejars" / "build.properties", "builtAt=" + std::to_string(ms) + "\n");
  }
  // Turns each pick into text such as "1.21.1 2.5.0 #2", where the id tells apart assets of the
  // same version. The service is made anew for each call, so a change to env_ between two calls
  // takes effect.
  std::vector<std::string> chosen(const std::vector<us::Asset>& assets, const std::string& version) {
    const auto source = service();
    std::vector<std::string> out;
    for (const auto& c : gj::jars_to_download(*source, assets, version)) {
      out.push_back(c.mc_version + " " + c.release_version + " #" + std::to_string(c.asset.id));
    }
    return out;
  }
};

TEST_F(ReleaseJars, OlderReleasesAndVersionsWithoutAJarGetNothing) {
  built_in("1.21.1");
  // The launcher is at 2.4.0, so 2.3.9 is turned down however late its update time is.
  EXPECT_TRUE(chosen({jar("2.3.9", "1.21.1", kBuiltAt * 2)}, "2.3.9").empty());
  EXPECT_TRUE(chosen({jar("2.5.0", "26.1", kBuiltAt)}, "2.5.0").empty()) << "no jar of 26.1 at hand";
  // The asset for 26.1 is left out without holding back the one for 1.21.1.
  EXPECT_EQ(chosen({jar("2.5.0", "26.1", kBuiltAt), jar("2.5.0", "1.21.1", kBuiltAt, 2)}, "2.5.0"),
            std::vector<std::string>{"1.21.1 2.5.0 #2"});
}

// For a release of the launcher's own version, the asset must be clearly later than the build: ten
// minutes are within the allowance and twenty are past it. Being late is not enough when the
// digest matches the jar at hand, and the third case shows that the digest outranks the size, as
// 11 is not the 8 bytes on disk.
TEST_F(ReleaseJars, OwnVersionNewerThanTheBuiltInJars) {
  built_in("1.21.1", "built in");
  built_at(kBuiltAt);
  struct Case {
    const char* name;
    std::int64_t updated;
    std::optional<std::string> bytes;
    bool chosen;
  };
  const Case cases[] = {
      {"10 minutes after the build", kBuiltAt + 10 * kMinute, std::nullopt, false},
      {"20 minutes after the build", kBuiltAt + 20 * kMinute, std::nullopt, true},
      {"20 minutes after, same bytes as the jar at hand", kBuiltAt + 20 * kMinute, "built in", false},
      {"20 minutes after, other bytes", kBuiltAt + 20 * kMinute, "other bytes", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto asset = jar("2.4.0", "1.21.1", c.updated, 1, c.bytes);
    if (!c.bytes) asset.size = 20;  // not the size of the jar at hand
    EXPECT_EQ(chosen({asset}, "2.4.0").size(), c.chosen ? 1u : 0u);
  }
}

// Without the file the build time reads as 0, so a real update time is later than it, while an
// update time of 0 is not.
TEST_F(ReleaseJars, WithoutBuildPropertiesOnlyRealUpdateTimesCount) {
  built_in("1.21.4");
  EXPECT_EQ(chosen({jar("2.4.0", "1.21.4", kBuiltAt)}, "2.4.0").size(), 1u);
  EXPECT_TRUE(chosen({jar("2.4.0", "1.21.4", 0)}, "2.4.0").empty());
}

TEST_F(ReleaseJars, RecordedAssetsAreNeverChosenAgain) {
  built_in("1.21.1");
  const auto asset = jar("2.5.0", "1.21.1", kBuiltAt, 77);
  const auto source = service();
  // Only the record is written, and no jar goes into the cache folder, so it is the pair of id and
  // update time that rules the asset out. One millisecond more makes a new pair.
  ASSERT_TRUE(gj::write_cache_properties(*source, {{"1.21.1", "2.5.0", asset}}, std::nullopt, false).ok());
  EXPECT_TRUE(chosen({asset}, "2.5.0").empty());
  auto renewed = asset;
  renewed.updated_at += 1;
  EXPECT_EQ(chosen({renewed}, "2.5.0").size(), 1u);
}

TEST_F(ReleaseJars, WithoutADigestTheSizeDecides) {
  built_in("1.21.1", "eleven byte");  // 11 bytes, the size of every asset here
  EXPECT_TRUE(chosen({jar("2.5.0", "1.21.1", kBuiltAt)}, "2.5.0").empty());
  auto bigger = jar("2.5.0", "1.21.1", kBuiltAt);
  bigger.size = 12;
  EXPECT_EQ(chosen({bigger}, "2.5.0").size(), 1u);
}

// The picks don't follow the order of the input: 1.8.9 comes first though it was listed second. Of
// the two assets for 26.1, id 3 takes the place of id 1.
TEST_F(ReleaseJars, OnePerVersionInTableOrderTheLaterAssetWins) {
  built_in("26.1");
  built_in("1.8.9");
  const auto result = chosen({jar("2.5.0", "26.1", kBuiltAt, 1), jar("2.5.0", "1.8.9", kBuiltAt, 2),
                              jar("2.5.0", "26.1", kBuiltAt, 3)},
                             "2.5.0");
  EXPECT_EQ(result, (std::vector<std::string>{"1.8.9 2.5.0 #2", "26.1 2.5.0 #3"}));
}

// No built-in jar exists here, so the cached one alone makes 1.21.10 a version at hand. In dev
// mode it no longer counts, and the same asset is passed over.
TEST_F(ReleaseJars, CachedJarsCountAsAtHandUnlessDev) {
  write_file(gj::cache_dir(env_) / "1.21.10.jar", "cached");
  EXPECT_EQ(chosen({jar("2.5.0", "1.21.10", kBuiltAt)}, "2.5.0").size(), 1u);
  env_.dev = true;
  EXPECT_TRUE(chosen({jar("2.5.0", "1.21.10", kBuiltAt)}, "2.5.0").empty());
}

TEST_F(ReleaseJars, BuiltAtReading) {
  // Blanks around the number and a plus sign are accepted. Both ends of the 64-bit range still
  // fit, while one above the maximum gives 0 and is not clamped. Trailing letters spoil the whole
  // value, so "12ms" is 0 and not 12.
  const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
      {std::nullopt, 0},
      {"builtAt= 1234 \n", 1234},
      {"builtAt=+5\n", 5},
      {"builtAt=-5\n", -5},
      {"builtAt=9223372036854775807\n", INT64_MAX},
      {"builtAt=9223372036854775808\n", 0},
      {"builtAt=-9223372036854775808\n", INT64_MIN},
      {"builtAt=12ms\n", 0},
      {"builtAt=\n", 0},
      {"other=1\n", 0},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.value_or("(no file)"));
    // Leaves nothing of the previous case behind. In the first round there is no such file, which
    // remove reports by returning false and not by throwing.
    fs::remove(resources_ / "gamejars" / "build.properties");
    if (text) write_file(resources_ / "gamejars" / "build.properties", *text);
    EXPECT_EQ(gj::built_at(env_), expected);
  }
}

}  // namespace
