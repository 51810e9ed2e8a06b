/*
 * Checks how a profile's performance mod record is read from, written to and changed in its JSON
 * file. Each test works in a temporary data folder of its own, where it places a state file by
 * hand or through save and update. It then compares the loaded State, the bytes on disk, the
 * captured log lines or the renames seen by a spy. Two rules run through the tests: a load that
 * fails gives the default State, and a save that fails leaves the old file whole.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dori/core/mods/performance_mods.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "record_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::mods::PerformanceMods;
using dori_core::mods::State;

// Has to name the very path that PerformanceMods uses, since tests plant files here and expect
// load to see them, and read here what save wrote.
fs::path state_file(const TempDir& data, const std::string& id = "p1") {
  return data / "instances" / id / "dori-performance-mods.json";
}

// The reason for the failure follows this prefix. Most checks count the prefix alone; the deep
// nesting test also pins the reason.
constexpr const char* kWarnPrefix = "[WARN] Couldn't read dori-performance-mods.json - starting fresh: ";

// A null member counts as absent, even inside "installed", where the null entry leaves no key
// behind. Null is treated more strictly inside "seen", as the damaged files below show.
TEST(PerformanceModsState, MissingFileAndNullMembersGiveTheDefaultQuietly) {
  TempDir data;
  LogCapture log;
  EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), State{});
  write_file(state_file(data), R"({"enabled": null, "seen": null, "installed": {"sodium": null}})");
  EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), State{});
  // The text also sets enabled to false, so equality with State{} shows that one bad byte drops
  // the whole file and not just the member that holds it.
  write_file(state_file(data), "{\"enabled\": false, \"gameVersion\": \"\xff\"}");  // not UTF-8
  EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), State{});
  EXPECT_TRUE(log.lines().empty());

  // The checks against State{} would still pass if a default changed, so two defaults are pinned
  // here by value.
  const State fresh;
  EXPECT_TRUE(fresh.enabled);
  EXPECT_FALSE(fresh.distant_horizons);
}

// Most of these texts start with a valid "enabled": false. A load that kept the good members and
// skipped the bad one would return enabled as false and fail here. The rest cover syntax JSON
// doesn't allow, a root that is not an object, and an empty file.
TEST(PerformanceModsState, DamagedFilesWarnAndGiveTheDefault) {
  TempDir data;
  for (const char* text : {
           R"({"enabled": "false"})",
           R"({"enabled": false, "seen": ["sodium", null]})",
           R"({"enabled": false, "installed": ["sodium"]})",
           R"({"enabled": false, "seen": [1]})",
           R"({"enabled": false, "installed": {"sodium": 3}})",
           R"({"enabled": false, "c2meFile": true})",
           R"({"enabled": false, "vulkanParked": "a.jar"})",
           R"({"enabled": false,})",
           R"({"enabled": false} // note)",
           R"("enabled")",
           "null",
           "",
       }) {
    // Made anew for each text, so the count of one warning belongs to that text alone.
    LogCapture log;
    write_file(state_file(data), text);
    EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), State{}) << text;
    EXPECT_EQ(log.count(kWarnPrefix), 1u) << text;
    EXPECT_EQ(read_file(state_file(data)), text) << "the broken file stays until the next save";
  }
}

// A start saves the state: a file it could not read is kept aside first.
TEST(PerformanceModsState, ASaveKeepsAnUnreadableFileAside) {
  // The large case is valid JSON followed by 4 << 20 = 4194304 spaces, which JSON permits, so its
  // size is the only ground for refusing it.
  const struct {
    const char* what;
    std::string text;
    bool kept;
  } cases[] = {
      {"damaged", R"({"enabled": "false"})", true},
      {"not UTF-8", "{\"enabled\": false, \"gameVersion\": \"\xff\"}", true},
      {"too large", R"({"enabled": false})" + std::string(4 << 20, ' '), true},
      {"readable", R"({"enabled": false})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir data;
    LogCapture log;
    write_file(state_file(data), c.text);
    PerformanceMods::update(data.path(), "p1", [](State& s) { s.seen.insert("sodium"); });
    EXPECT_EQ(dori::testsupport::kept_aside(state_file(data)),
              c.kept ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    const State now = PerformanceMods::load(data.path(), "p1");
    EXPECT_TRUE(now.seen.contains("sodium")) << "the new file holds the change";
    // Every text but the damaged one says false, and the default is true. An unreadable file
    // therefore ends with enabled true, which equals kept, while the readable one keeps its false.
    EXPECT_EQ(now.enabled, c.kept) << "over the default, or over what was read";
  }
  TempDir none;
  PerformanceMods::update(none.path(), "p1", [](State& s) { s.seen.insert("sodium"); });
  EXPECT_TRUE(dori::testsupport::kept_aside(state_file(none)).empty()) << "a missing file gets its default";
  EXPECT_TRUE(PerformanceMods::load(none.path(), "p1").seen.contains("sodium"));
}

// The expected warning names a limit of 128 levels, so kDeepLevels has to lie above that number
// for this test to hold.
TEST(PerformanceModsState, DeeplyNestedFileWarnsAndGivesTheDefault) {
  TempDir data;
  LogCapture log;
  write_file(state_file(data), dori::testsupport::deep_member("installed", dori::testsupport::kDeepLevels));
  dori::testsupport::run_on_worker([&] { EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), State{}); });
  EXPECT_TRUE(log.has(std::string(kWarnPrefix) + "JSON nested deeper than 128 levels"));
}

// The input differs from what save writes in several ways: an unknown key "zzz" is dropped, the
// second "lithium" in seen is ignored, and members come out in a fixed order, with c2me before
// vulkanMod. Entries of installed keep the order they were read in, so "zozidi" stays ahead of
// "lithium".
TEST(PerformanceModsState, RoundTripKeepsOrderAndEscapesMarkup) {
  TempDir data;
  write_file(state_file(data), R"({"zzz": 1, "enabled": false, "gameVersion": "1.21.1",
      "installed": {"zozidi": "z.jar", "lithium": "l.jar", "sodium": "s-<&>.jar"},
      "seen": ["lithium", "sodium", "lithium"], "distantHorizons": true, "distantHorizons": false,
      "vulkanModGameVersion": "1.20.1", "c2meFile": "c2me.jar", "c2meGameVersion": "1.21.1",
      "vulkanParked": ["a.jar", "b.jar"]})");
  LogCapture log;
  State s = PerformanceMods::load(data.path(), "p1");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(s.enabled);
  EXPECT_FALSE(s.distant_horizons) << "a repeated key keeps its last value";
  EXPECT_EQ(s.seen.items(), (std::vector<std::string>{"lithium", "sodium"}));
  EXPECT_EQ(*s.installed.find("sodium"), "s-<&>.jar");

  PerformanceMods::save(data.path(), "p1", s);
  const std::string expected =
      "{\n"
      "  \"enabled\": false,\n"
      "  \"gameVersion\": \"1.21.1\",\n"
      "  \"installed\": {\n"
      "    \"zozidi\": \"z.jar\",\n"
      "    \"lithium\": \"l.jar\",\n"
      "    \"sodium\": \"s-\\u003c\\u0026\\u003e.jar\"\n"
      "  },\n"
      "  \"seen\": [\n"
      "    \"lithium\",\n"
      "    \"sodium\"\n"
      "  ],\n"
      "  \"distantHorizons\": false,\n"
      "  \"c2meFile\": \"c2me.jar\",\n"
      "  \"c2meGameVersion\": \"1.21.1\",\n"
      "  \"vulkanModGameVersion\": \"1.20.1\",\n"
      "  \"vulkanParked\": [\n"
      "    \"a.jar\",\n"
      "    \"b.jar\"\n"
      "  ]\n"
      "}";
  EXPECT_EQ(read_file(state_file(data)), expected);
  EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), s);
}

// Optional texts that are unset get no member at all, while empty lists and maps are still
// written. The profile folder does not exist beforehand; save has to create it.
TEST(PerformanceModsState, DefaultRecordWritesFiveMembersIntoANewProfileFolder) {
  TempDir data;
  PerformanceMods::save(data.path(), "new", State{});
  EXPECT_EQ(read_file(state_file(data, "new")),
            "{\n  \"enabled\": true,\n  \"installed\": {},\n  \"seen\": [],\n  \"distantHorizons\": false,\n"
            "  \"vulkanParked\": []\n}");
}

// The mod file names all differ, so a name read back into another mod's field breaks the final
// equality.
TEST(PerformanceModsState, EveryOptionalTextSurvivesARoundTrip) {
  TempDir data;
  State s;
  s.game_version = "1.21.4";
  s.distant_horizons_file = "dh.jar";
  s.distant_horizons_game_version = "1.21.4";
  s.c2me_file = "c.jar";
  s.c2me_game_version = "1.21.3";
  s.alternate_current_file = "ac.jar";
  s.alternate_current_game_version = "1.21.2";
  s.vulkan_mod_file = "v.jar";
  s.vulkan_mod_game_version = "1.21.1";
  // Pairs a character that is written raw with U+2028, which must come out as a six-character
  // escape.
  s.installed.put("sodium", "\u00e9\u2028.jar");
  PerformanceMods::save(data.path(), "p1", s);
  const std::string text = read_file(state_file(data));
  EXPECT_NE(text.find("\\u2028"), std::string::npos);
  EXPECT_NE(text.find("\u00e9"), std::string::npos) << "other characters are written as they are";
  EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), s);
}

TEST(PerformanceModsState, SaveGoesThroughATemporaryFileAndFailuresAreLogged) {
  TempDir data;
  {
    record_test::RenameSpy spy;
    PerformanceMods::save(data.path(), "p1", State{});
    // An ASSERT, because the next checks index the first element and must not run on an empty
    // list.
    ASSERT_EQ(spy.sources().size(), 1u);
    // The temporary file sits beside its target, since a rename can replace a file in one step
    // only within one file system.
    EXPECT_EQ(spy.sources()[0].parent_path(), state_file(data).parent_path());
    EXPECT_TRUE(record_test::is_random_temp_name(spy.sources()[0].filename().string(), "dori-performance-mods.json"))
        << spy.sources()[0];
  }
  {
    State changed;
    changed.enabled = false;
    // Passing true makes the rename fail. Save must then return normally with one warning, and the
    // default record saved in the block above must still be on disk.
    record_test::RenameSpy failing(true);
    LogCapture log;
    PerformanceMods::save(data.path(), "p1", changed);
    EXPECT_EQ(log.count("[WARN] Couldn't save dori-performance-mods.json: "), 1u);
  }
  EXPECT_EQ(PerformanceMods::load(data.path(), "p1"), State{}) << "a failed save leaves the old file whole";
}

// The decision rests on the bytes, not on the record. The spy's running total goes 1, 1, 2, 3: a
// missing file is written even if the record is the default, and an unchanged one is left alone.
TEST(PerformanceModsState, AnUpdateWritesTheFileOnlyWhenItsBytesChange) {
  TempDir data;
  record_test::RenameSpy spy;
  PerformanceMods::update(data.path(), "p1", [](State&) {});
  EXPECT_EQ(spy.sources().size(), 1u) << "no file yet";
  PerformanceMods::update(data.path(), "p1", [](State&) {});
  EXPECT_EQ(spy.sources().size(), 1u) << "the file holds these bytes already";
  PerformanceMods::update(data.path(), "p1", [](State& s) { s.enabled = false; });
  EXPECT_EQ(spy.sources().size(), 2u) << "a changed record";
  // Parses to the record already stored but lacks the other members, so the next update rewrites
  // it. This direct write does not add to the spy's total.
  write_file(state_file(data), R"({"enabled": false})");
  PerformanceMods::update(data.path(), "p1", [](State&) {});
  EXPECT_EQ(spy.sources().size(), 3u) << "the same record in other bytes";
  EXPECT_EQ(read_file(state_file(data)), dori_core::mods::state_text(PerformanceMods::load(data.path(), "p1")));
}

TEST(PerformanceModsState, ProfileIdsThatAreNotPlainNamesTouchNothing) {
  TempDir data;
  write_file(data / "instances" / "dori-performance-mods.json", R"({"enabled": false})");
  LogCapture log;
  EXPECT_TRUE(PerformanceMods::load(data.path(), "..").enabled);
  // Joined to the instances folder as it stands, this id would lead to "escape" directly under the
  // data folder.
  PerformanceMods::save(data.path(), "../escape", State{});
  EXPECT_FALSE(fs::exists(data / "escape"));
  EXPECT_EQ(log.count("[WARN] Couldn't save dori-performance-mods.json: "), 1u);
}

// Update must load, change and save as one step. If two threads loaded the same record, the later
// save would drop the other's entry and the total would fall below 4 * 25 = 100. Only the size is
// checked, as the threads may interleave in any order.
TEST(PerformanceModsState, ConcurrentUpdatesAreNotLost) {
  TempDir data;
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        PerformanceMods::update(data.path(), "p1", [&](State& s) {
          s.vulkan_parked.push_back(std::to_string(t) + "-" + std::to_string(i));
        });
      }
    });
  }
  // Joining comes before the load so that all updates are on disk, and a std::thread destroyed
  // while joinable ends the program.
  for (auto& th : threads) th.join();
  EXPECT_EQ(PerformanceMods::load(data.path(), "p1").vulkan_parked.size(), std::size_t{kThreads * kRounds});
}

}  // namespace
