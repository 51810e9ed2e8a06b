/*
 * Checks the ready-made fixes and the reading of Fabric Loader's report on incompatible mods. Most
 * tests build an inventory of invented mods, pass report lines through `read`, which puts them
 * under the expected heading, and compare the issues by id, text, fix labels and actions. The
 * inventory shapes the outcome: a line gives different fixes when a mod is installed, turned off
 * or needed by others. Ids and labels are compared as ordered lists, so the order of issues and
 * fixes counts too. The last two tests feed megabytes of text, one to get equal results and one to
 * stay within a time limit.
 */
#include "dori/doctor/crash_analyzer/fixes.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "doctor_fixture.hpp"
#include "thread_time.hpp"

namespace {

namespace ca = dori_doctor::crash_analyzer;
namespace action = dori_doctor::action;
using doctor_test::find_issue;
using doctor_test::ids_of;
using doctor_test::labels_of;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;
using dori_doctor::diagnosis::Issue;

// The file name follows from the id and the state: `sodium` gives `/mods/sodium.jar` when enabled
// and `/mods/sodium.jar.disabled` when not. Expected actions further down spell out such paths, so
// a change here breaks them.
ModInfoPtr mod(const std::string& id, const std::string& name, std::optional<std::string> version = "1.0",
               bool enabled = true, std::vector<std::string> depends_on = {}) {
  ModInfo m = ModInfo::empty("/mods/" + id + (enabled ? ".jar" : ".jar.disabled"), enabled, MetadataKind::Fabric);
  m.id = id;
  m.name = name;
  m.version = std::move(version);
  // `*` accepts any version, so a dependency made here only says who needs whom. That is all the
  // ordering by dependants in `IncompatibleMods` uses.
  for (const auto& d : depends_on) m.depends[d] = "*";
  return std::make_shared<const ModInfo>(std::move(m));
}

// The Minecraft version given here is the same 1.21.4 that the report lines in `WrongVersions`
// name as present.
dori_doctor::Inventory inventory_of(std::vector<ModInfoPtr> mods) {
  dori_doctor::Inventory inv;
  inv.profile.id = "p";
  inv.profile.mc_version = "1.21.4";
  inv.mods = std::move(mods);
  return inv;
}

// Returns the issues of one report, starting from an empty list because the reader hands its
// results back through the last argument. The lines land directly after the heading, so each
// caller supplies its own line breaks.
std::vector<Issue> read(const dori_doctor::Inventory& inv, const std::string& lines) {
  std::vector<Issue> issues;
  ca::incompatible_mods(inv,
                        "net.fabricmc.loader.impl.FormattedException: Some of your mods are incompatible "
                        "with the game or each other!\nA potential solution has been determined:\n" +
                            lines,
                        issues);
  return issues;
}

TEST(StandardFixes, UpdateTurnOffAndOtherApi) {
  const auto sodium = mod("sodium", "Sodium");
  // The `true` shows up twice: in the detail text about turning the mod off, and as the last field
  // of the action. The empty version means that any newer one will do.
  const auto update = ca::update_fix(*sodium, true);
  EXPECT_EQ(update.label, "Update Sodium");
  EXPECT_EQ(update.detail, "Gets the newest version (turns it off if there's none for this Minecraft version)");
  EXPECT_EQ(update.actions,
            (std::vector<dori_doctor::Action>{action::Update{sodium->path, "Sodium", "sodium", std::nullopt, true}}));
  const auto off = ca::turn_off_fix(*sodium);
  EXPECT_EQ(off.label, "Turn Sodium off");
  EXPECT_EQ(off.detail, "It stays installed - turn it back on any time");
  EXPECT_EQ(off.actions, (std::vector<dori_doctor::Action>{action::Disable{sodium->path, "Sodium"}}));
  EXPECT_EQ(ca::other_api_fix("Switch to OpenGL", {action::Graphics{"opengl"}}).detail,
            "The other graphics API often avoids the driver bug");
}

// The two halves split the conditions: first a valid line without the heading, then the heading
// with a line of another form. Either one alone must give no issue.
TEST(ModResolution, NothingWithoutTheHeadingOrMatchingLines) {
  const auto inv = inventory_of({mod("iris", "Iris")});
  std::vector<Issue> issues;
  ca::incompatible_mods(inv, " - Mod 'Iris' (iris) 1.8.0 requires any version of sodium, which is missing!", issues);
  EXPECT_TRUE(issues.empty());
  EXPECT_TRUE(read(inv, "Remove mod 'Iris'\n").empty());
}

TEST(ModResolution, MissingDependencies) {
  const auto inv = inventory_of({mod("addon", "Extra Addon"), mod("iris", "Iris"),
                                 mod("sodium", "Sodium", "0.6.0", false), mod("needsgame", "Needs Game")});
  // Five lines give four issues, because the repeated line about `sodium-extra` counts once. An id
  // joins the kind, the requiring mod and the missing one, and the issues keep the order of the
  // report.
  const auto issues = read(
      inv,
      "\t - Mod 'Extra Addon' (addon) 1.0 requires any version of sodium-extra, which is missing!\n"
      "\t - Mod 'Extra Addon' (addon) 1.0 requires any version of sodium-extra, which is missing!\n"
      "\t - Mod 'Ghost' (ghost) 2.0 requires version 1.4.0 or later of mod 'Lithium' (lithium), which is missing!\n"
      "\t - Mod 'Iris' (iris) 1.8.0 requires version 0.6.0 or later of mod 'Sodium' (sodium), which is missing!\n"
      "\t - Mod 'Needs Game' (needsgame) 1.0 requires version 1.20.1 of minecraft, which is missing!\n");
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"dep-missing:addon:sodium-extra", "dep-missing:ghost:lithium",
                                                      "dep-missing:iris:sodium", "dep-missing:needsgame:minecraft"}));
  // The line names only the id `sodium-extra`, without a quoted name, so the title has to be made
  // from the id: the dash becomes a space and each word gets a capital.
  EXPECT_EQ(issues[0].title, "Extra Addon needs Sodium Extra, which isn't installed");
  EXPECT_EQ(issues[0].explanation, "Without it the game can't start.");
  EXPECT_EQ(labels_of(issues[0].fixes), (std::vector<std::string>{"Install Sodium Extra", "Turn Extra Addon off"}));
  EXPECT_EQ(issues[0].fixes[0].detail, "From Modrinth, a version that fits");
  // "any version" turns into an empty version in the action, which leaves the choice open. Compare
  // the Lithium case, where a bound is passed on.
  EXPECT_EQ(issues[0].fixes[0].actions, (std::vector<dori_doctor::Action>{action::Install{
                                            "sodium-extra", "Sodium Extra", "sodium-extra", std::nullopt}}));
  // A requiring mod that is not installed gets no turn-off fix.
  EXPECT_EQ(issues[1].title, "Ghost needs Lithium, which isn't installed");
  EXPECT_EQ(issues[1].fixes.size(), 1u);
  // "version 1.4.0 or later" is translated into the range `>=1.4.0`.
  EXPECT_EQ(std::get<action::Install>(issues[1].fixes[0].actions[0]).version, ">=1.4.0");
  // A turned-off provider is turned on instead of installing.
  EXPECT_EQ(labels_of(issues[2].fixes), (std::vector<std::string>{"Turn Sodium on", "Turn Iris off"}));
  // Minecraft is the game itself and not a mod to install, so turning off the mod that asks for it
  // is the only fix left.
  EXPECT_EQ(labels_of(issues[3].fixes), (std::vector<std::string>{"Turn Needs Game off"}));
}

