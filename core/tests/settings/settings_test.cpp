/*
 * Covers a settings record stored as one JSON file per data folder: strict loading, the exact
 * saved text, owner-only permissions, failed saves and changes from several threads. Above the
 * file sit a held copy in memory, which save and modify keep in step, and queued changes, which
 * readers see at once but a writer puts in the file later. Tests keep that writer out with the
 * file's PathLock, wait for it with flush_changes, and then compare the held record with the file.
 * RenameSpy watches or refuses the rename that puts a finished file in place.
 */
#include "dori/core/settings/settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "record_test_support.hpp"

namespace {

using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::settings::GarbageCollector;
using dori_core::settings::MemoryMode;
using dori_core::settings::Settings;
namespace fs = std::filesystem;

// The complete text of a default record, byte for byte. A new key, a changed default or a
// different key order has to be changed here too. Tests also use it to recognise a load that fell
// back to the defaults.
const char* const kDefaultText =
    "{\n"
    "  \"memoryMode\": \"AUTO\",\n"
    "  \"fixedMemoryMb\": 4096,\n"
    "  \"gc\": \"AUTO\",\n"
    "  \"driverShaderCache\": true,\n"
    "  \"memoryGuard\": true,\n"
    "  \"guardAvailableMb\": 220,\n"
    "  \"guardSwapMb\": 160,\n"
    "  \"guardSeconds\": 2.0,\n"
    "  \"newsSeenAt\": 0,\n"
    "  \"handledCrashes\": [],\n"
    "  \"crashTelemetry\": false,\n"
    "  \"performanceMode\": false,\n"
    "  \"autoUpdate\": true,\n"
    "  \"minimizeOnLaunch\": true,\n"
    "  \"instantPlay\": false,\n"
    "  \"aiAccess\": false,\n"
    "  \"processBoost\": true,\n"
    "  \"macPresentBoost\": false,\n"
    "  \"macPresentLog\": false,\n"
    "  \"firstStartedAt\": 0,\n"
    "  \"aiHidden\": false,\n"
    "  \"aiToken\": \"\",\n"
    "  \"partyLaunchTogether\": true,\n"
    "  \"partyFollowLaunches\": true,\n"
    "  \"animateHomeBackground\": true,\n"
    "  \"backdrop\": \"sunset\",\n"
    "  \"backdropPicked\": false,\n"
    "  \"glassDarkness\": 0.45,\n"
    "  \"customBlur\": 0.3,\n"
    "  \"customDim\": 0.35,\n"
    "  \"silencedChecks\": []\n"
    "}";

class SettingsFile : public testing::Test {
 protected:
  fs::path file() const { return dir.path() / "config" / "launcher-settings.json"; }
  void put(const std::string& text) const { write_file(file(), text); }
  // The text a record saves as, to compare whole records.
  static std::string saved_text(const Settings& s) {
    // Saving into a separate folder leaves the tested folder's file, held record and set-aside
    // copies alone.
    TempDir other;
    EXPECT_TRUE(Settings::save(other.path(), s).ok());
    return read_file(other.path() / "config" / "launcher-settings.json");
  }

  // The record a file's text holds.
  static Settings stored_as(const std::string& text) {
    // A new folder has no queued changes. Loading from the tested folder would mix those in and
    // could hide that the file lacks them.
    TempDir other;
    write_file(other / "config" / "launcher-settings.json", text);
    return Settings::load(other.path());
  }

