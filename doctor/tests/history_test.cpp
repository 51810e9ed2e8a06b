/*
 * Tests loading a profile's history from doctor.json, without saving. Each test writes raw JSON
 * text and checks the record that load returns. Missing members fall back to defaults, whereas a
 * value of the wrong kind anywhere gives the empty history.
 */
#include "dori/doctor/history.hpp"

#include <gtest/gtest.h>

#include "doctor_fixture.hpp"

namespace {

using doctor_test::DoctorTest;
using doctor_test::Json;
using dori_doctor::history::load;

class HistoryTest : public DoctorTest {
 protected:
  // Takes text instead of a Json value, so that broken JSON can be stored as well.
  void store(const std::string& text) { write("doctor.json", text); }
  dori_doctor::history::Data read() { return load(context, *profile.id); }
};

TEST_F(HistoryTest, MissingOrEmptyIsTheEmptyHistory) {
  // Nothing has been stored yet, so this reads a profile without the file.
  auto d = read();
  EXPECT_TRUE(d.attempts.empty());
  EXPECT_FALSE(d.last_good || d.last_failure || d.last_learned);
  store("{}");
  d = read();
  EXPECT_TRUE(d.played_anyway.empty() && d.false_alarms.empty());
}

TEST_F(HistoryTest, FullRecord) {
  // Covers each top-level member at once, with unknown ones mixed in that must not disturb the
  // rest.
  store(R"({
    "attempts": [
      {"problem": "issue:oom", "fixKey": "option:a\u003db", "label": "Give it <8 GB>", "at": 1700000000000,
       "outcome": "failed", "unknown": 1},
      {"problem": "abc", "at": 5},
      {"outcome": null},
      null
    ],
    "lastGood": {"at": 9, "fingerprint": "0123456789abcdef", "mods": [{"file": "a.jar", "x": [1, 2.5]}],
                 "graphics": "opengl", "ramMaxMb": 4096},
    "lastFailure": {"signature": "exit:1", "summary": "boom", "excerpt": "log",
                    "before": {"mods": []}, "reported": true},
    "lastLearned": {"signature": null, "diff": []},
    "playedAnyway": ["broken:a.jar"],
    "falseAlarms": ["x", "y", "x"],
    "extra": "ignored"
  })");
  const auto d = read();
  // Four entries are stored, and the null one does not become an attempt. The check has to stop
  // the test, since the entries are indexed next.
  ASSERT_EQ(d.attempts.size(), 3u);
  EXPECT_EQ(d.attempts[0].fix_key, "option:a=b");
  EXPECT_EQ(d.attempts[0].label, "Give it <8 GB>");
  // This time does not fit in 32 bits.
  EXPECT_EQ(d.attempts[0].at, 1700000000000);
  EXPECT_EQ(d.attempts[0].outcome, "failed");
  EXPECT_EQ(d.attempts[1].outcome, "pending");  // a missing outcome
  EXPECT_FALSE(d.attempts[1].fix_key.has_value());
  EXPECT_FALSE(d.attempts[2].outcome.has_value());  // an explicit null
  ASSERT_TRUE(d.last_good);
  EXPECT_EQ(d.last_good->mods.at(0), Json::parse(R"({"file": "a.jar", "x": [1, 2.5]})"));
  EXPECT_EQ(d.last_good->ram_max_mb, 4096);
  ASSERT_TRUE(d.last_failure && d.last_failure->before);
  EXPECT_EQ(d.last_failure->signature, "exit:1");
  EXPECT_TRUE(d.last_failure->reported);
  // The nested snapshot gives no time, so it gets 0.
  EXPECT_EQ(d.last_failure->before->at, 0);
  EXPECT_EQ(*d.last_learned, Json::parse(R"({"signature": null, "diff": []})"));
  EXPECT_EQ(d.played_anyway, (std::vector<std::string>{"broken:a.jar"}));
  // The second "x" is dropped and the order of first appearance stays.
  EXPECT_EQ(d.false_alarms, (std::vector<std::string>{"x", "y"}));
}

TEST_F(HistoryTest, WrongKindsMakeTheWholeFileUnreadable) {
  // Each text has one flaw: a wrong type, a null where a list, number or flag belongs, a number
  // just past its integer range, a root that is not an object, text after the end, or invalid
  // UTF-8.
  const char* bad[] = {
      R"({"attempts": null})",
      R"({"attempts": [{"at": 1.5}]})",
      R"({"attempts": ["text"]})",
      R"({"attempts": [{"problem": 7}]})",
      R"({"attempts": [{"at": null}]})",
      R"({"playedAnyway": [1]})",
      R"({"falseAlarms": null})",
      R"({"lastGood": "text"})",
      R"({"lastGood": {"mods": [1]}})",
      R"({"lastGood": {"ramMaxMb": 2147483648}})",
      R"({"lastFailure": {"reported": null}})",
      R"({"lastFailure": {"before": true}})",
      R"({"attempts": [{"at": 9223372036854775808}]})",
      R"([])",
      R"({"attempts": []} trailing)",
      "{\"playedAnyway\": [\"\xFF\"]}",
  };
  for (const char* text : bad) {
    // Storing a good history first makes sure the file is really being read, so the empty record
    // below can be put down to the bad text.
    store(std::string(R"({"falseAlarms": ["kept?"]})"));
    ASSERT_EQ(read().false_alarms.size(), 1u);
    store(text);
    const auto d = read();
    // A partly filled record would also fail: one wrong value discards the valid parts too.
    EXPECT_TRUE(d.false_alarms.empty() && d.attempts.empty() && !d.last_good && !d.last_failure) << text;
  }
}

TEST_F(HistoryTest, ProfileWithoutIdUsesNull) {
  dori::testsupport::write_file(env.data_dir / "instances" / "null" / "doctor.json", R"({"falseAlarms": ["n"]})");
  EXPECT_EQ(load(context, "null").false_alarms, (std::vector<std::string>{"n"}));
  // An id containing a path step gives the empty history.
  EXPECT_TRUE(load(context, "../null").false_alarms.empty());
}

}  // namespace
