// The table-driven rules of the profile checks: other clients' mods,
// features the client mod has, cloak mods, clashing pairs, Iris and shader
// packs, broken packs and memory.

#include <gtest/gtest.h>

#include "doctor_fixture.hpp"
#include "dori/doctor/checks/mod_files.hpp"

namespace {

namespace action = dori_doctor::action;
using doctor_test::DoctorTest;
using doctor_test::find_issue;
using doctor_test::ids_of;
using doctor_test::Json;
using doctor_test::labels_of;
using doctor_test::meta;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_doctor::Action;
using dori_doctor::diagnosis::Issue;
using dori_doctor::diagnosis::Severity;

// Runs the mod file checks either on a fresh inventory of the profile or on one that the test has
// altered first.
class ContentRulesTest : public DoctorTest {
 protected:
  std::vector<Issue> check(const dori_doctor::Inventory& inv) { return dori_doctor::checks::mod_files(context, inv); }
  // Takes the inventory anew on each call, so files added and profile fields changed since the
  // last check are seen.
  std::vector<Issue> check() { return check(take()); }
};

// A mod from another launcher is told apart from the normal mod with the same id, since both jars
// here say journeymap. Issues come grouped by rule: duplicates, then other clients' mods, then
// features Dori has. plain.jar is there to show that an ordinary mod raises nothing.
TEST_F(ContentRulesTest, OtherClientsModsAndFeaturesTheClientModHas) {
  add_mod("badlion.jar", meta("journeymap", "1.0", {{"name", "Badlion Map"}}), {"net.badlion.client", "net.other"});
  // It has no name, so the title below shows the id, with its capitals kept.
  add_mod("feather.jar", meta("Feather-Client", "1.0"));
  add_mod("map.jar", meta("journeymap", "2.0", {{"name", "JourneyMap"}}));
  add_mod("ping.jar", meta("bpd", "1.0", {{"name", "Better Ping Display Mod"}}));
  add_mod("plain.jar", meta("plain", "1.0", {{"name", "Ordinary"}}));
  const auto issues = check();
  // The two journeymap copies are a duplicate as well.
  ASSERT_EQ(ids_of(issues),
            (std::vector<std::string>{"duplicate:journeymap", "foreign-client:journeymap",
                                      "foreign-client:Feather-Client", "dori-has:journeymap", "dori-has:bpd"}));
  EXPECT_EQ(issues[1].title, "Badlion Map only works in the Badlion launcher");
  EXPECT_EQ(issues[1].explanation,
            "It was copied over from Badlion and needs that launcher's own files - here it stops the game from "
            "starting.");
  EXPECT_EQ(issues[1].severity, Severity::Crash);
  EXPECT_EQ(issues[2].title, "Feather-Client only works in the Feather launcher");
  EXPECT_EQ(issues[3].title, "Dori already has World Map & Minimap");
  // The text names JourneyMap and not Badlion Map: the copy from the other launcher is reported
  // for that reason and not a second time for the feature.
  EXPECT_EQ(issues[3].explanation,
            "JourneyMap does what Dori's World Map & Minimap already does - running both can double up or clash.");
  EXPECT_EQ(issues[3].severity, Severity::Tip);
  EXPECT_EQ(labels_of(issues[3].fixes), (std::vector<std::string>{"Turn JourneyMap off"}));
  EXPECT_EQ(issues[4].title, "Dori already has Ping Display");
}

// The order follows the rules and not the folder: cosmetica comes before capes, and the pair with
// Sodium before the pair with Iris, though the file names sort the other way round.
TEST_F(ContentRulesTest, CloakModsAndClashingPairs) {
  add_mod("capes-1.jar", meta("capes", "1.0", {{"name", "Capes"}}));
  // Another mod that provides the id capes. The cloak rule still gives one issue for that id,
  // titled after the mod called Capes, and the pair isn't reported as a duplicate.
  add_mod("capes-2.jar", meta("other-capes", "1.0", {{"provides", {"capes"}}}));
  add_mod("cosmetica.jar", meta("cosmetica", "1.0"));
  add_mod("iris.jar", meta("iris", "1.8.0", {{"name", "Iris"}}));
  add_mod("optifabric.jar", meta("optifabric", "1.0", {{"name", "OptiFabric"}}));
  add_mod("sodium.jar", meta("sodium", "0.6.0", {{"name", "Sodium"}}));
  const auto issues = check();
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"cape-override:cosmetica", "cape-override:capes",
                                                      "clash:optifabric:sodium", "clash:optifabric:iris"}));
  EXPECT_EQ(issues[0].explanation,
            "cosmetica puts its own cloaks on every player - your Dori cloak (and everyone else's) doesn't show "
            "while it's on.");
  EXPECT_EQ(issues[1].title, "Capes hides your Dori cloak");
  EXPECT_EQ(issues[1].severity, Severity::Problem);
  EXPECT_EQ(issues[2].title, "OptiFabric and Sodium don't work together");
  EXPECT_EQ(issues[2].explanation,
            "OptiFine (OptiFabric) and Sodium both replace the renderer - they can't run together.");
  // Either side of a clash can be given up, so there is one fix for each mod, in the order in
  // which the title names them.
  EXPECT_EQ(labels_of(issues[2].fixes), (std::vector<std::string>{"Turn OptiFabric off", "Turn Sodium off"}));
}