  TempDir dir;
};

TEST_F(SettingsFile, MissingFileLoadsDefaultsAndSaveWritesEveryKeyInOrder) {
  Settings s = Settings::load(dir.path());
  EXPECT_EQ(saved_text(s), kDefaultText);

  ASSERT_TRUE(Settings::save(dir.path(), s).ok());
  EXPECT_EQ(read_file(file()), kDefaultText);
  struct stat st{};
  // The mask removes the file type bits and leaves the permissions; 0600 is read and write for the
  // owner alone.
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the AI token";
}

TEST_F(SettingsFile, TemporaryFileIsOwnerOnlyAndNamedAfterTheProcess) {
  // Must exist before the save, or the rename would go unseen.
  record_test::RenameSpy spy;
  ASSERT_TRUE(Settings::save(dir.path(), Settings{}).ok());
  ASSERT_EQ(spy.sources().size(), 1u);
  std::string name = spy.sources()[0].filename().string();
  // The process id follows tmp directly; anything after it is left open.
  EXPECT_EQ(name.rfind("launcher-settings.tmp" + std::to_string(::getpid()), 0), 0u) << name;
  // A rename replaces its target in one step only within one file system, so the temporary file
  // belongs in the target's own folder.
  EXPECT_EQ(spy.sources()[0].parent_path(), file().parent_path());
  // The temporary file already holds the token, so it needs the narrow mode before it gets its
  // final name.
  EXPECT_EQ(spy.modes()[0] & 0777, 0600u);
}

TEST_F(SettingsFile, FailedSaveLeavesNoCopyOfTheToken) {
  Settings s;
  s.ai_token = "secret-ai-token";
  {
    // The spy refuses the rename, so the save fails after the temporary file was written. The
    // scope ends the refusal before the folder is searched.
    record_test::RenameSpy refuse(true);
    ASSERT_FALSE(Settings::save(dir.path(), s).ok());
    ASSERT_EQ(refuse.sources().size(), 1u);
  }
  // Reads everything left in the folder, so a leftover is found whatever its name.
  for (const auto& e : fs::directory_iterator(file().parent_path()))
    EXPECT_EQ(read_file(e.path()).find("secret-ai-token"), std::string::npos) << e.path();
}

TEST_F(SettingsFile, StrictLoadIsAllOrNothing) {
  // Each bad file also sets crashTelemetry, so a partial load would show.
  struct Case {
    const char* text;
    std::function<void(const Settings&)> check;  // empty: the whole record is the default
  } cases[] = {
      {R"({"autoUpdate": false})",
       [](const Settings& s) {
         EXPECT_FALSE(s.auto_update);
         // Comparing whole records shows that the one key changed and every other key kept its
         // default.
         Settings expected;
         expected.auto_update = false;
         EXPECT_EQ(saved_text(s), saved_text(expected));
       }},
      {R"({"crashTelemetry": true, "autoUpdate": "false"})", nullptr},
      {R"({"crashTelemetry": true, "fixedMemoryMb": 4096.5})", nullptr},
      {R"({"crashTelemetry": true, "fixedMemoryMb": 4096.0})", nullptr},
      {R"({"crashTelemetry": true, "fixedMemoryMb": 4e3})", nullptr},
      {R"({"crashTelemetry": true, "fixedMemoryMb": 3000000000})", nullptr},
      {R"({"crashTelemetry": true, "aiToken": null})", nullptr},
      {R"({"crashTelemetry": true, "memoryMode": 1})", nullptr},
      {R"({"crashTelemetry": true, "newsSeenAt": 1.0})", nullptr},
      {R"({"crashTelemetry": true, "newsSeenAt": 9223372036854775808})", nullptr},
      {R"({"crashTelemetry": true, "handledCrashes": ["a", 1]})", nullptr},
      {R"({"crashTelemetry": true, "guardSeconds": "2"})", nullptr},
      {R"([{"crashTelemetry": true}])", nullptr},
      {R"("crashTelemetry")", nullptr},
      {R"({"crashTelemetry": true} {})", nullptr},
      {"\xEF\xBB\xBF{\"crashTelemetry\": true}", nullptr},
      {"{\"crashTelemetry\": true, \"backdrop\": \"\xff\"}", nullptr},
      {R"({"crashTelemetry": true,)", nullptr},
      {R"({"memoryMode": "fixed", "fixedMemoryMb": 2048})",
       [](const Settings& s) {
         // Enum names are case-sensitive. An unknown name falls back to Auto and the rest of the
         // file still loads, unlike a value of the wrong type, which rejects the whole file.
         EXPECT_EQ(s.memory_mode, MemoryMode::Auto);
         EXPECT_EQ(s.fixed_memory_mb, 2048);
       }},
      {R"({"memoryMode": "FIXED", "gc": "ZGC"})",
       [](const Settings& s) {
         EXPECT_EQ(s.memory_mode, MemoryMode::Fixed);
         EXPECT_EQ(s.gc, GarbageCollector::Zgc);
       }},
      {R"({"gc": "g1"})", [](const Settings& s) { EXPECT_EQ(s.gc, GarbageCollector::Auto); }},
      {R"({"gc": "G1"})", [](const Settings& s) { EXPECT_EQ(s.gc, GarbageCollector::G1); }},
      {R"({"guardSeconds": 3, "glassDarkness": 1e-1})",
       [](const Settings& s) {
         // Floating-point fields accept both 3 and 1e-1, while integer fields refuse 4096.0 and
         // 4e3 even though those values are whole.
         EXPECT_EQ(s.guard_seconds, 3.0);
         EXPECT_EQ(s.glass_darkness, 0.1);
       }},
      {R"({"autoUpdate": true, "autoUpdate": false})", [](const Settings& s) { EXPECT_FALSE(s.auto_update); }},
      {R"({"newsSeenAt": 9223372036854775807, "firstStartedAt": -5, "fixedMemoryMb": -2147483648})",
       [](const Settings& s) {
         // The limits of both integer widths and negative numbers are taken as they are, with no
         // clamping.
         EXPECT_EQ(s.news_seen_at, INT64_MAX);
         EXPECT_EQ(s.first_started_at, -5);
         EXPECT_EQ(s.fixed_memory_mb, INT32_MIN);
       }},
  };
  // Among the rejected texts, 3000000000 is above the 32-bit maximum of 2147483647 and
  // 9223372036854775808 is one past 64 bits. A byte order mark, a second value after the first and
  // a byte that is not UTF-8 are refused as well. A key given twice is accepted, and its last
  // value counts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    put(c.text);
    Settings s = Settings::load(dir.path());
    // A case given nullptr has an empty function, which tests false. The default text has
    // crashTelemetry off, so a file read halfway would differ from it.
    if (c.check) c.check(s);
    else EXPECT_EQ(saved_text(s), kDefaultText);
  }
}

