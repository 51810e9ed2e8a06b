/*
 * Checks the helpers that judge version requirements and put them into words or fixes. They work
 * on values alone, so the tests use tables and in-memory mod records, with no profile or server.
 */
#include "dori/doctor/compat/requirements.hpp"

#include <gtest/gtest.h>

namespace {

namespace compat = dori_doctor::compat;
namespace action = dori_doctor::action;
using dori_core::Json;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;

// A list holds alternatives: 1.5 meets neither "<1" nor ">=2", while 2.0 meets the second. An
// empty list or an object demands nothing, but a list holding just null and an object accepts
// nothing. Version parts compare as numbers, so 1.10 satisfies ">=1.2". An unknown version passes
// even "<1".
TEST(Requirements, AcceptsByKindOfValue) {
  struct Case {
    Json requirement;
    std::optional<std::string> version;
    bool accepted;
  } cases[] = {
      {">=1.2", "1.10", true},
      {">=1.2", "1.1", false},
      {Json::array(), "0.1", true},
      {Json::array({"<1", ">=2"}), "1.5", false},
      {Json::array({"<1", ">=2"}), "2.0", true},
      {Json::array({7, true}), "7", true},  // scalars read as text
      {Json::array({nullptr, Json::object()}), "1", false},
      {Json::object({{"a", 1}}), "1", true},
      {"*", "0.0.1", true},
      {"1.2", "*", true},
      {"<1", std::nullopt, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compat::accepts(&c.requirement, c.version), c.accepted)
        << c.requirement.dump() << " " << c.version.value_or("-");
  }
  // A null pointer means that no requirement was stated.
  EXPECT_TRUE(compat::accepts(nullptr, "1.0"));
}

// The check has a direction: it reads the first mod's tables against the second mod, so a refuses
// b while b doesn't refuse a.
TEST(Requirements, RefusesByBreaksThenConflicts) {
  ModInfo a = ModInfo::empty("/m/a.jar", true, MetadataKind::Fabric);
  a.breaks = {{"b", "<2"}};
  a.conflicts = {{"c", "*"}};
  ModInfo b = ModInfo::empty("/m/b.jar", true, MetadataKind::Fabric);
  b.id = "b";
  b.version = "1.5";
  ModInfo c = ModInfo::empty("/m/c.jar", true, MetadataKind::Fabric);
  c.id = "c";
  c.version = "9";
  EXPECT_TRUE(compat::refuses(a, b));
  EXPECT_TRUE(compat::refuses(a, c));
  EXPECT_FALSE(compat::refuses(b, a));
  // The upper bound is exclusive, so 2.0 is just outside "<2".
  b.version = "2.0";
  EXPECT_FALSE(compat::refuses(a, b));
  c.version.reset();
  EXPECT_FALSE(compat::refuses(a, c));  // no version, no refusal
}

// The build suffix is cut at the plus sign, except where that would leave nothing, as with
// "+build".
TEST(Requirements, VersionTextAndFix) {
  EXPECT_EQ(compat::version_text(std::nullopt), "null");
  EXPECT_EQ(compat::version_text("1.6.4+1.20.1"), "1.6.4");
  EXPECT_EQ(compat::version_text("0.5.8+mc1.20.1"), "0.5.8");
  EXPECT_EQ(compat::version_text("+build"), "+build");
  EXPECT_EQ(compat::version_text("2.0"), "2.0");
  ModInfo m = ModInfo::empty("/m/sodium.jar", true, MetadataKind::Fabric);
  m.id = "sodium";
  m.name = "Sodium";
  const auto fix = compat::version_fix("Update Sodium to 0.6.0", m, "AbC", "detail");
  EXPECT_EQ(fix.label, "Update Sodium to 0.6.0");
  EXPECT_EQ(fix.detail, "detail");
  EXPECT_EQ(fix.actions,
            (std::vector<dori_doctor::Action>{action::Update{"/m/sodium.jar", "Sodium", "sodium", "id:AbC", false}}));
}

// Inclusive turns into ">=" and exclusive into "<". Text left over after a version, such as
// "exactly", gives no range instead of a guess.
TEST(Requirements, FabricWording) {
  struct Case {
    std::string text;
    std::optional<std::string> range;
  } cases[] = {
      {"version between 1.2 (inclusive) and 2.0 (exclusive)", ">=1.2 <2.0"},
      {"version 0.5.0 or later", ">=0.5.0"},
      {"  version 1.4  ", "1.4"},
      {"version 1.4 exactly", std::nullopt},
      {"any version", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(compat::range_from_fabric_text(c.text), c.range) << c.text;
}

}  // namespace