TEST(ModResolution, FabricIsFabricApisOldId) {
  const auto inv = inventory_of({mod("addon", "Old Addon")});
  const auto issues = read(inv, "\t - Mod 'Old Addon' (addon) 1.0 requires any version of fabric, which is missing!\n");
  // The issue id keeps `fabric` as the report wrote it, while the title and the install action use
  // the name and id of Fabric API.
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"dep-missing:addon:fabric"}));
  EXPECT_EQ(issues[0].title, "Old Addon needs Fabric API, which isn't installed");
  EXPECT_EQ(labels_of(issues[0].fixes), (std::vector<std::string>{"Install Fabric API", "Turn Old Addon off"}));
  EXPECT_EQ(issues[0].fixes[0].actions, (std::vector<dori_doctor::Action>{action::Install{
                                            "fabric-api", "Fabric API", "fabric-api", std::nullopt}}));
}

TEST(ModResolution, WrongVersions) {
  const auto inv = inventory_of({mod("unbuilt", "Unbuilt"), mod("old", "Old Mod"), mod("api-user", "Api User"),
                                 mod("lib", "Lib", "1.1"), mod("javamod", "Java Mod")});
  const std::string present = ", but only the wrong version is present: ";
  // Seven lines lead to six issues, as the Minecraft line comes twice. What the mod requires
  // decides the kind: Minecraft gives `wrong-mc`, a version still holding `${...}` gives
  // `unbuilt`, and the rest give `dep-version`.
  const auto issues = read(
      inv,
      " - Mod 'Unbuilt' (unbuilt) 1.0 requires version ${loader_version} of mod 'Fabric Loader' (fabricloader)" +
          present + "0.19.5!\n" +
          " - Mod 'Old Mod' (old) 1.0 requires version 0.14.22 or later of mod 'Fabric Loader' (fabricloader)" +
          present + "0.14.21!\n" + " - Mod 'Old Mod' (old) 1.0 requires any version of mod 'Minecraft' (minecraft)" +
          present + "1.21.4!\n" + " - Mod 'Old Mod' (old) 1.0 requires any version of mod 'Minecraft' (minecraft)" +
          present + "1.21.4!\n" + " - Mod 'Java Mod' (javamod) 1.0 requires version 25 or later of mod 'Java' (java)" +
          present + "21!\n" + " - Mod 'Api User' (api-user) 1.0 requires version 1.2 or later of mod 'Lib' (lib)" +
          present + "1.1!\n" + " - Mod 'Ghost' (ghost) 1.0 requires any version of mod 'Fabric Loader' (fabricloader)" +
          present + "0.1!\n");
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"unbuilt:unbuilt", "dep-version:old:fabricloader", "wrong-mc:old",
                                                      "dep-version:javamod:java", "dep-version:api-user:lib",
                                                      "dep-version:ghost:fabricloader"}));
  // The unfilled placeholder `${loader_version}` names no version that could be fetched, so
  // neither a loader change nor an update is offered.
  EXPECT_EQ(labels_of(issues[0].fixes), (std::vector<std::string>{"Turn Unbuilt off"}));
  EXPECT_EQ(issues[1].title, "Old Mod needs a newer Fabric Loader");
  EXPECT_EQ(issues[1].explanation, "It wants version 0.14.22 or later, this profile runs 0.14.21.");
  // The loader can be changed for the profile, so the first fix takes the version from the
  // requirement: "0.14.22 or later" becomes 0.14.22. Ghost below requires "any version", which has
  // no digits to take.
  EXPECT_EQ(labels_of(issues[1].fixes),
            (std::vector<std::string>{"Use Fabric Loader 0.14.22", "Update Old Mod", "Turn Old Mod off"}));
  EXPECT_EQ(issues[1].fixes[0].detail, "Instead of 0.14.21 - only for this profile");
  // When the loader is the problem, an update that finds nothing leaves the mod on. For a wrong
  // Minecraft version, the same kind of action turns the mod off instead, as the check on
  // `issues[2]` shows.
  EXPECT_FALSE(std::get<action::Update>(issues[1].fixes[1].actions[0]).disable_if_none);
  EXPECT_EQ(issues[2].title, "Old Mod is made for another Minecraft version");
  EXPECT_EQ(issues[2].explanation, "It needs any version, this profile is 1.21.4.");
  EXPECT_TRUE(std::get<action::Update>(issues[2].fixes[0].actions[0]).disable_if_none);
  EXPECT_EQ(issues[3].title, "Java Mod needs Java 25");
  EXPECT_EQ(issues[3].explanation,
            "It only runs on version 25 or later of Java, the game had Java 21. Dori starts the next launch with the "
            "Java the mod accepts when it can; a newer version of the mod fixes it for good.");
  EXPECT_EQ(issues[4].title, "Api User needs a different Lib");
  EXPECT_EQ(issues[4].explanation, "It wants version 1.2 or later, you have 1.1.");
  EXPECT_EQ(labels_of(issues[4].fixes),
            (std::vector<std::string>{"Get a fitting Lib", "Update Api User", "Turn Api User off"}));
  EXPECT_EQ(issues[4].fixes[0].detail, "Switches Lib to a version Api User accepts");
  // The action points at the file of the installed Lib and carries the range `>=1.2`, made from
  // "version 1.2 or later". It changes the required mod, not the one that complains.
  EXPECT_EQ(issues[4].fixes[0].actions,
            (std::vector<dori_doctor::Action>{action::Update{"/mods/lib.jar", "Lib", "lib", ">=1.2", false}}));
  EXPECT_TRUE(issues[5].fixes.empty());  // no digits, no installed mod
}

