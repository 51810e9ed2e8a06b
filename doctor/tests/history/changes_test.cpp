/*
 * Tests what the history derives from its records: the changes between two snapshots, an index of
 * mod objects, the list of fixes already tried, the issues a player ignored and the summary for a
 * report. The first three work on values built in the test. The last two go through doctor.json in
 * a profile folder, so they need the fixture. Missing and null values matter throughout, because
 * many of them come out as the text "null".
 */
#include "dori/doctor/history/changes.hpp"

#include <gtest/gtest.h>

#include "doctor_fixture.hpp"

namespace {

using doctor_test::DoctorTest;
using doctor_test::Json;
using dori_doctor::diagnosis::Issue;
using dori_doctor::diagnosis::Severity;
using dori_doctor::history::Attempt;
using dori_doctor::history::Data;
using dori_doctor::history::Snapshot;

// Both sides of a case get the same graphics by default, so a mod case shows no graphics change
// unless it asks for one.
Snapshot snapshot(std::vector<Json> mods, std::optional<std::string> graphics = "opengl",
                  std::optional<std::int32_t> ram = std::nullopt) {
  return Snapshot{0, std::nullopt, std::move(mods), std::move(graphics), ram};
}

// Name and project follow from the id: "sodium" gives "sodium mod" and "P-sodium", the values the
// expected changes spell out.
Json mod(const std::string& file, const std::string& id, const std::string& version, bool on) {
  return {{"file", file}, {"id", id}, {"name", id + " mod"}, {"version", version}, {"enabled", on},
          {"project", "P-" + id}};
}

// Mods are paired by file first, so a flipped enabled flag is a disable or enable. A file that
// went and one that came with the same id make a single update, noted "1.0 -> 1.1", instead of a
// remove and an install.
TEST(SnapshotDiff, Cases) {
  const Json sodium = mod("sodium.jar", "sodium", "1.0", true);
  // Without an id, a file that went and one that came cannot be paired, so they stay a remove and
  // an install. Both lack a mod and a project and carry the name "null".
  Json no_id = {{"file", "x.jar"}, {"enabled", true}};
  struct Case {
    const char* what;
    Snapshot before;
    Snapshot now;
    // Compared in order, removals before installs. A mod that is off when it goes or comes counts
    // as no change. Losing the memory limit is a change to "0", whereas losing the graphics value
    // is none.
    std::vector<Json> changes;
  } cases[] = {
      {"equal", snapshot({sodium}), snapshot({sodium}), {}},
      {"only fingerprint and time", Snapshot{1, "a", {sodium}, "opengl", 1}, Snapshot{2, "b", {sodium}, "opengl", 1}, {}},
      {"turned off",
       snapshot({sodium}),
       snapshot({mod("sodium.jar", "sodium", "1.0", false)}),
       {Json::parse(R"({"op":"disable","mod":"sodium","name":"sodium mod","project":"P-sodium"})")}},
      {"turned on",
       snapshot({mod("sodium.jar", "sodium", "1.0", false)}),
       snapshot({sodium}),
       {Json::parse(R"({"op":"enable","mod":"sodium","name":"sodium mod","project":"P-sodium"})")}},
      {"replaced by a file with the same id",
       snapshot({sodium}),
       snapshot({mod("sodium-1.1.jar", "sodium", "1.1", true)}),
       {Json::parse(R"({"op":"update","mod":"sodium","name":"sodium mod","project":"P-sodium","note":"1.0 -> 1.1"})")}},
      {"gone without id, added without id",
       snapshot({no_id}),
       snapshot({{{"file", "y.jar"}, {"enabled", true}}}),
       {Json::parse(R"({"op":"remove","name":"null"})"), Json::parse(R"({"op":"install","name":"null"})")}},
      {"gone while off, added while off",
       snapshot({mod("a.jar", "a", "1", false)}),
       snapshot({mod("b.jar", "b", "1", false)}),
       {}},
      {"graphics and memory",
       snapshot({}, std::nullopt, 4096),
       snapshot({}, "vulkan", std::nullopt),
       {Json::parse(R"({"op":"graphics","value":"vulkan"})"), Json::parse(R"({"op":"memory","value":"0"})")}},
      {"graphics gone", snapshot({}, "vulkan"), snapshot({}, std::nullopt), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Snapshot::diff(c.before, c.now), c.changes) << c.what;
}

TEST(ModIndex, KeysInFirstOrderPointToTheLaterObject) {
  const std::vector<Json> mods = {{{"file", "a.jar"}, {"n", 1}}, {{"n", 2}}, {{"file", "a.jar"}, {"n", 3}},
                                  {{"file", "b.jar"}, {"id", nullptr}}};
  // Four objects give three keys. The second a.jar takes over the first one's place, so n is 3 at
  // position 0, and the object without a file is listed under "null".
  const auto by_file = dori_doctor::history::index_mods(mods, "file");
  ASSERT_EQ(by_file.size(), 3u);
  EXPECT_EQ(by_file[0].first, "a.jar");
  EXPECT_EQ((*by_file[0].second)["n"], 3);
  EXPECT_EQ(by_file[1].first, "null");
  // A missing id and an explicit null share the key "null", so all four objects fall into one
  // entry.
  const auto by_id = dori_doctor::history::index_mods(mods, "id");
  ASSERT_EQ(by_id.size(), 1u);
  EXPECT_EQ(by_id[0].first, "null");
}

TEST(TriedFixes, ForOneProblemOrForNone) {
  const std::vector<Attempt> attempts = {Attempt{"sig", {}, "Turn A off", 0, "failed"},
                                         Attempt{std::nullopt, {}, std::nullopt, 0, std::nullopt},
                                         Attempt{"other", {}, "B", 0, "helped"}, Attempt{"sig", {}, "C", 0, "pending"}};
  // Attempts still pending are listed too. Passing no problem selects the attempts that have none,
  // not all attempts.
  EXPECT_EQ(dori_doctor::history::tried_fixes(attempts, std::string("sig")),
            (std::vector<Json>{"Turn A off (failed)", "C (pending)"}));
  EXPECT_EQ(dori_doctor::history::tried_fixes(attempts, std::nullopt), (std::vector<Json>{"null (null)"}));
}

class HistoryNotesTest : public DoctorTest {};

TEST_F(HistoryNotesTest, PlayedAnywayKeepsOnlyCrashIds) {
  // Issue::make without a severity makes a crash, so both "a" issues are kept, duplicates
  // included, while the tip and the problem are dropped.
  dori_doctor::history::note_played_anyway(
      context, profile,
      {Issue::make("a", "A", "", {}), Issue::make("tip", "T", "", {}, Severity::Tip), Issue::make("a", "A", "", {}),
       Issue::make("p", "P", "", {}, Severity::Problem)});
  EXPECT_EQ(dori_doctor::history::load(context, *profile.id).played_anyway, (std::vector<std::string>{"a", "a"}));
  // Each call replaces the stored list: one without crashes empties it instead of leaving the
  // earlier ids.
  dori_doctor::history::note_played_anyway(context, profile, {Issue::make("p", "P", "", {}, Severity::Problem)});
  EXPECT_TRUE(dori_doctor::history::load(context, *profile.id).played_anyway.empty());
}

TEST_F(HistoryNotesTest, ReportSummary) {
  Json stored = {{"attempts", Json::array()}, {"lastLearned", {{"diff", Json::array()}}}};
  // With the one added after the loop there are 26 attempts. The summary keeps the last 20, so it
  // starts at the seventh, "Fix 7".
  for (int i = 1; i <= 25; ++i)
    stored["attempts"].push_back({{"problem", "issue:" + std::to_string(i)}, {"label", "Fix " + std::to_string(i)}, {"outcome", "helped"}});
  stored["attempts"].push_back({{"outcome", nullptr}});
  write("doctor.json", stored.dump());
  dori_doctor::diagnosis::Diagnosis diagnosis;
  diagnosis.issues = {Issue::make("a", "Broken A", "", {}), Issue::make("t", "A tip", "", {}, Severity::Tip)};
  const Json summary = dori_doctor::history::report_section(context, profile, diagnosis);
  // A diagnosis without a signature still gives the key, with null. With no diagnosis at all, as
  // for `plain` below, both signature and found are left out.
  EXPECT_EQ(summary["signature"], nullptr);
  EXPECT_EQ(summary["found"], Json::array({"CRASH: Broken A", "TIP: A tip"}));
  ASSERT_EQ(summary["attempts"].size(), 20u);
  EXPECT_EQ(summary["attempts"][0], "Fix 7 -> helped (issue:7)");
  EXPECT_EQ(summary["attempts"][19], "null -> null (null)");
  EXPECT_EQ(summary["learned"], (Json{{"diff", Json::array()}}));
  const Json plain = dori_doctor::history::report_section(context, profile, std::nullopt);
  EXPECT_FALSE(plain.contains("signature") || plain.contains("found"));
  std::vector<std::string> keys;
  // The order of the keys is part of the format. It is not alphabetical, so this holds only while
  // Json keeps insertion order.
  for (auto it = summary.begin(); it != summary.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"signature", "found", "attempts", "learned"}));
}

}  // namespace
