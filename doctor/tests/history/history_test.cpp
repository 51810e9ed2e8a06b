/*
 * Tests how a profile's history is loaded from doctor.json, changed and saved back. Loading is
 * lenient about missing members but gives the empty history when a value has the wrong kind.
 * Saving cleans the record, escapes the text and must neither follow links nor write into files
 * placed in its way. Changes go through update, which loads, applies a callback and saves, and
 * several tests check it against a held file or a second thread. The last tests cover settling
 * attempts and the JSON text form.
 */
#include "dori/doctor/history/history.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "doctor_fixture.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/doctor/json.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"

namespace {

using doctor_test::DoctorTest;
using doctor_test::Json;
using dori_doctor::history::Attempt;
using dori_doctor::history::Data;
using dori_doctor::history::load;

class HistoryTest : public DoctorTest {
 protected:
  // Writes raw text, so a test can store JSON that a save would not produce.
  void store(const std::string& text) { write("doctor.json", text); }
  Data read() { return load(context, *profile.id); }
  // Takes the record by non-const reference because saving also cleans the caller's copy: old
  // attempts are cut and null members leave last_learned.
  void save(Data& data) { dori_doctor::history::save(context, *profile.id, data); }
  std::string stored() const { return dori::testsupport::read_file(profile_dir() / "doctor.json"); }
};

TEST_F(HistoryTest, MissingOrEmptyIsTheEmptyHistory) {
  auto d = read();
  EXPECT_TRUE(d.attempts.empty());
  EXPECT_FALSE(d.last_good || d.last_failure || d.last_learned);
  store("{}");
  d = read();
  EXPECT_TRUE(d.played_anyway.empty() && d.false_alarms.empty());
}

TEST_F(HistoryTest, FullRecord) {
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
  // The list has four entries; the null one is skipped.
  ASSERT_EQ(d.attempts.size(), 3u);
  EXPECT_EQ(d.attempts[0].fix_key, "option:a=b");
  EXPECT_EQ(d.attempts[0].label, "Give it <8 GB>");
  EXPECT_EQ(d.attempts[0].at, 1700000000000);
  EXPECT_EQ(d.attempts[0].outcome, "failed");
  EXPECT_EQ(d.attempts[1].outcome, "pending");  // a missing outcome
  EXPECT_FALSE(d.attempts[1].fix_key.has_value());
  EXPECT_FALSE(d.attempts[2].outcome.has_value());  // an explicit null
  ASSERT_TRUE(d.last_good);
  // Mod objects are kept as plain JSON, so members the history does not know, like "x", survive
  // loading.
  EXPECT_EQ(d.last_good->mods.at(0), Json::parse(R"({"file": "a.jar", "x": [1, 2.5]})"));
  EXPECT_EQ(d.last_good->ram_max_mb, 4096);
  ASSERT_TRUE(d.last_failure && d.last_failure->before);
  EXPECT_EQ(d.last_failure->signature, "exit:1");
  EXPECT_TRUE(d.last_failure->reported);
  EXPECT_EQ(d.last_failure->before->at, 0);
  // Loading keeps the null signature; it is saving that drops null members.
  EXPECT_EQ(*d.last_learned, Json::parse(R"({"signature": null, "diff": []})"));
  EXPECT_EQ(d.played_anyway, (std::vector<std::string>{"broken:a.jar"}));
  // Repeated false alarms are merged, in order of first appearance.
  EXPECT_EQ(d.false_alarms, (std::vector<std::string>{"x", "y"}));
}

TEST_F(HistoryTest, WrongKindsMakeTheWholeFileUnreadable) {
  // The two large numbers are one above the 32-bit and 64-bit signed maximum, so they must be
  // refused and not wrapped. \xFF is not valid UTF-8. A null time is refused, although a null
  // outcome is accepted.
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
    // A readable history is stored and read first. This shows that the empty result below comes
    // from the bad text, and that nothing of the earlier content lingers.
    store(std::string(R"({"falseAlarms": ["kept?"]})"));
    ASSERT_EQ(read().false_alarms.size(), 1u);
    store(text);
    const auto d = read();
    EXPECT_TRUE(d.false_alarms.empty() && d.attempts.empty() && !d.last_good && !d.last_failure) << text;
  }
}

