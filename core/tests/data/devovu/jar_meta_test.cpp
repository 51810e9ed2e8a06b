/*
 * Checks the two questions the import asks of a jar's fabric.mod.json: which mod id it states, and
 * whether its Minecraft requirement admits a given version. Each case writes a small jar and
 * passes its path to the function. Jars without usable metadata give no id but admit every
 * version, so missing information never excludes a mod.
 */
#include "dori/core/data/devovu/jar_meta.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "data/import_fixture.hpp"

namespace dori_core::data::devovu {
namespace {

using dori::testsupport::TempDir;
using import_test::Loader;
using import_test::write_jar;

TEST(FabricModId, TheIdAsText) {
  TempDir dir;
  // Numbers and booleans are taken as their JSON text, while null, a missing id and a top-level
  // list give none. The last case has a byte order mark and a trailing comma, which strict JSON
  // would reject, and must still be read.
  const struct {
    const char* json;
    std::optional<std::string> id;
  } cases[] = {
      {R"({"id":"sodium"})", "sodium"},
      {R"({"id":5})", "5"},
      {R"({"id":true})", "true"},
      {R"({"id":null})", std::nullopt},
      {R"({"name":"No id"})", std::nullopt},
      {R"(["id","sodium"])", std::nullopt},
      {"\xEF\xBB\xBF{\"id\":\"bom\",}", "bom"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto jar = dir / ("mod" + std::to_string(n++) + ".jar");
    write_jar(jar, Loader::Fabric, c.json);
    EXPECT_EQ(fabric_mod_id(jar), c.id) << c.json;
  }
  write_jar(dir / "forge.jar", Loader::Forge);
  EXPECT_EQ(fabric_mod_id(dir / "forge.jar"), std::nullopt);
  EXPECT_EQ(fabric_mod_id(dir / "missing.jar"), std::nullopt);
}

TEST(SupportsGameVersion, RequirementsReadTokenByToken) {
  TempDir dir;
  // Operators are dropped and not evaluated: ">=1.20" admits 1.20.4 but not 1.21, and "~1.20.1"
  // admits the shorter 1.20. One matching token or list entry is enough, so "<1.21" admits 1.21.
  // "1.20..xx" loses its inner ".x", which leaves "1.20.x" and then "1.20". A requirement with no
  // version left in it admits nothing.
  const struct {
    const char* depends;  // the value of depends.minecraft, or a whole depends
    const char* version;
    bool admits;
  } cases[] = {
      {R"("*")", "1.8.9", true},
      {R"(">=1.19 *")", "1.21", true},
      {R"("1.20.1")", "1.20.1", true},
      {R"("1.20.1")", "1.20.2", false},
      {R"(">=1.20")", "1.20.4", true},
      {R"(">=1.20")", "1.21", false},
      {R"(["1.19.4","1.20"])", "1.20.1", true},
      {R"(["1.19.4","1.20"])", "1.21", false},
      {R"("~1.20.1")", "1.20", true},
      {R"("~1.20.1")", "1.21", false},
      {R"("1.20.x")", "1.20.5", true},
      {R"("1.20.x")", "1.21", false},
      {R"("1.20..xx")", "1.20.5", true},  // an erased ".x" joins another
      {R"(">=1.20.1, <1.21")", "1.21", true},  // each token on its own
      {R"("")", "1.20.1", false},
      {R"([])", "1.20.1", false},
      {R"(">=")", "1.20.1", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto jar = dir / ("mod" + std::to_string(n++) + ".jar");
    // The requirement is inserted as raw JSON, so each case brings its own quotes or brackets.
    write_jar(jar, Loader::Fabric, std::string(R"({"id":"m","depends":{"minecraft":)") + c.depends + "}}");
    EXPECT_EQ(supports_game_version(jar, c.version), c.admits) << c.depends << " with " << c.version;
  }
}

// The requirement is the jar's own text, up to megabytes, and is read in
// one pass. Each ".x" used to be erased by a search from the start: these
// took minutes. Read in a fraction of a second now; the bound is generous.
TEST(SupportsGameVersion, AMegabyteRequirementIsReadInOnePass) {
  TempDir dir;
  // Both texts shrink to "1.21". The first has a million pairs side by side; in the second only
  // the middle dot and x touch, and each pair erased brings the next one together, 500,000 times.
  const std::string requirements[] = {
      [] {
        std::string pairs = "1.21";
        for (int i = 0; i < 1'000'000; ++i) pairs += ".x";
        return pairs;
      }(),
      "1.21" + std::string(500'000, '.') + std::string(500'000, 'x'),
  };
  int n = 0;
  for (const std::string& requirement : requirements) {
    const auto jar = dir / ("mod" + std::to_string(n++) + ".jar");
    write_jar(jar, Loader::Fabric, R"({"id":"m","depends":{"minecraft":")" + requirement + R"("}})");
    const auto start = std::chrono::steady_clock::now();
    // Checking one version that fits and one that does not shows that the text really was reduced
    // to "1.21" and not given up as unreadable, which could admit or refuse both.
    EXPECT_TRUE(supports_game_version(jar, "1.21.4")) << n;
    EXPECT_FALSE(supports_game_version(jar, "1.20.1")) << n;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << n;
  }
}

TEST(SupportsGameVersion, AJarThatStatesNothingAdmitsEverything) {
  TempDir dir;
  write_jar(dir / "forge.jar", Loader::Forge);
  write_jar(dir / "no-depends.jar", Loader::Fabric, R"({"id":"m"})");
  // A depends that is a list cannot state a version, so it counts as no requirement. That differs
  // from an empty requirement string, which admits nothing.
  write_jar(dir / "depends-list.jar", Loader::Fabric, R"({"id":"m","depends":["minecraft"]})");
  write_jar(dir / "other-depends.jar", Loader::Fabric, R"({"id":"m","depends":{"fabricloader":">=0.15"}})");
  for (const char* jar : {"forge.jar", "no-depends.jar", "depends-list.jar", "other-depends.jar", "missing.jar"}) {
    EXPECT_TRUE(supports_game_version(dir / jar, "1.20.1")) << jar;
  }
}

}  // namespace
}  // namespace dori_core::data::devovu