// The rule starts at 1.21.11, which must be compared by number against 1.21.10. Below that, or
// with OpenGL, Iris is fine. On Vulkan it is a tip while shaders are off and a problem once they
// are on, because then something the player chose doesn't work.
TEST_F(ContentRulesTest, IrisOnVulkan) {
  add_mod("iris.jar", meta("iris", "1.8.0", {{"name", "Iris"}}));
  struct Case {
    std::string mc;
    std::string renderer;
    bool shaders;
    std::optional<Severity> severity;
  } cases[] = {{"1.21.10", "vulkan", false, std::nullopt},
               {"1.21.11", "opengl", false, std::nullopt},
               {"1.21.11", "vulkan", false, Severity::Tip},
               {"26.1", "vulkan", true, Severity::Problem},
               {"26.2", "vulkan", true, Severity::Problem}};
  for (const Case& c : cases) {
    profile.mc_version = c.mc;
    // Written for each row, also when shaders are off, so the setting of the row before doesn't
    // carry over.
    write("config/iris.properties", c.shaders ? "enableShaders=true\nshaderPack=x.zip\n" : "enableShaders=false\n");
    auto inv = take();
    // The renderer is set on the inventory itself, after it was taken, so the row decides it and
    // not the files of the profile.
    inv.renderer = c.renderer;
    const auto issues = check(inv);
    const Issue* iris = find_issue(issues, "iris-vulkan");
    // Checks both directions: a row without a severity must give no issue. It has to be an ASSERT,
    // since the lines below read through the pointer.
    ASSERT_EQ(iris != nullptr, c.severity.has_value()) << c.mc << " " << c.renderer;
    if (!iris) continue;
    EXPECT_EQ(iris->severity, *c.severity);
    EXPECT_EQ(iris->title, "Iris needs OpenGL");
    EXPECT_EQ(iris->explanation, c.shaders ? "This profile runs on Vulkan, where your shaders can't work."
                                           : "This profile runs on Vulkan - Iris does nothing there.");
    EXPECT_EQ(labels_of(iris->fixes), (std::vector<std::string>{"Switch to OpenGL", "Turn Iris off"}));
    EXPECT_EQ(iris->fixes[0].detail, "Applies on the next start");
  }
}

// A shader pack alone is enough for the tip. The fix installs Iris without asking for a version.
TEST_F(ContentRulesTest, ShaderPacksWithoutIris) {
  write("shaderpacks/BSL.zip", "x");
  auto issues = check();
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"shaders-no-iris"}));
  EXPECT_EQ(issues[0].severity, Severity::Tip);
  EXPECT_EQ(issues[0].fixes[0].label, "Install Iris");
  EXPECT_EQ(issues[0].fixes[0].actions, (std::vector<Action>{action::Install{"iris", "Iris", "iris", std::nullopt}}));
  // On 26.2 Iris by itself wouldn't help, so the same fix also switches to OpenGL. Installing
  // comes first in the list.
  profile.mc_version = "26.2";
  issues = check();
  EXPECT_EQ(issues[0].fixes[0].actions,
            (std::vector<Action>{action::Install{"iris", "Iris", "iris", std::nullopt}, action::Graphics{"opengl"}}));
  // Oculus loads shader packs as well, so with it in the folder there is nothing left to suggest.
  add_mod("oculus.jar", meta("oculus", "1.0"));
  EXPECT_TRUE(check().empty());
}