TEST_F(HistoryTest, ProfileWithoutIdUsesNull) {
  // Written by its full path, because the fixture's helper writes into the profile's own folder
  // and this one is named "null".
  dori::testsupport::write_file(env.data_dir / "instances" / "null" / "doctor.json", R"({"falseAlarms": ["n"]})");
  EXPECT_EQ(load(context, "null").false_alarms, (std::vector<std::string>{"n"}));
  EXPECT_TRUE(load(context, "../null").false_alarms.empty());
}

TEST_F(HistoryTest, TheEmptyHistoryIsSavedWithItsThreeLists) {
  Data empty;
  save(empty);
  // The three lists are written even when empty, while the absent last records are left out. The
  // text ends without a line break.
  EXPECT_EQ(stored(), "{\n  \"attempts\": [],\n  \"playedAnyway\": [],\n  \"falseAlarms\": []\n}");
}

TEST_F(HistoryTest, SavedHistoryReadsBackInItsFileForm) {
  Data d;
  d.attempts.push_back(Attempt{"issue:x", "option:a=b", "Tom & Jerry's <fix>", 5, "helped"});
  // An attempt with nothing but a time. Its missing outcome is not written, so it comes back as
  // "pending" and not as absent.
  d.attempts.push_back(Attempt{std::nullopt, std::nullopt, std::nullopt, -3, std::nullopt});
  d.last_good = dori_doctor::history::Snapshot{9, "0123456789abcdef", {Json{{"file", "a.jar"}, {"x", 2.5}}}, "opengl", 4096};
  d.last_failure = dori_doctor::history::Failure{"exit:1", "boom", dori_doctor::history::Snapshot{}, "log\ttab", false};
  // Null stands both as a list entry and as an object member here, since a save treats the two
  // differently.
  d.last_learned = Json::parse(R"({"signature": null, "diff": [null, {"a": null}], "keep": {"b": null, "c": 1}})");
  d.played_anyway = {"p", "p"};
  d.false_alarms = {"y", "x"};
  save(d);
  const std::string text = stored();
  // In a raw literal the backslash is part of the text searched for: the file must hold the
  // escaped form of "=", and likewise of &, ' and the angle brackets.
  EXPECT_NE(text.find(R"("fixKey": "option:a\u003db")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("label": "Tom \u0026 Jerry\u0027s \u003cfix\u003e")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("excerpt": "log\ttab")"), std::string::npos) << text;
  // Absent members are left out; only the null list entry of lastLearned stays.
  EXPECT_EQ(text.find("null"), text.rfind("null")) << text;
  // Null members leave lastLearned at every depth, in the caller's record too.
  EXPECT_EQ(*d.last_learned, Json::parse(R"({"diff": [null, {}], "keep": {"c": 1}})"));
  const Data back = read();
  ASSERT_EQ(back.attempts.size(), 2u);
  EXPECT_EQ(back.attempts[0].fix_key, "option:a=b");
  EXPECT_EQ(back.attempts[0].label, "Tom & Jerry's <fix>");
  EXPECT_EQ(back.attempts[1].outcome, "pending");  // saved without outcome
  EXPECT_EQ(back.attempts[1].at, -3);
  EXPECT_EQ(back.last_good->mods, d.last_good->mods);
  EXPECT_EQ(back.last_good->ram_max_mb, 4096);
  EXPECT_EQ(back.last_failure->signature, "exit:1");
  EXPECT_EQ(back.last_failure->before->at, 0);
  // Equal because the save already cleaned d.last_learned. Compared with the value set above, this
  // would fail.
  EXPECT_EQ(back.last_learned, d.last_learned);
  EXPECT_EQ(back.played_anyway, d.played_anyway);
  EXPECT_EQ(back.false_alarms, d.false_alarms);
  // Nothing but the file is left in the profile folder.
  std::size_t entries = 0;
  // A temporary file left behind by the save would be counted here.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(profile_dir())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(HistoryTest, OnlyTheNewest200AttemptsAreKept) {
  Data d;
  // Times run from 0 to 249 in list order. Dropping the first 50 leaves 50 to 249.
  for (int i = 0; i < 250; ++i) d.attempts.push_back(Attempt{"issue:" + std::to_string(i), {}, {}, i, "failed"});
  save(d);
  // The caller's record is cut as well, not just the file.
  ASSERT_EQ(d.attempts.size(), 200u);
  EXPECT_EQ(d.attempts.front().at, 50);
  const Data back = read();
  ASSERT_EQ(back.attempts.size(), 200u);
  EXPECT_EQ(back.attempts.front().problem, "issue:50");
  EXPECT_EQ(back.attempts.back().problem, "issue:249");
}

