/*
 * Tests how fr::run chooses fixes for a list of issues and how fr::simulate works out the
 * inventory those fixes would leave. The fixture takes an inventory once, and tests add mod
 * records to it in memory before planning. Plans are compared by fix labels and by the ids of
 * unsolved issues, in order. The later tests depend on planning in passes: chosen fixes are
 * simulated, and issues the simulated inventory raises are planned next.
 */
#include "dori/doctor/fix_runner/plan.hpp"

#include <gtest/gtest.h>

#include "doctor_fixture.hpp"

namespace {

namespace action = dori_doctor::action;
namespace fr = dori_doctor::fix_runner;
using doctor_test::DoctorTest;
using doctor_test::ids_of;
using doctor_test::labels_of;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_doctor::diagnosis::Fix;
using dori_doctor::diagnosis::Issue;
using dori_doctor::diagnosis::Severity;
using Names = std::vector<std::string>;

// With no value for the second argument, the fix's key comes from its actions: UseG1 alone gives
// "gc:g1", the key the excluded-keys case passes in.
Fix fix(const std::string& label, std::vector<dori_doctor::Action> actions) {
  return Fix::make(label, std::nullopt, std::move(actions));
}

class PlanTest : public DoctorTest {
 protected:
  // The inventory holds no mods at this point, so inv.mods has just the records a test adds, in
  // the order it adds them. SimulatedInventory indexes by that order.
  PlanTest() { inv = take(); }

  // A usable mod record in the inventory; `depends` maps ids to requirements.
  std::filesystem::path mod(const std::string& id, bool on = true, doctor_test::Json depends = doctor_test::Json::object()) {
    // The file suffix and the enabled flag have to agree, so both come from `on`: mod("b", false)
    // is "b.jar.disabled" and off. A record is made here, not a file.
    ModInfo m = ModInfo::empty(mods_dir() / (id + (on ? ".jar" : ".jar.disabled")), on, MetadataKind::Fabric);
    m.id = id;
    m.version = "1.0";
    m.depends = std::move(depends);
    // Records are shared as const, so changing a mod means putting a new record in its place, not
    // editing this one.
    inv.mods.push_back(std::make_shared<const ModInfo>(std::move(m)));
    // Actions name their target by path, so tests pass on the very path stored in the record.
    return inv.mods.back()->path;
  }

  fr::Plan plan(const std::vector<Issue>& issues, const std::set<std::string>& excluded = {}) {
    return fr::run(context, inv, issues, excluded);
  }