TEST(ModResolution, IncompatibleMods) {
  // The last argument of the three users sets the number of dependants: Alpha has three, Beta has
  // one through `user2`, and Dori, U1 and U3 have none. These counts decide which mod is offered
  // off first.
  const auto inv = inventory_of({mod("a", "Alpha", "2.0"), mod("b", "Beta"), mod("dado-divovu", "Dori"),
                                 mod("user1", "U1", "1", true, {"a"}), mod("user2", "U2", "1", true, {"a", "b"}),
                                 mod("user3", "U3", "1", true, {"a"})});
  const std::string tail = ", yet a conflicting version is present!\n";
  // The "Replace mod" line raises no issue of its own. Alpha, the mod it names, is the one that
  // gets a fix for going back to an earlier version; the other pairs have no such line and no such
  // fix.
  const auto issues =
      read(inv, " - Mod 'Alpha' (a) 2.0 is incompatible with any version of mod 'Beta' (b)" + tail +
                    " - Replace mod 'Alpha' (a) 2.0 with any version\n" +
                    " - Mod 'Beta' (b) 1.0 is incompatible with version 1.0 of mod 'Dori' (dado-divovu)" + tail +
                    " - Mod 'Dori' (dado-divovu) 1.0 is incompatible with any version of mod 'Gone' (gone)" + tail +
                    " - Mod 'U1' (user1) 1 is incompatible with any version of mod 'U3' (user3)" + tail);
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"breaks:a:b", "breaks:b:dado-divovu", "breaks:dado-divovu:gone",
                                                      "breaks:user1:user3"}));
  EXPECT_EQ(issues[0].title, "Alpha doesn't work with Beta");
  EXPECT_EQ(issues[0].explanation, "Fabric won't start with both installed. Keep one.");
  // Beta has fewer dependants than Alpha: it is offered off first.
  EXPECT_EQ(labels_of(issues[0].fixes),
            (std::vector<std::string>{"Use the previous Alpha", "Update Beta", "Turn Beta off", "Turn Alpha off"}));
  EXPECT_EQ(issues[0].fixes[0].detail, "Goes back from 2.0 to the version before it, which works with Beta");
  // The bound comes from Alpha's own version: 2.0 becomes `<2.0`, which leaves out the version
  // that clashes.
  EXPECT_EQ(std::get<action::Update>(issues[0].fixes[0].actions[0]).version, "<2.0");
  // Never an update of the client mod; Dori has fewer dependants than Beta.
  EXPECT_EQ(labels_of(issues[1].fixes), (std::vector<std::string>{"Turn Dori off", "Turn Beta off"}));
  // `gone` is not in the inventory, so there is nothing to update or turn off on that side.
  EXPECT_EQ(labels_of(issues[2].fixes), (std::vector<std::string>{"Turn Dori off"}));
  // A tie puts the other mod first.
  EXPECT_EQ(labels_of(issues[3].fixes), (std::vector<std::string>{"Update U3", "Turn U3 off", "Turn U1 off"}));
}