TEST_F(SettingsFile, UnreadableFileLoadsDefaults) {
  // A folder cannot be read as a file by any user, so this also works when the tests run as root,
  // where removing permissions would not.
  fs::create_directories(file());  // a folder where the file should be
  EXPECT_EQ(saved_text(Settings::load(dir.path())), kDefaultText);
}

TEST_F(SettingsFile, UnknownKeysAndValueFormsSurviveASave) {
  // Unknown keys stand before, between and after the known ones, and SHENANDOAH is a collector
  // name the record does not know.
  put(R"({"future": {"list": [1, 2.5, {}]}, "guardSeconds": 3, "gc": "SHENANDOAH",
          "backdrop": "a<b&c", "later": 1e2})");
  Settings s = Settings::load(dir.path());
  ASSERT_TRUE(Settings::save(dir.path(), s).ok());
  std::string text = read_file(file());
  EXPECT_NE(text.find("  \"guardSeconds\": 3.0,\n"), std::string::npos);
  // Only unknown keys survive a save. An unknown value under a known key was already replaced on
  // load, so AUTO is written over it.
  EXPECT_NE(text.find("  \"gc\": \"AUTO\",\n"), std::string::npos);
  EXPECT_NE(text.find("  \"backdrop\": \"a\\u003cb\\u0026c\",\n"), std::string::npos);
  // Unknown keys follow the last known key in their old order. Their values are kept but not their
  // spelling: 1e2 comes back as 100.0.
  std::string tail =
      "  \"silencedChecks\": [],\n"
      "  \"future\": {\n"
      "    \"list\": [\n"
      "      1,\n"
      "      2.5,\n"
      "      {}\n"
      "    ]\n"
      "  },\n"
      "  \"later\": 100.0\n"
      "}";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(saved_text(Settings::load(dir.path())), text) << "a second round trip changes nothing";
}

