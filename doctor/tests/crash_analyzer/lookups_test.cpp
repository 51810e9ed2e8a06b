/*
 * Checks the crash analyzer's lookup functions one at a time: which mod owns a class or is blamed
 * by a matched line, how ids are cleaned and titled, whether shaders are on, and whether a jar is
 * a legacy build. Most tests are tables of inputs and expected answers, and most of those stream
 * the input into the failure text so that a broken row can be found. The class, blame and id tests
 * work on values built in memory, while the shader tests plant real files in the fixture's profile
 * folder and remove them again.
 */
#include "dori/doctor/crash_analyzer/lookups.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "doctor_fixture.hpp"
#include "dori/doctor/crash_analyzer/patterns.hpp"

namespace {

namespace ca = dori_doctor::crash_analyzer;
using doctor_test::DoctorTest;
using doctor_test::Json;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

// Mods are compared by pointer in these tests, so two calls with the same id still give two
// different mods.
ModInfoPtr record(std::optional<std::string> id, std::vector<std::string> provides = {}, bool enabled = true,
                  std::set<std::string> packages = {}) {
  ModInfo mod = ModInfo::empty("/mods/" + id.value_or("x") + ".jar", enabled, MetadataKind::Fabric);
  // The id is moved only here because the path above still had to read it.
  mod.id = std::move(id);
  mod.provides = std::move(provides);
  mod.packages = std::move(packages);
  return std::make_shared<const ModInfo>(std::move(mod));
}

TEST(ClassOwners, PrefixesOfTwoOrThreePackages) {
  const ModInfoPtr two = record("two", {}, true, {"com.two"});
  // This mod also claims com.two, which the mod before it already has; the com.two rows show that
  // the earlier one keeps it.
  const ModInfoPtr three = record("three", {}, true, {"net.deep.three", "com.two"});
  const ModInfoPtr off = record("off", {}, false, {"org.off"});
  const auto owners = ca::owner_map({two, three, off});
  struct Case {
    std::string cls;
    // Null means no owner: net.deep.Main offers only net.deep, which is shorter than the claimed
    // net.deep.three.
    ModInfoPtr owner;
  } cases[] = {
      {"com.two.Main", two},            // three pieces: the first two
      {"com.two.sub.Main", two},        // four: three unknown, then two
      {"net.deep.three.Main", three},   // four: the first three
      {"net.deep.three.a.b.C", three},  // more: still the first three
      {"net.deep.Main", nullptr},      {"Main", nullptr},
      {"com.Main", nullptr},           {"com.two.Main..", two},  // empty pieces at the end dropped
      {"org.off.Main", nullptr},                                 // turned-off mods own nothing
  };
  for (const Case& c : cases) EXPECT_EQ(ca::owner_of_class(owners, c.cls), c.owner) << c.cls;
}

TEST(BlamedMod, FirstActiveAnsweringUnlessItIsTheClientMod) {
  const auto pattern = ca::compile_pattern("from mod ([a-z0-9_\\-]+)");
  // Order matters: the turned-off sodium at index 0 has to be skipped to reach index 3, and
  // dado-divovu stands before the other mod that provides shared.
  const std::vector<ModInfoPtr> mods = {record("sodium", {}, false), record("dado-divovu", {"shared"}),
                                        record("other", {"shared"}), record("sodium")};
  // The match is dereferenced unchecked, so a text passed here has to match the pattern.
  const auto blame = [&](const std::string& text) { return ca::blamed_mod(mods, *pattern.find(text)); };
  EXPECT_EQ(blame("from mod sodium"), mods[3]);
  EXPECT_EQ(blame("from mod shared"), nullptr);  // the client mod answers first
  EXPECT_EQ(blame("from mod other"), mods[2]);
  EXPECT_EQ(blame("from mod nobody"), nullptr);
}

TEST(ModIds, NormalizedLibraryIdsAndReadableNames) {
  EXPECT_EQ(ca::normalize_id("Sodium Extra-2!"), "sodiumextra2");
  // A missing id counts as a library. The prefix test needs the hyphen and is case-sensitive, so
  // fabric and Fabric-api both fail it.
  struct Case {
    std::optional<std::string> id;
    bool library;
  } ids[] = {{std::nullopt, true}, {"fabricloader", true}, {"mixinextras", true}, {"fabric-api", true},
             {"fabric-", true},    {"fabric", false},      {"Fabric-api", false}, {"sodium", false}};
  for (const Case& c : ids) EXPECT_EQ(ca::is_fabric_library_id(c.id), c.library) << c.id.value_or("absent");
  // Hyphens and underscores both split words and empty pieces vanish. Yet keeps its small letters
  // while API and LIB don't, so word length doesn't decide the capitals.
  struct Title {
    std::string id;
    std::string name;
  } titles[] = {{"sodium-extra", "Sodium Extra"},
                {"fabric-api", "Fabric API"},
                {"yet_another_config_lib", "Yet Another Config LIB"},
                {"--a__b-", "A B"},
                {"", ""},
                {"\xC3\x9F"
                 "tr",
                 "SStr"},  // the full upper-case mapping of sharp s
                {"emi_jei-rei", "EMI JEI REI"}};
  for (const Title& t : titles) EXPECT_EQ(ca::title_from_id(t.id), t.name) << t.id;
}

class ShadersTest : public DoctorTest {};

TEST_F(ShadersTest, IrisPropertiesDecideWhetherShadersAreOn) {
  // Both keys count: enableShaders must be exactly true and shaderPack must not be blank. Java
  // properties syntax applies, so a trailing backslash joins lines (BSL plus .zip), an escaped
  // equals sign stays in the key, and one malformed unicode escape turns the answer to false even
  // though both settings are fine.
  struct Case {
    std::string properties;
    bool on;
  } cases[] = {
      {"enableShaders=true\nshaderPack=BSL.zip\n", true},
      {"enableShaders = true\nshaderPack  =  Complementary.zip\n", true},
      {"enableShaders=true\n", false},
      {"enableShaders=true\nshaderPack=   \n", false},
      {"enableShaders=True\nshaderPack=BSL.zip\n", false},
      {"enableShaders=true\nshaderPack=BSL\\\n   .zip\n", true},
      {"enableShaders=true\nshaderPack=BSL.zip\nbroken=\\u00G0\n", false},
      {"enableShaders=true\nshader\\=Pack=x\n", false},
      {"enableShaders=true\nshaderPack=\xE9t\xE9.zip\n", true},  // ISO 8859-1 bytes
  };
  for (const Case& c : cases) {
    write("config/iris.properties", c.properties);
    EXPECT_EQ(ca::shaders_enabled(env.data_dir, profile), c.on) << c.properties;
  }
  // The last row left shaders on, so false here can only come from the missing file.
  std::filesystem::remove(profile_dir() / "config" / "iris.properties");
  EXPECT_FALSE(ca::shaders_enabled(env.data_dir, profile));
}

TEST_F(ShadersTest, IrisPropertiesAreReadOnlyAsARegularFileInTheProfile) {
  // The outside file says shaders are on, so following either link would return true and fail the
  // test.
  const std::string on = "enableShaders=true\nshaderPack=BSL.zip\n";
  dori::testsupport::write_file(dir / "outside" / "iris.properties", on);
  const auto config = profile_dir() / "config";
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a link to a file outside",
       [&] {
         std::filesystem::create_directories(config);
         std::filesystem::create_symlink(dir / "outside" / "iris.properties", config / "iris.properties");
       }},
      {"a linked config folder",
       [&] {
         std::filesystem::create_directories(profile_dir());
         std::filesystem::create_symlink(dir / "outside", config);
       }},
      {"a FIFO, never waited on",
       [&] {
         std::filesystem::create_directories(config);
         // A failed ASSERT returns from this lambda only, not from the test.
         ASSERT_EQ(::mkfifo((config / "iris.properties").c_str(), 0600), 0);
       }},
  };
  for (const Case& c : cases) {
    // Each plant starts from nothing. The config folder left by the first row would make the
    // second row's create_symlink fail. remove_all deletes links without following them, so the
    // outside file survives.
    std::filesystem::remove_all(profile_dir());
    c.plant();
    const bool enabled = doctor_test::ends_without_waiting_on(
        config / "iris.properties", [&] { return ca::shaders_enabled(env.data_dir, profile); });
    EXPECT_FALSE(enabled) << c.what;
  }
}