TEST_F(HistoryTest, SaveNeverWritesThroughALinkOrOutsideTheProfile) {
  const auto outside = dir / "outside.json";
  dori::testsupport::write_file(outside, "keep");
  std::filesystem::create_directories(profile_dir());
  // The profile folder has to exist before the link can be made in it.
  std::filesystem::create_symlink(outside, profile_dir() / "doctor.json");
  EXPECT_TRUE(read().attempts.empty());  // a link is not read
  Data d;
  d.false_alarms = {"x"};
  save(d);
  EXPECT_EQ(dori::testsupport::read_file(outside), "keep");
  // The link was not read before, so reading the new value shows that the save put a regular file
  // in its place.
  EXPECT_EQ(read().false_alarms, std::vector<std::string>{"x"});
  dori_doctor::history::save(context, "../escape", d);
  EXPECT_FALSE(std::filesystem::exists(env.data_dir / "instances" / "escape"));
}

// A sandboxed game of the profile holds doctor.json read-only: the save
// goes into that very file, so the hold stays.
// A history no load could read is kept aside before a change replaces it,
// also when a sandbox holds the file and it is written in place.
TEST_F(HistoryTest, AnUnreadableHistoryIsKeptAsideBeforeASave) {
  // `held` tells whether a hold is in force during the update, `kept` whether the old text is
  // expected in a copy. The last text can be read, so it leaves no copy even though it is held.
  const struct {
    const char* text;
    bool held;
    bool kept;
  } cases[] = {
      {R"({"attempts": [{"at": 1.5}], "falseAlarms": ["mine"]})", false, true},
      {R"({"falseAlarms": ["mine"]} trailing)", true, true},
      {R"({"falseAlarms": ["mine"]})", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    store(c.text);
    // Copies from the previous case would otherwise be counted in this one.
    dori::testsupport::remove_kept_aside(profile_dir() / "doctor.json");
    dori::UniqueFd folder(::open(profile_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Declared outside the if so that the hold lasts through the update. It comes after `folder`,
    // so it ends before the descriptor is closed.
    std::optional<dori::Result<dori_core::trusted_files::Held>> held;
    if (c.held) {
      held.emplace(dori_core::trusted_files::hold(folder.get(), "doctor.json"));
      ASSERT_TRUE(*held);
    }
    // For an unreadable text the callback gets an empty record and "x" ends up alone; for the
    // readable one it follows "mine". Checking the last entry fits both.
    dori_doctor::history::update(context, *profile.id, [](Data& d) { d.false_alarms.push_back("x"); });
    EXPECT_EQ(dori::testsupport::kept_aside(profile_dir() / "doctor.json"),
              c.kept ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    EXPECT_EQ(read().false_alarms.back(), "x");
  }
}

TEST_F(HistoryTest, ASaveWhileASandboxHoldsTheFileWritesItInPlace) {
  // The file is stored first, so there is something to hold.
  store("{}");
  dori::UniqueFd folder(::open(profile_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto held = dori_core::trusted_files::hold(folder.get(), "doctor.json");
  ASSERT_TRUE(held);
  dori_doctor::history::update(context, *profile.id, [](Data& d) { d.false_alarms = {"x"}; });
  struct stat named{};
  struct stat kept{};
  ASSERT_EQ(::stat((profile_dir() / "doctor.json").c_str(), &named), 0);
  ASSERT_EQ(::fstat(held->file.get(), &kept), 0);
  // The same inode under the name and behind the held descriptor means the file was written in
  // place. Renaming a new file over it would give the name another inode and leave the hold on the
  // old one.
  EXPECT_EQ(named.st_ino, kept.st_ino);
  EXPECT_EQ(read().false_alarms, std::vector<std::string>{"x"});
}

TEST_F(HistoryTest, SaveNeverWritesThroughAFileWaitingAtATemporaryName) {
  // The game knows the process id and can read the clock: a file standing
  // where a save's temporary file would go is never opened.
  dori::testsupport::FakeClock clock;
  const auto at = std::chrono::system_clock::now() + std::chrono::hours(24 * 365 * 40);
  clock.set_wall(at);
  // The names below contain the wall time in nanoseconds, so the clock is set to a known time from
  // which the test can work them out.
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  const auto outside = dir / "outside.txt";
  dori::testsupport::write_file(outside, "keep");
  std::filesystem::create_directories(profile_dir());
  // Four consecutive numbers are taken, so a save that moves on by one to three still meets an
  // existing file.
  for (std::int64_t n = nanos; n < nanos + 4; ++n) {
    const std::string name = ".doctor.json." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
    // A hard link is an ordinary file sharing its data with outside.txt. A check for symbolic
    // links would not notice it, and a write through it would change "keep".
    std::filesystem::create_hard_link(outside, profile_dir() / name);
  }
  Data d;
  d.false_alarms = {"x"};
  save(d);
  EXPECT_EQ(dori::testsupport::read_file(outside), "keep");
  EXPECT_EQ(read().false_alarms, std::vector<std::string>{"x"});
}

TEST_F(HistoryTest, ConcurrentChangesOfOneProfileAreAllKept) {
  const auto add = [&](const std::string& who) {
    for (int i = 0; i < 25; ++i) {
      // The load, the change and the save must be one step per profile. With a separate load and
      // save, one thread could write back a list that lacks the other's newest attempt.
      dori_doctor::history::update(context, *profile.id, [&](Data& d) {
        d.attempts.push_back(Attempt{who, {}, {}, i, "pending"});
      });
    }
  };
  std::thread a(add, "a");
  std::thread b(add, "b");
  a.join();
  b.join();
  // Two threads with 25 attempts each, well below the limit of 200, so a lower count means a lost
  // change.
  EXPECT_EQ(read().attempts.size(), 50u);
}

TEST_F(HistoryTest, RecordedAttemptsAndSettling) {
  dori::testsupport::FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1234)));
  Data d;
  d.record_attempt("sig", dori_doctor::diagnosis::Fix::make(
                              "Both", std::nullopt,
                              {dori_doctor::action::UseG1{}, dori_doctor::action::ClearCds{}}));
  ASSERT_EQ(d.attempts.size(), 1u);
  EXPECT_EQ(d.attempts[0].problem, "sig");
  // The keys of the actions are sorted before they are joined with "+": UseG1 is given first, yet
  // "cds:clear" leads. The same set of actions therefore has one key in either order.
  EXPECT_EQ(d.attempts[0].fix_key, "cds:clear+gc:g1");
  EXPECT_EQ(d.attempts[0].label, "Both");
  EXPECT_EQ(d.attempts[0].at, 1234);
  EXPECT_EQ(d.attempts[0].outcome, "pending");

  d.attempts = {Attempt{"sig", {}, {}, 0, "pending"}, Attempt{std::nullopt, {}, {}, 0, "pending"},
                Attempt{"sig", {}, {}, 0, "Pending"}, Attempt{"other", {}, {}, 0, "pending"},
                Attempt{"sig", {}, {}, 0, std::nullopt}};
  // Settles attempts whose problem matches and whose outcome is exactly "pending". "Pending" and
  // an absent outcome stay as they are.
  d.set_pending(std::string("sig"), "failed");
  const auto outcomes = [&] {
    std::vector<std::optional<std::string>> out;
    for (const Attempt& a : d.attempts) out.push_back(a.outcome);
    return out;
  };
  using O = std::vector<std::optional<std::string>>;
  EXPECT_EQ(outcomes(), (O{"failed", "pending", "Pending", "pending", std::nullopt}));
  // Without a problem, every attempt still pending is settled, whatever its problem, so "other"
  // changes too. tried_fixes differs: there, no problem selects just the attempts without one.
  d.set_pending(std::nullopt, "helped");
  EXPECT_EQ(outcomes(), (O{"failed", "helped", "Pending", "helped", std::nullopt}));
}

TEST(DoctorJson, TextFormEscapes) {
  const Json value = {{"t", std::string("q\"\\\b\f\n\r\t\x01 \xE2\x80\xA8 a=b")}, {"n", 1.5}, {"i", -7}, {"e", Json::array()}};
  EXPECT_EQ(dori_doctor::json::to_text(value),
            "{\n  \"t\": \"q\\\"\\\\\\b\\f\\n\\r\\t\\u0001 \\u2028 a\\u003db\",\n  \"n\": 1.5,\n  \"i\": -7,\n  \"e\": []\n}");
}

}  // namespace