TEST_F(SettingsFile, NonFiniteNumbersAreWrittenAsNull) {
  Settings s;
  // JSON has no way to write infinity, and writing it as a bare word would make the whole file
  // unreadable.
  s.custom_blur = std::numeric_limits<double>::infinity();
  EXPECT_NE(saved_text(s).find("  \"customBlur\": null,\n"), std::string::npos);
}

TEST_F(SettingsFile, FailedSaveReturnsTheErrorAndKeepsTheOldFile) {
  put(R"({"autoUpdate": false})");
  {
    record_test::RenameSpy failing(true);
    auto st = Settings::save(dir.path(), Settings{});
    ASSERT_FALSE(st.ok());
    // The error code of the refused rename reaches the caller unchanged.
    EXPECT_EQ(st.error().code, std::error_code(EIO, std::generic_category()));
  }
  // The new text only ever went to the temporary file, so a refused rename cannot harm the old
  // one.
  EXPECT_EQ(read_file(file()), R"({"autoUpdate": false})");

  TempDir other;
  // A second way to fail, earlier on: the config folder cannot be created because a plain file has
  // its name.
  write_file(other / "config", "a file where the folder belongs");
  EXPECT_FALSE(Settings::save(other.path(), Settings{}).ok());
}

TEST_F(SettingsFile, UnusableFileIsSetAsideBeforeASaveReplacesIt) {
  // The first is not JSON at all, the second is valid JSON with a wrong type. Both count as
  // unusable and must be kept.
  for (const char* bad : {"{broken", R"({"autoUpdate": "no"})"}) {
    SCOPED_TRACE(bad);
    TempDir d;
    write_file(d / "config/launcher-settings.json", bad);
    ASSERT_TRUE(Settings::save(d.path(), Settings{}).ok());
    auto aside = record_test::set_aside_copies(d / "config/launcher-settings.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside[0]), bad);
    EXPECT_EQ(read_file(d / "config/launcher-settings.json"), kDefaultText);
  }
  // The contrast: this text loads, so replacing it leaves no extra copy.
  put(R"({"autoUpdate": false})");
  ASSERT_TRUE(Settings::save(dir.path(), Settings{}).ok());
  EXPECT_TRUE(record_test::set_aside_copies(file()).empty()) << "a usable file is simply replaced";
}

TEST_F(SettingsFile, ConcurrentModifiesKeepEveryChange) {
  constexpr int kRounds = 40;
  // Each thread appends to its own list in the same record. If a modify worked from an outdated
  // read, it would write back the other list without its newest entry, and the final counts would
  // fall below 40.
  auto worker = [&](bool crashes) {
    for (int i = 0; i < kRounds; ++i) {
      auto st = Settings::modify(dir.path(), [&](Settings& s) {
        (crashes ? s.handled_crashes : s.silenced_checks).push_back(std::to_string(i));
      });
      EXPECT_TRUE(st.ok());
    }
  };
  std::thread a(worker, true);
  std::thread b(worker, false);
  a.join();
  b.join();
  Settings s = Settings::load(dir.path());
  EXPECT_EQ(s.handled_crashes.size(), static_cast<std::size_t>(kRounds));
  EXPECT_EQ(s.silenced_checks.size(), static_cast<std::size_t>(kRounds));
  // A file read while half written would count as unusable and leave a copy here.
  EXPECT_TRUE(record_test::set_aside_copies(file()).empty());
}

// The held record is memory: once read, a file changed behind it is not
// seen, while every save and modify through Settings is, in the order the
// file took them; a save that fails leaves it as the file still is.
TEST_F(SettingsFile, TheHeldRecordIsWhatWasLastSavedWithoutReadingTheFileAgain) {
  put(R"({"autoUpdate": false})");
  Settings::hold(dir.path());
  EXPECT_FALSE(Settings::held(dir.path()).auto_update) << "read from the file once";

  // Written directly and not through Settings, so the held record has no way to learn of it.
  put(R"({"autoUpdate": true, "crashTelemetry": true})");
  EXPECT_FALSE(Settings::held(dir.path()).crash_telemetry) << "a file changed behind it is not read again";

  Settings saved;
  saved.backdrop = "nebula";
  ASSERT_TRUE(Settings::save(dir.path(), saved).ok());
  // A save replaces the whole record, so the crashTelemetry written behind its back is gone from
  // the file as well.
  EXPECT_EQ(saved_text(Settings::held(dir.path())), read_file(file()));
  ASSERT_TRUE(Settings::modify(dir.path(), [](Settings& s) { s.glass_darkness = 0.7; }).ok());
  EXPECT_EQ(Settings::held(dir.path()).glass_darkness, 0.7);
  EXPECT_EQ(Settings::held(dir.path()).backdrop, "nebula") << "the rest of the record kept";

  {
    // Limited to this block, so that only the save of the lost record fails.
    record_test::RenameSpy failing(true);
    Settings lost;
    lost.backdrop = "never written";
    ASSERT_FALSE(Settings::save(dir.path(), lost).ok());
  }
  EXPECT_EQ(Settings::held(dir.path()).backdrop, "nebula") << "a failed save leaves the record as the file is";
  EXPECT_EQ(saved_text(Settings::held(dir.path())), read_file(file()));
}

TEST_F(SettingsFile, AFolderNotHeldIsReadOnceAndTheLeastRecentlyReadFolderGoesFirst) {
  // Exactly as many folders as can be held at once, so one more forces a folder out.
  std::vector<TempDir> folders(Settings::kHeldFolders);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    write_file(folders[i] / "config/launcher-settings.json", R"({"fixedMemoryMb": )" + std::to_string(1000 + i) + "}");
    // Each folder gets its own number, 1000, 1001 and so on, which shows whose record came back.
    EXPECT_EQ(Settings::held(folders[i].path()).fixed_memory_mb, static_cast<int>(1000 + i)) << "read at the first ask";
  }
  // The first folder read again is the newest; the second is now the oldest.
  EXPECT_EQ(Settings::held(folders[0].path()).fixed_memory_mb, 1000);
  // From here on 7 means the file was read again, and an old number means the answer came from
  // memory.
  for (TempDir& folder : folders) write_file(folder / "config/launcher-settings.json", R"({"fixedMemoryMb": 7})");
  TempDir one_more;
  // From oldest to newest the order is now 1, 2, up to the last, then 0. This folder is one too
  // many, so folder 1 goes. It has no file and gives the defaults.
  EXPECT_EQ(Settings::held(one_more.path()).fixed_memory_mb, Settings{}.fixed_memory_mb);
  EXPECT_EQ(Settings::held(folders[0].path()).fixed_memory_mb, 1000) << "still held";
  EXPECT_EQ(Settings::held(folders[1].path()).fixed_memory_mb, 7) << "let go, so read from the file again";
}