TEST(LegacyBuilds, ByDependencyOrOnLegacyVersionsByName) {
  dori_core::instance::Instance legacy;
  legacy.mc_version = "1.8.9";
  dori_core::instance::Instance modern;
  modern.mc_version = "1.21.4";
  ModInfo by_version = ModInfo::empty("/m/mod.jar", true, MetadataKind::Fabric);
  by_version.version = "1.2+legacy";
  // The marker is in capitals, in the file name of a turned-off jar, and has to be found all the
  // same.
  ModInfo by_name = ModInfo::empty("/m/mod-1.0-LEGACY.jar.disabled", false, MetadataKind::Fabric);
  ModInfo by_dependency = ModInfo::empty("/m/x.jar", true, MetadataKind::Fabric);
  by_dependency.depends = {{"legacyfabric", "*"}};
  // Here legacy is just the start of a longer word, in both the path and the version, and must not
  // count.
  ModInfo plain = ModInfo::empty("/m/legacyish.jar", true, MetadataKind::Fabric);
  plain.version = "1.0-legacyish";
  EXPECT_TRUE(ca::is_legacy_build(legacy, by_version));
  EXPECT_FALSE(ca::is_legacy_build(modern, by_version));
  EXPECT_TRUE(ca::is_legacy_build(legacy, by_name));
  EXPECT_TRUE(ca::is_legacy_build(modern, by_dependency));
  EXPECT_FALSE(ca::is_legacy_build(legacy, plain));
  // With no game version set, a marker in the mod's version isn't enough.
  dori_core::instance::Instance unknown;
  EXPECT_FALSE(ca::is_legacy_build(unknown, by_version));
}

}  // namespace