  dori_doctor::Inventory inv;
};

// In these cases the earlier issue picks first, and a later one takes its first fix that goes with
// those chosen. With "A off" taken for x, updating A is ruled out for y, which falls back to "G1";
// where y has no other fix, it ends up unsolved.
TEST_F(PlanTest, ChoosingFixesWithoutClashes) {
  const auto a = mod("a");
  const auto off = mod("b", false);
  const Fix turn_a_off = fix("A off", {action::Disable{a, "A"}});
  const Fix update_a = fix("Update A", {action::Update{a, "A", "a", std::nullopt, false}});
  const Fix g1 = fix("G1", {action::UseG1{}});
  struct Case {
    const char* what;
    std::vector<Issue> issues;
    // Holds fix keys, not labels. Without "gc:g1", x has no fix left, while y moves on to "A off".
    std::set<std::string> excluded;
    Names fixes;
    // An id is expected once even if two issues share it, as with the two x issues that have no
    // fixes. Tips appear neither here nor among the fixes, even when they offer one.
    Names unsolved;
  } cases[] = {
      {"nothing", {}, {}, {}, {}},
      {"tips are left alone", {Issue::make("t", "T", "", {g1}, Severity::Tip), Issue::make("t2", "T", "", {}, Severity::Tip)}, {}, {}, {}},
      {"no fixes", {Issue::make("x", "X", "", {}), Issue::make("x", "X", "", {})}, {}, {}, {"x"}},
      {"one fix for two issues", {Issue::make("x", "X", "", {g1}), Issue::make("y", "Y", "", {g1}, Severity::Problem)}, {}, {"G1"}, {}},
      {"off and update clash",
       {Issue::make("x", "X", "", {turn_a_off}), Issue::make("y", "Y", "", {update_a, g1})},
       {},
       {"A off", "G1"},
       {}},
      {"a clash without another fix",
       {Issue::make("x", "X", "", {turn_a_off}), Issue::make("y", "Y", "", {update_a})},
       {},
       {"A off"},
       {"y"}},
      {"update and turning on go together",
       {Issue::make("x", "X", "", {fix("Update B", {action::Update{off, "B", "b", std::nullopt, false}})}),
        Issue::make("y", "Y", "", {fix("B on", {action::Enable{off, "B"}})})},
       {},
       {"Update B", "B on"},
       {}},
      {"excluded keys", {Issue::make("x", "X", "", {g1}), Issue::make("y", "Y", "", {g1, turn_a_off})}, {"gc:g1"}, {"A off"}, {"x"}},
      {"two renderers clash",
       {Issue::make("x", "X", "", {fix("Vulkan", {action::Graphics{"vulkan"}})}),
        Issue::make("y", "Y", "", {fix("OpenGL", {action::Graphics{"opengl"}})})},
       {},
       {"Vulkan"},
       {"y"}},
  };
  for (const Case& c : cases) {
    const fr::Plan p = plan(c.issues, c.excluded);
    EXPECT_EQ(labels_of(p.fixes), c.fixes) << c.what;
    EXPECT_EQ(ids_of(p.unsolved), c.unsolved) << c.what;
  }
}

// An issue counts as solved when its fix is already covered by the plan, so "Turn Iris off" must
// not be reached as a fallback. If a later fix is covered in part, it is still planned, but
// without the repeated action: "Update both" after "Update Sodium" has just the Iris update left
// to add.
TEST_F(PlanTest, TheSameActionOnTheSameTargetIsOneFix) {
  const auto sodium = mod("sodium");
  const auto iris = mod("iris", true, {{"sodium", "*"}});
  // Kept as one value so the loop below can count it by equality in the planned fixes.
  const dori_doctor::Action update = action::Update{sodium, "Sodium", "sodium", std::nullopt, true};
  const Fix update_sodium = fix("Update Sodium", {update});
  const Fix iris_off = fix("Turn Iris off", {action::Disable{iris, "Iris"}});
  const Fix update_both = fix("Update both", {update, action::Update{iris, "Iris", "iris", std::nullopt, false}});
  struct Case {
    const char* what;
    std::vector<Issue> issues;
    Names fixes;
  } cases[] = {
      {"one fix repeating the update",
       {Issue::make("x", "X", "", {fix("Update Sodium", {update, update})}),
        Issue::make("y", "Y", "", {update_sodium, iris_off})},
       {"Update Sodium"}},
      {"a fix whose update is already planned",
       {Issue::make("x", "X", "", {update_both}), Issue::make("y", "Y", "", {update_sodium, iris_off})},
       {"Update both"}},
      {"a later fix repeating a planned update",
       {Issue::make("x", "X", "", {update_sodium}), Issue::make("y", "Y", "", {update_both})},
       {"Update Sodium", "Update both"}},
      {"two identical fixes",
       {Issue::make("x", "X", "", {update_sodium}), Issue::make("y", "Y", "", {update_sodium, iris_off})},
       {"Update Sodium"}},
  };
  for (const Case& c : cases) {
    const fr::Plan p = plan(c.issues);
    EXPECT_EQ(labels_of(p.fixes), c.fixes) << c.what;
    // Counts actions over the whole plan, since comparing labels would miss an update repeated
    // inside one fix, as in {update, update}.
    std::size_t sodium_updates = 0;
    for (const Fix& f : p.fixes) sodium_updates += std::count(f.actions.begin(), f.actions.end(), update);
    EXPECT_EQ(sodium_updates, 1u) << c.what;
    EXPECT_TRUE(p.unsolved.empty()) << c.what;
  }
}

TEST_F(PlanTest, FollowUpIssuesOfTheSimulatedProfileArePlannedToo) {
  // Turning A on makes its missing dependency a problem; the next pass
  // installs it, and the installed mod then counts as present.
  const auto a = mod("a", false, {{"lib", ">=1"}});
  const fr::Plan p = plan({Issue::make("x", "X", "", {fix("A on", {action::Enable{a, "A"}})})});
  // Has to stop the test on failure, because fixes[1] is read next.
  ASSERT_EQ(p.fixes.size(), 2u) << testing::PrintToString(labels_of(p.fixes));
  // The requirement ">=1" is carried over from A's depends entry into the install.
  EXPECT_EQ(p.fixes[1].actions.front(), (dori_doctor::Action{action::Install{"lib", "LIB", "lib", ">=1"}}));
  EXPECT_TRUE(p.unsolved.empty());
}

TEST_F(PlanTest, AnIssueUnsolvedFirstCanBeSolvedLater) {
  // Pass 1: the missing lib's only fix clashes with the renderer already
  // chosen; pass 2 meets the issue again, with an install that fits.
  const auto a = mod("a", false, {{"lib", "*"}});
  // The third issue has the id that the missing dependency gets once A is on. The match lets the
  // later install clear the entry left unsolved in pass 1.
  const fr::Plan p = plan({Issue::make("z", "Z", "", {fix("Vulkan", {action::Graphics{"vulkan"}})}),
                           Issue::make("x", "X", "", {fix("A on", {action::Enable{a, "A"}})}),
                           Issue::make("dep-missing:a:lib", "Y", "", {fix("OpenGL", {action::Graphics{"opengl"}})})});
  EXPECT_EQ(labels_of(p.fixes), (Names{"Vulkan", "A on", "Install LIB"}));
  EXPECT_TRUE(p.unsolved.empty());
}

TEST_F(PlanTest, SimulatedInventory) {
  const auto a = mod("a", true, {{"x", "1"}});
  const auto b = mod("b", false);
  const auto c = mod("c");
  inv.resource_packs = {{profile_dir() / "resourcepacks" / "p.zip", "p.zip", true, true},
                        {profile_dir() / "resourcepacks" / "q.zip", "q.zip", true, false}};
  // Actions apply in order, so on, off, on leaves B on. An update leaves version "*" and no
  // requirements, and a removed mod loses its record.
  const auto sim = fr::simulate(
      inv, {fix("1", {action::Update{a, "A", "a", {}, false}, action::Enable{b, "B"}, action::Disable{b, "B"},
                      action::Enable{b, "B"}, action::Remove{c, "C"}}),
            fix("2", {action::Install{"proj", "Lib", "lib", std::nullopt}, action::Graphics{"vulkan"},
                      action::Memory{0}, action::Loader{std::nullopt},
                      action::Disable{profile_dir() / "resourcepacks" / "p.zip", "P"},
                      action::Remove{profile_dir() / "resourcepacks" / "q.zip", "Q"}})});
  ASSERT_EQ(sim.mods.size(), 3u);
  EXPECT_EQ(sim.mods[0]->version, "*");
  EXPECT_TRUE(sim.mods[0]->depends.empty());
  EXPECT_TRUE(sim.mods[1]->enabled);
  // An install has no file yet, so its path is a placeholder built from the project, "proj", and
  // not from the mod id "lib".
  EXPECT_EQ(sim.mods[2]->path, "(install) proj");
  EXPECT_EQ(sim.mods[2]->id, "lib");
  EXPECT_EQ(sim.mods[2]->version, "*");
  EXPECT_EQ(sim.renderer, "vulkan");
  // Memory{0} ends as an unset limit, not as a limit of 0.
  EXPECT_FALSE(sim.ram_max_mb);
  EXPECT_EQ(sim.fabric_loader, inv.fabric_loader);
  ASSERT_EQ(sim.resource_packs.size(), 1u);
  // The removed q.zip is gone, so index 0 is p.zip. Turning a pack off leaves it neither enabled
  // nor broken.
  EXPECT_FALSE(sim.resource_packs[0].enabled || sim.resource_packs[0].broken);
  EXPECT_EQ(inv.mods[0]->version, "1.0");  // the given inventory is left alone
}

TEST_F(PlanTest, PlanningStopsAfterSixPasses) {
  // Each pass turns on one more mod that needs the next one, which is off.
  std::vector<std::filesystem::path> chain;
  // Nine mods make the chain longer than the six passes, so the pass limit ends the planning and
  // not the end of the chain. The fixes turn on m0 to m5; m6 is still needed by then, but gets no
  // pass.
  for (int i = 0; i < 9; ++i) chain.push_back(mod("m" + std::to_string(i), false, {{"m" + std::to_string(i + 1), "*"}}));
  const fr::Plan p = plan({Issue::make("x", "X", "", {fix("m0 on", {action::Enable{chain[0], "m0"}})})});
  EXPECT_EQ(p.fixes.size(), 6u) << testing::PrintToString(labels_of(p.fixes));
}

}  // namespace