TEST_F(SettingsFile, ConcurrentModifiesLeaveTheHeldRecordAsTheFile) {
  Settings::hold(dir.path());
  constexpr int kRounds = 40;
  auto worker = [&](bool crashes) {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_TRUE(Settings::modify(dir.path(), [&](Settings& s) {
                    (crashes ? s.handled_crashes : s.silenced_checks).push_back(std::to_string(i));
                  }).ok());
    }
  };
  std::thread a(worker, true);
  std::thread b(worker, false);
  a.join();
  b.join();
  const Settings held = Settings::held(dir.path());
  EXPECT_EQ(held.handled_crashes.size(), static_cast<std::size_t>(kRounds));
  EXPECT_EQ(held.silenced_checks.size(), static_cast<std::size_t>(kRounds));
  // Equal text means that the held record took the changes in the same order as the file. If the
  // two were updated separately, it could end up one change behind.
  EXPECT_EQ(saved_text(held), read_file(file()));
}

// Queued changes: the interface's writes. Holding the file's lock keeps the
// folder's writer from the file, so what the readers see before the write
// is seen without waiting for anything.
TEST_F(SettingsFile, AQueuedChangeIsSeenAtOnceAndMergedWithWhatAnotherProcessWrote) {
  put(R"({"autoUpdate": false})");
  Settings::hold(dir.path());
  const std::string before = read_file(file());
  {
    // Released at the end of the block, which has to come before the flush: the flush waits for
    // the writer, and the writer waits for this lock.
    const dori_core::files::PathLock writer_kept_out(file());
    Settings::queue_change(dir.path(), [](Settings& s) { s.glass_darkness = 0.7; });
    EXPECT_EQ(Settings::held(dir.path()).glass_darkness, 0.7) << "the held record at once";
    // load lays the queued change over what it reads, so callers get the new value before it is on
    // disk.
    EXPECT_EQ(Settings::load(dir.path()).glass_darkness, 0.7) << "a reader of the file too";
    EXPECT_EQ(read_file(file()), before) << "the file is the writer's";
    // Another process changes the file before the write.
    put(R"({"autoUpdate": false, "crashTelemetry": true})");
  }
  // Returns once the queued change has been dealt with; without it the checks below would race the
  // writer.
  Settings::flush_changes(dir.path());
  const Settings file_now = stored_as(read_file(file()));
  EXPECT_EQ(file_now.glass_darkness, 0.7);
  // The change is applied to the file's content at the time of the write. Writing out the held
  // record would have lost this value. A queued function therefore runs on more than one record
  // and should only touch what it means to change.
  EXPECT_TRUE(file_now.crash_telemetry) << "the other process's change kept";
  EXPECT_FALSE(file_now.auto_update);
  EXPECT_EQ(saved_text(Settings::held(dir.path())), read_file(file())) << "and held as the file is";
}