// An empty folder stands in for the broken pack. The title leaves out the section sign and the 6
// after it, but the issue id, the path and the name in the action keep them, since they have to
// match what is on disk.
TEST_F(ContentRulesTest, BrokenPacksNamedWithoutFormattingCodes) {
  // The literal is split after \xA7 because a hex escape takes in all hex digits that follow.
  // Written in one piece, the 6 would become part of the escape.
  std::filesystem::create_directories(profile_dir() / "resourcepacks" /
                                      "\xC2\xA7"
                                      "6Faithful");
  const auto issues = check();
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"pack-broken:\xC2\xA7"
                                                      "6Faithful"}));
  EXPECT_EQ(issues[0].title, "The resource pack Faithful is broken");
  EXPECT_EQ(issues[0].severity, Severity::Problem);
  EXPECT_EQ(issues[0].fixes[0].label, "Turn it off");
  EXPECT_EQ(issues[0].fixes[0].actions, (std::vector<Action>{action::Disable{profile_dir() / "resourcepacks" /
                                                                                 "\xC2\xA7"
                                                                                 "6Faithful",
                                                                             "\xC2\xA7"
                                                                             "6Faithful"}}));
}

// Two limits are tested at their edges. Too little means under 2048 MB with a long mod list: 2048
// MB with 40 mods is fine, 2047 MB with 31 is not. Too much is measured against the memory of the
// machine.
TEST_F(ContentRulesTest, MemoryForTheModListAndTheMachine) {
  // Builds an inventory with the given maximum and number of mods without writing any jars, and
  // returns just the ids of the issues.
  const auto with_mods = [&](std::uint32_t max, int mods) {
    auto inv = take();
    inv.ram_max_mb = max;
    for (int i = 0; i < mods; ++i) {
      // Mods without id count as active mods and raise nothing else.
      inv.mods.push_back(std::make_shared<const ModInfo>(
          ModInfo::empty(mods_dir() / ("m" + std::to_string(i) + ".jar"), true, MetadataKind::Fabric)));
    }
    return ids_of(check(inv));
  };
  using Ids = std::vector<std::string>;
  memory->memory = {16384, -1};
  EXPECT_EQ(with_mods(2048, 40), Ids{});
  EXPECT_EQ(with_mods(2047, 31), Ids{"memory-low"});
  memory->memory = {2048, -1};
  // One mod fewer than above and memory-low is gone. What remains is memory-high, as 2047 MB is
  // nearly all of a machine with 2048.
  EXPECT_EQ(with_mods(2047, 30), Ids{"memory-high"});
  memory->memory = {8192, -1};
  // 7000 of 8192 MB is about 85 percent and gets reported. The 6500 MB below are about 79 percent
  // and pass, so the limit lies between the two.
  EXPECT_EQ(with_mods(7000, 0), Ids{"memory-high"});
  EXPECT_EQ(with_mods(6500, 0), Ids{});

  auto inv = take();
  inv.ram_max_mb = 1024;
  // 31 is the smallest count that raised memory-low above. All of them share one path, which
  // doesn't matter to the memory rule.
  for (int i = 0; i < 31; ++i)
    inv.mods.push_back(std::make_shared<const ModInfo>(ModInfo::empty("/m.jar", true, MetadataKind::Fabric)));
  const auto low = check(inv);
  EXPECT_EQ(low[0].title, "Not enough memory for 31 mods");
  EXPECT_EQ(low[0].explanation, "Only 1024 MB is set - big mod lists run out and crash.");
  EXPECT_EQ(low[0].fixes[0].detail, "Dori picks the right amount for your PC and mods");
  // With the mods gone only the size of the machine is left to complain about, so the first issue
  // is the one about too much memory.
  inv.mods.clear();
  inv.ram_max_mb = 8000;
  const auto high = check(inv);
  EXPECT_EQ(high[0].explanation, "8000 MB of 8192 MB - the system starts swapping and the game stutters or crashes.");
  // The action carries 0 and not a number of megabytes worked out by the check.
  EXPECT_EQ(high[0].fixes[0].actions, (std::vector<Action>{action::Memory{0}}));
}

}  // namespace
