/*
 * Plants raw JSON in a temporary data folder, calls PlayTime on it, and compares the loaded record
 * or the exact bytes left on disk. Loading is all-or-nothing, so one bad value empties the whole
 * record. Recording a session reads the file, adds to it and writes it back, which has to hold
 * when several threads do it at once. Where a timestamp or a set-aside name is checked, a fake
 * wall clock is set before recording, because both are derived from it.
 */
#include "dori/core/settings/playtime.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "dori/core/log_file.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori_core::settings::PlayTime;
using dori::testsupport::FakeClock;
using dori::testsupport::TempDir;
using dori::testsupport::read_file;
using dori::testsupport::write_file;

constexpr std::int64_t kNowMs = 1772373909000;

fs::path playtime_file(const TempDir& data) { return data / "config/playtime.json"; }

// Looks at every part of the record, so a load that kept the good half of a bad file fails here
// too.
bool is_empty_record(const PlayTime& p) {
  return p.millis_by_profile.empty() && p.sessions_by_profile.empty() && p.longest_session_millis == 0 &&
         p.first_recorded_epoch_millis == 0 && p.extra.empty();
}

TEST(PlayTime, MissingOrUnusableFileReadsAsEmpty) {
  TempDir data;
  EXPECT_TRUE(is_empty_record(PlayTime::load(data.path())));
  // Integers must be written as plain integers: 1e3 is refused although it is whole. 2147483648 is
  // one past the 32-bit range of a session count and 9223372036854775808 one past 64 bits. The
  // last two texts lack a closing brace and hold a byte that is not UTF-8, which counts even under
  // an unknown key.
  for (const char* text : {
           R"({"millisByProfile": {"a": 5, "b": 1.5}})",
           R"({"millisByProfile": {"a": 1e3}})",
           R"({"sessionsByProfile": {"a": 2147483648}})",
           R"({"millisByProfile": {"a": 9223372036854775808}})",
           R"({"longestSessionMillis": null, "millisByProfile": {"a": 5}})",
           R"({"firstRecordedEpochMillis": "1"})",
           R"({"millisByProfile": []})",
           R"([])",
           R"({"millisByProfile": {"a": 5})",
           "{\"extra\": \"\xff\"}",
       }) {
    write_file(playtime_file(data), text);
    EXPECT_TRUE(is_empty_record(PlayTime::load(data.path()))) << text;
  }
}

TEST(PlayTime, RoundTripKeepsOrderAndUnknownKeys) {
  TempDir data;
  // Known and unknown keys are mixed out of order, the longest session is left out, and 9000000000
  // does not fit in 32 bits.
  write_file(playtime_file(data),
             R"({"zz": [1], "sessionsByProfile": {"b": 2, "a": -1}, "millisByProfile": {"b": 9000000000, "a": 0},
                 "firstRecordedEpochMillis": 7, "aa": {"x": "<&>"}})");
  PlayTime p = PlayTime::load(data.path());
  EXPECT_EQ(p.millis_by_profile.at("b"), 9000000000);
  EXPECT_EQ(p.sessions_by_profile.at("a"), -1);
  EXPECT_EQ(p.longest_session_millis, 0);
  EXPECT_EQ(p.first_recorded_epoch_millis, 7);
  ASSERT_TRUE(PlayTime::save(data.path(), p));
  // Known keys come out in a fixed order with the absent one written as 0, then the unknown keys
  // in their file order. Profile ids also keep file order, b before a.
  EXPECT_EQ(read_file(playtime_file(data)),
            "{\n"
            "  \"millisByProfile\": {\n"
            "    \"b\": 9000000000,\n"
            "    \"a\": 0\n"
            "  },\n"
            "  \"sessionsByProfile\": {\n"
            "    \"b\": 2,\n"
            "    \"a\": -1\n"
            "  },\n"
            "  \"longestSessionMillis\": 0,\n"
            "  \"firstRecordedEpochMillis\": 7,\n"
            "  \"zz\": [\n"
            "    1\n"
            "  ],\n"
            "  \"aa\": {\n"
            "    \"x\": \"\\u003c\\u0026\\u003e\"\n"
            "  }\n"
            "}");
}