// Each change appends its number, so a change lost, written twice or out of
// order shows; the last numbers are the last values.
TEST_F(SettingsFile, QuickChangesAreWrittenOnceEachInOrderAndTheLastValuesLast) {
  struct Case {
    const char* name;
    bool file_locked;  // while they are queued: then all go into one write
  };
  for (const Case c : {Case{"the writer racing them", false}, Case{"the writer kept out", true}}) {
    SCOPED_TRACE(c.name);
    TempDir d;
    Settings::hold(d.path());
    record_test::RenameSpy writes;
    constexpr int kChanges = 100;
    std::vector<std::string> expected;
    {
      std::optional<dori_core::files::PathLock> kept_out;
      // The optional takes the lock only in the second case. It is released at the end of the
      // block, before the flush needs the writer to get through.
      if (c.file_locked) kept_out.emplace(d / "config/launcher-settings.json");
      for (int i = 0; i < kChanges; ++i) {
        expected.push_back(std::to_string(i));
        // The counter is captured by value because the function may still run after the loop has
        // moved on.
        Settings::queue_change(d.path(), [i](Settings& s) {
          s.handled_crashes.push_back(std::to_string(i));
          s.fixed_memory_mb = 1000 + i;
        });
      }
      // All 100 changes are visible here, however many of them the writer has put in the file so
      // far.
      EXPECT_EQ(Settings::held(d.path()).handled_crashes, expected);
    }
    Settings::flush_changes();
    const std::size_t write_count = writes.sources().size();
    const Settings written = stored_as(read_file(d / "config/launcher-settings.json"));
    EXPECT_EQ(written.handled_crashes, expected);
    // 1000 + 100 - 1 = 1099, the value of the last change.
    EXPECT_EQ(written.fixed_memory_mb, 1000 + kChanges - 1);
    EXPECT_EQ(Settings::held(d.path()).handled_crashes, expected) << "the held record is the file";
    EXPECT_GE(write_count, 1u);
    // With the writer locked out, all 100 changes must go into one write. When it races the loop,
    // any number from 1 to 100 is right, depending on timing.
    EXPECT_LE(write_count, c.file_locked ? 1u : static_cast<std::size_t>(kChanges));
  }
}

