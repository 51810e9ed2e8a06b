/*
 * Runs the config fix against a temporary game folder and compares the resulting JSON file byte
 * for byte. Each test puts a starting state at config(), calls run() and reads the file back;
 * where a LogCapture is alive, it also shows whether a warning was logged. Depending on the state,
 * the file is created, updated, or left exactly as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "dori/core/mods/mods.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::Files;
using dori::testsupport::files_under;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// The reason for the failure follows this prefix, so counting the prefix finds a warning whatever
// its cause, and a test that cares about the cause appends it.
constexpr const char* kWarn = "[WARN] Couldn't set ImmediatelyFast's fast_text_lookup off: ";

class FastTextLookup : public testing::Test {
 protected:
  fs::path config() const { return dir_ / "config" / "immediatelyfast.json"; }
  void run() { mods::fix_immediatelyfast_config(dir_.path()); }

  TempDir dir_;
};

TEST_F(FastTextLookup, MissingFileIsCreatedWithTheOneKey) {
  run();
  EXPECT_EQ(read_file(config()), "{\n  \"fast_text_lookup\": false\n}");
}

TEST_F(FastTextLookup, KeyIsSetInPlaceAndOtherKeysKeepTheirOrder) {
  struct Case {
    const char* before;
    const char* after;
  };
  // The old value is replaced whatever its type (true, a string, 0) and keeps its position; a
  // missing key is added last. The whole file is reindented by two spaces, so [1] spreads over
  // three lines, while {} stays as it is and the two UTF-8 bytes are not turned into an escape.
  const Case cases[] = {
      {"{\"fast_text_lookup\": true, \"x\": 1}", "{\n  \"fast_text_lookup\": false,\n  \"x\": 1\n}"},
      {"{\"x\": 1, \"fast_text_lookup\": \"no\", \"a\": [1]}",
       "{\n  \"x\": 1,\n  \"fast_text_lookup\": false,\n  \"a\": [\n    1\n  ]\n}"},
      {"{\"x\": {}, \"fast_text_lookup\": 0}", "{\n  \"x\": {},\n  \"fast_text_lookup\": false\n}"},
      {"{\"b\": null, \"a\": \"\xc3\xa9\"}",
       "{\n  \"b\": null,\n  \"a\": \"\xc3\xa9\",\n  \"fast_text_lookup\": false\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    write_file(config(), c.before);
    LogCapture log;
    run();
    EXPECT_EQ(read_file(config()), c.after);
    EXPECT_TRUE(log.lines().empty());
  }
}

TEST_F(FastTextLookup, FileWithTheWantedValueIsNotRewritten) {
  const std::string text = "{\"fast_text_lookup\": false, \"x\": 1}";
  write_file(config(), text);
  // Set back by an hour, the time would jump forward on a rewrite, even where file times are
  // coarse.
  const auto before = fs::last_write_time(config()) - std::chrono::hours(1);
  fs::last_write_time(config(), before);
  run();
  EXPECT_EQ(read_file(config()), text);
  EXPECT_EQ(fs::last_write_time(config()), before);
}

TEST_F(FastTextLookup, BrokenFilesAreLeftForTheUserWithOneWarning) {
  // Valid JSON that is not an object gets the same treatment as text that does not parse, and so
  // do a trailing comma and an empty file.
  for (const char* text : {"[1, 2]", "not json", "{\"a\": 1,}", "\"text\"", ""}) {
    SCOPED_TRACE(text);
    write_file(config(), text);
    LogCapture log;
    run();
    EXPECT_EQ(read_file(config()), text);
    EXPECT_EQ(log.count(kWarn), 1u);
  }
  write_file(config(), "[]");
  LogCapture log;
  run();
  EXPECT_TRUE(log.has(std::string(kWarn) + "not an object"));
}

TEST_F(FastTextLookup, DeeplyNestedFileIsLeftWithOneWarning) {
  const std::string text = dori::testsupport::deep_member("a", dori::testsupport::kDeepLevels);
  write_file(config(), text);
  LogCapture log;
  dori::testsupport::run_on_worker([&] { run(); });
  EXPECT_EQ(read_file(config()), text);
  EXPECT_TRUE(log.has(std::string(kWarn) + "JSON nested deeper than 128 levels"));
}

TEST_F(FastTextLookup, NonRegularFileCountsAsMissing) {
  fs::create_directories(config().parent_path());
  // Opening a FIFO for reading normally blocks until a writer comes, so the name has to be judged
  // by its type before it is opened.
  ASSERT_EQ(::mkfifo(config().c_str(), 0644), 0);
  run();
  ASSERT_TRUE(fs::is_regular_file(config()));
  EXPECT_EQ(read_file(config()), "{\n  \"fast_text_lookup\": false\n}");
}

TEST_F(FastTextLookup, LinksAreNeitherReadNorWrittenThrough) {
  write_file(dir_ / "outside" / "immediatelyfast.json", "{\"fast_text_lookup\": true}");
  // Here the folder on the way is the link, and the fix gives up with a warning.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "config");
  LogCapture log;
  run();
  EXPECT_EQ(read_file(dir_ / "outside" / "immediatelyfast.json"), "{\"fast_text_lookup\": true}");
  EXPECT_EQ(log.count(kWarn), 1u);

  // Removing a link leaves its target, so the outside file is still there for the second half,
  // where only the last name is a link and gets replaced by a regular file.
  fs::remove(dir_ / "config");
  fs::create_directories(dir_ / "config");
  fs::create_symlink(dir_ / "outside" / "immediatelyfast.json", config());
  run();
  EXPECT_FALSE(fs::is_symlink(config()));
  EXPECT_EQ(read_file(config()), "{\n  \"fast_text_lookup\": false\n}");
  EXPECT_EQ(read_file(dir_ / "outside" / "immediatelyfast.json"), "{\"fast_text_lookup\": true}");
}

}  // namespace