// Lines of a busy game log: a mod list, log lines and a stack trace.
std::string busy_log(std::size_t bytes) {
  std::string out;
  // Whole blocks are added until the size is reached, so the text may run past `bytes` by part of
  // a block. The counter makes each block different.
  for (int i = 0; out.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    // The list entry starts with a tab and a dash just like a line of the report, so the reader
    // has to tell them apart by what follows.
    out += "[12:00:00] [main/INFO]: Loading mod " + n + " - Mod list follows\n\t- mod-" + n + " 1." + n +
           "\n\tat net.minecraft.class_" + n + ".method_" + n + "(class_" + n + ".java:" + n + ")\n";
  }
  return out;
}

TEST(ModResolution, AReportInALargeLogGivesTheSameIssues) {
  const auto inv = inventory_of({mod("iris", "Iris"), mod("a", "Alpha"), mod("b", "Beta")});
  const std::string lines =
      "\t - Mod 'Iris' (iris) 1.8.0 requires version 0.6.0 or later of mod 'Sodium' (sodium), which is missing!\n"
      "\t - Mod 'Alpha' (a) 1.0 requires version 1.2 or later of mod 'Beta' (b), but only the wrong version is "
      "present: 1.0!\n"
      "\t - Mod 'Beta' (b) 1.0 is incompatible with any version of mod 'Alpha' (a), yet a conflicting version is "
      "present!\n";
  const auto plain = read(inv, lines);
  // The plain result is pinned first. Without this, the comparison below would also pass if both
  // readings found nothing.
  ASSERT_EQ(ids_of(plain), (std::vector<std::string>{"dep-missing:iris:sodium", "dep-version:a:b", "breaks:b:a"}));
  const std::string log = busy_log(1 << 20);
  // `read` puts the heading in front, so 1 MiB of log lies between the heading and the lines, and
  // as much again after them. Whole issues are compared here, not just their ids.
  EXPECT_EQ(read(inv, log + lines + log), plain);
}

TEST(ModResolution, ACraftedReportEndsWithinItsBudget) {
  // 2 MB of lines of "- Mod '": from every one of them the lazy name groups
  // scan the rest of the line, each start position well below the step
  // limit. The end holds the characters every match needs.
  std::string line;
  // The piece has 7 characters, so a line is 7,001 bytes with its line break. It takes 300 such
  // lines to pass 2 MiB, which makes 300,000 places where a match could begin.
  for (int i = 0; i < 1000; ++i) line += "- Mod '";
  line += "\n";
  std::string crafted;
  while (crafted.size() < (2u << 20)) crafted += line;
  crafted += "present!\n";
  const auto inv = inventory_of({mod("iris", "Iris")});
  // Both results count: no issue may come out of the broken lines, and the reading has to finish
  // inside the limit below.
  const auto took = dori_doctor::testing::thread_time_of([&] { EXPECT_TRUE(read(inv, crafted).empty()); });
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