TEST_F(SettingsFile, AFailedQueuedWriteIsReportedAndTheHeldRecordIsTheFileAgain) {
  put(R"({"backdrop": "nebula"})");
  Settings::hold(dir.path());
  const std::string before = read_file(file());
  std::vector<dori::Status> reported;
  {
    record_test::RenameSpy failing(true);
    // The callback refers to the local list, which therefore has to outlive the write. The list is
    // read only after a flush, when the callback has already run.
    Settings::queue_change(
        dir.path(), [](Settings& s) { s.backdrop = "never written"; },
        [&](const dori::Status& saved) { reported.push_back(saved); });
    // Flushed inside the block, so that the write still meets the refused rename.
    Settings::flush_changes(dir.path());
  }
  ASSERT_EQ(reported.size(), 1u) << "told once, before the flush ends";
  EXPECT_FALSE(reported[0].ok());
  EXPECT_EQ(read_file(file()), before);
  // The queued value was visible until the write failed; now both the held record and load return
  // to what the file holds.
  EXPECT_EQ(Settings::held(dir.path()).backdrop, "nebula");
  EXPECT_EQ(Settings::load(dir.path()).backdrop, "nebula");

  // The next change is written alone: the failed one is not tried again.
  Settings::queue_change(
      dir.path(), [](Settings& s) { s.glass_darkness = 0.6; }, [&](const dori::Status& saved) { reported.push_back(saved); });
  Settings::flush_changes(dir.path());
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_TRUE(reported[1].ok());
  const Settings file_now = stored_as(read_file(file()));
  // If the failed change had stayed in the queue, its backdrop would show up here.
  EXPECT_EQ(file_now.backdrop, "nebula");
  EXPECT_EQ(file_now.glass_darkness, 0.6);
}

// A save or a modify made after a queued change reaches the file after it:
// a later write of the same key wins, as it did when every write was made
// in place.
TEST_F(SettingsFile, ASaveOrModifyAfterQueuedChangesWritesAfterThem) {
  for (const bool modify : {false, true}) {
    SCOPED_TRACE(modify ? "modify" : "save");
    TempDir d;
    Settings::hold(d.path());
    // Declared outside the lock's block, so it can be joined after the lock is released; joining
    // it inside could wait forever.
    std::thread later;
    {
      const dori_core::files::PathLock writer_kept_out(d / "config/launcher-settings.json");
      Settings::queue_change(d.path(), [](Settings& s) { s.backdrop = "queued"; });
      // Started while the queued change cannot yet be written. Whether its call begins before or
      // after the lock is released, the result must be the same.
      later = std::thread([&] {
        if (modify) {
          EXPECT_TRUE(Settings::modify(d.path(), [](Settings& s) { s.backdrop = "later"; }).ok());
        } else {
          // A save replaces the whole record and a modify changes one key, and both have to come
          // after the queued change.
          Settings s;
          s.backdrop = "later";
          EXPECT_TRUE(Settings::save(d.path(), s).ok());
        }
      });
    }
    later.join();
    // There is no flush: once the later call has returned, its value must be in the file, and a
    // queued write landing afterwards would show up as the old backdrop.
    EXPECT_EQ(stored_as(read_file(d / "config/launcher-settings.json")).backdrop, "later");
    EXPECT_EQ(Settings::held(d.path()).backdrop, "later");
  }
}

}  // namespace