TEST(PlayTime, RecordSessionAddsToTotals) {
  TempDir data;
  FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNowMs)));
  // There is no first-recorded time here, so the first session below has to set it.
  write_file(playtime_file(data), R"({"millisByProfile": {"old": 10}, "sessionsByProfile": {"old": 1},
                                      "longestSessionMillis": 10, "future": true})");

  ASSERT_TRUE(PlayTime::record_session(data.path(), "p1", 60'000));
  ASSERT_TRUE(PlayTime::record_session(data.path(), "old", 5'000));
  PlayTime p = PlayTime::load(data.path());
  EXPECT_EQ(p.millis_by_profile.at("p1"), 60'000);
  // 10 from the file plus 5000 from the session.
  EXPECT_EQ(p.millis_by_profile.at("old"), 5'010);
  EXPECT_EQ(p.sessions_by_profile.at("old"), 2);
  EXPECT_EQ(p.millis_by_profile.begin()->first, "old");  // a new id goes to the end
  EXPECT_EQ(p.longest_session_millis, 60'000);
  // The first session sets this to its own start, 1772373909000 - 60000 = 1772373849000. The
  // second session started later and must not move it.
  EXPECT_EQ(p.first_recorded_epoch_millis, kNowMs - 60'000);
  EXPECT_EQ(p.extra.dump(), R"({"future":true})");
  std::string text = read_file(playtime_file(data));
  EXPECT_LT(text.find("firstRecordedEpochMillis"), text.find("future"));
}

TEST(PlayTime, UnusableFileIsSetAsideBeforeItIsReplaced) {
  TempDir data;
  FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNowMs)));
  const std::string damaged = R"({"millisByProfile": {"a": 1.5}})";
  write_file(playtime_file(data), damaged);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PlayTime::record_session(data.path(), "p1", 1'000));
  dori_core::flush_log();  // the console copies are written
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[WARN]"), std::string::npos) << err;

  // The name ends in the fake clock's milliseconds, which is why the test can give the exact path.
  fs::path aside = data / ("config/playtime.json.broken-" + std::to_string(kNowMs));
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(read_file(aside), damaged);
  PlayTime p = PlayTime::load(data.path());
  // Nothing is carried over from the damaged text, so profile a is absent.
  EXPECT_EQ(p.millis_by_profile.size(), 1u);
  EXPECT_EQ(p.millis_by_profile.at("p1"), 1'000);
}

TEST(PlayTime, ConcurrentSessionsAreAllKept) {
  TempDir data;
  constexpr int kSessions = 40;
  // A failed ASSERT inside a lambda leaves only the lambda. That thread stops early and the totals
  // below then come up short.
  auto record = [&](const std::string& id) {
    for (int i = 0; i < kSessions; ++i) ASSERT_TRUE(PlayTime::record_session(data.path(), id, 100));
  };
  std::thread a(record, "a");
  std::thread b(record, "b");
  // Two threads add to the same id, so an overwritten counter shows, while a and b show whether a
  // whole entry gets lost.
  std::thread shared_1(record, "shared");
  std::thread shared_2(record, "shared");
  a.join();
  b.join();
  shared_1.join();
  shared_2.join();

  PlayTime p = PlayTime::load(data.path());
  EXPECT_EQ(p.millis_by_profile.at("a"), kSessions * 100);
  EXPECT_EQ(p.millis_by_profile.at("b"), kSessions * 100);
  // 2 * 40 * 100 = 8000; a read-add-write that overlapped another would give less.
  EXPECT_EQ(p.millis_by_profile.at("shared"), 2 * kSessions * 100);
  EXPECT_EQ(p.sessions_by_profile.at("shared"), 2 * kSessions);
}

}  // namespace
