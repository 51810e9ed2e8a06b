// The crash dialog's diagnosis: the advice for a game that closed without
// an error (by installed memory, render distance, fixed memory and the
// game version) and the mods added since the last run that worked.

#include "dori/launcher/screens/crash/advice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/doctor/history/history.hpp"
#include "screens/crash_report/advice_fixture.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

using dori_doctor::diagnosis::Issue;
using testing::AdviceWorld;

const Issue* find(const dori_doctor::diagnosis::Diagnosis& d, const std::string& id) {
  for (const Issue& i : d.issues)
    if (i.id == id) return &i;
  return nullptr;
}

std::vector<std::string> labels(const Issue& issue) {
  std::vector<std::string> out;
  for (const auto& f : issue.fixes) out.push_back(f.label);
  return out;
}

struct SuddenCase {
  const char* name;
  const char* mc;
  std::int64_t installed_mb;
  int render_distance;  // 0: no options.txt (12)
  std::optional<std::int32_t> ram_max;
  std::vector<std::string> options;
};

TEST(CrashAdvice, ASuddenExitIsAdvisedByMemoryRendererAndRenderDistance) {
  const std::vector<SuddenCase> cases = {
      {"plenty of memory: the renderer only", "1.21.11", 16384, 0, std::nullopt, {"Switch to Vulkan"}},
      {"8 GB and 16 chunks", "1.21.11", 8192, 16, std::nullopt,
       {"Lower the render distance to 8", "Switch to Vulkan"}},
      {"8 GB and 8 chunks", "1.21.11", 8192, 8, std::nullopt, {"Switch to Vulkan"}},
      {"fixed 6144 MB, no renderer choice", "1.21.4", 8192, 20, 6144,
       {"Lower the render distance to 8", "Use automatic memory"}},
      {"32 GB: nothing about memory", "1.21.4", 32768, 20, 6144, {}},
      {"4096 MB alone is not fixed", "1.21.4", 8192, 8, 4096, {}},
  };
  for (const SuddenCase& c : cases) {
    SCOPED_TRACE(c.name);
    AdviceWorld w(c.mc);
    w.vulkan_patch();
    w.memory->memory.total_mb = c.installed_mb;
    if (c.render_distance) w.render_distance(c.render_distance);
    w.profile.ram_max_mb = c.ram_max;
    const Checked d = crash_diagnosis(w.inputs(std::nullopt, std::nullopt, 1));
    ASSERT_TRUE(d) << d.error().full();
    const Issue* sudden = find(*d, "sudden-exit");
    ASSERT_NE(sudden, nullptr);
    EXPECT_EQ(sudden->title, "Minecraft closed without an error");
    EXPECT_EQ(labels(*sudden), c.options);
    EXPECT_EQ(sudden->explanation,
              "No crash report (exit code 1). That's almost always the graphics driver or memory - update the graphics "
              "driver (NVIDIA / AMD / Intel website); lowering the render distance helps too.");
  }
}

TEST(CrashAdvice, OnlyAnErrorLineCountsAsTheGameLeavingAnError) {
  AdviceWorld w;
  const std::string info_only =
      "[10:00:00] [Render thread/INFO]: java.lang.IllegalStateException: harmless\n"
      "\tat com.example.Thing.run(Thing.java:1)\n"
      "[10:00:01] [Render thread/WARN]: Some RuntimeError was logged\n";
  Checked d = crash_diagnosis(w.inputs(std::nullopt, info_only, -1));
  ASSERT_TRUE(d);
  ASSERT_NE(find(*d, "sudden-exit"), nullptr) << "exceptions only in INFO and WARN entries";
  EXPECT_NE(find(*d, "sudden-exit")->explanation.find("(exit code -1)"), std::string::npos);

  const std::string error_line = "[10:00:00] [Render thread/ERROR]: java.lang.IllegalStateException: broken\n";
  d = crash_diagnosis(w.inputs(std::nullopt, error_line, 1));
  ASSERT_TRUE(d);
  EXPECT_EQ(find(*d, "sudden-exit"), nullptr);
  d = crash_diagnosis(w.inputs(std::nullopt, std::nullopt, 0));
  ASSERT_TRUE(d);
  EXPECT_EQ(find(*d, "sudden-exit"), nullptr) << "exit code 0 is no crash";
}

struct AddedCase {
  const char* name;
  std::vector<std::string> mods;  // display names of new mods
  std::string title;
  std::string explanation;
  std::string option;
};

TEST(CrashAdvice, ModsAddedSinceTheLastGoodRunAreBlamedTogether) {
  const std::string crash = "java.lang.IllegalStateException: boom\n\tat net.nowhere.Foo.bar(Foo.java:1)\n";
  const std::vector<AddedCase> cases = {
      {"one", {"Sodium"}, "It crashed after you added Sodium",
       "We couldn't pin it on one mod, but it worked before Sodium came in.", "Turn Sodium off"},
      {"three", {"Alpha", "Beta", "Gamma"}, "It crashed after you added 3 mods",
       "We couldn't pin it on one mod, but it worked before Alpha, Beta, Gamma came in.", "Turn those 3 mods off"},
      {"six", {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"}, "It crashed after you added 6 mods",
       "We couldn't pin it on one mod, but it worked before Alpha, Beta, Gamma, Delta and more came in.",
       "Turn those 6 mods off"},
  };
  for (const AddedCase& c : cases) {
    SCOPED_TRACE(c.name);
    AdviceWorld w;
    w.add_mod("old.jar", "old", "Old");
    w.add_mod("dado-divovu-1.21.11.jar", "dori", "Dori Client");
    w.add_mod("fabric-api-0.100.jar", "fabric-api", "Fabric API");
    for (std::size_t i = 0; i < c.mods.size(); ++i) w.add_mod("m" + std::to_string(i) + ".jar", "m" + std::to_string(i), c.mods[i]);
    dori_doctor::history::Data history;
    history.last_good = dori_doctor::history::Snapshot{};
    history.last_good->mods = {{{"file", "old.jar"}, {"enabled", true}}, {{"file", "m0.jar"}, {"enabled", false}}};
    dori_doctor::history::save(w.context(), "survival", history);

    const Checked d = crash_diagnosis(w.inputs(crash, std::nullopt, 1));
    ASSERT_TRUE(d) << d.error().full();
    const Issue* added = find(*d, "since-last-good");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->title, c.title);
    EXPECT_EQ(added->explanation, c.explanation);
    ASSERT_EQ(added->fixes.size(), 1u);
    EXPECT_EQ(added->fixes[0].label, c.option);
    EXPECT_EQ(added->fixes[0].actions.size(), c.mods.size()) << "the client's own jars are never blamed";
    EXPECT_EQ(added->fixes[0].detail, "Turn them back on one by one to find the bad one");
  }
}

TEST(CrashAdvice, NoLastGoodRunOrAProfileThatCannotBeReadGivesNoBlame) {
  AdviceWorld w;
  w.add_mod("new.jar", "new", "New");
  const Checked d = crash_diagnosis(w.inputs("java.lang.IllegalStateException: boom\n", std::nullopt, 1));
  ASSERT_TRUE(d);
  EXPECT_EQ(find(*d, "since-last-good"), nullptr);
  AdviceWorld odd("1.2.3");
  const Checked failed = crash_diagnosis(odd.inputs(std::nullopt, std::nullopt, 1));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "Unsupported Minecraft version: 1.2.3");
}

}  // namespace
}  // namespace dori_launcher::screens::crash_report
