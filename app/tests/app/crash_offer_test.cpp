/*
 * Checks how a crash report offer is put together: two text helpers cut the crash excerpt and the
 * tail of the previous log, and crash_report_details turns an already read CrashLog into the
 * report's fields. Each call of crash_report_details also appends the log's path to a list in the
 * data folder, so the tests that make several calls read that list back to count them. The last
 * test runs the call on another thread, since a read of a FIFO could block.
 */
#include "dori/launcher/app/crash_offer.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "dori/core/files/files.hpp"
#include "dori/system/native_crash/native_crash.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;

// Every line, the last included, ends in a newline, and the numbers start at 1, so the first
// number left after a cut tells how many lines went.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(CrashOffer, TheExcerptKeepsWholeCharacters) {
  // One character short of the limit, so each case varies only what stands at the 60,000th place.
  // The limit counts characters, not bytes: with the two-byte character the kept text is 60,001
  // bytes long.
  const std::string a59999(59'999, 'a');
  const struct {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"59,999 characters", a59999, a59999},
      {"60,000", a59999 + "b", a59999 + "b"},
      {"60,001", a59999 + "bc", a59999 + "b"},
      {"a two-byte character as the 60,000th", a59999 + "\xC3\xA9" + "c", a59999 + "\xC3\xA9"},
      {"a four-byte character as the 60,001st", a59999 + "b" + "\xF0\x9F\x98\x80", a59999 + "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(first_chars(c.text, kCrashExcerptChars), c.want) << c.name;
}

TEST(CrashOffer, TheLastThreeHundredLines) {
  // Below the limit no line goes, but the final newline does, hence the expected text one
  // character shorter.
  EXPECT_EQ(last_lines(numbered_lines(299), kPreviousLogLines), numbered_lines(299).substr(0, numbered_lines(299).size() - 1));
  const std::string kept = last_lines(numbered_lines(301), kPreviousLogLines);
  EXPECT_EQ(kept.substr(0, 7), "line 2\n");
  EXPECT_TRUE(kept.ends_with("\nline 301"));
  EXPECT_EQ(last_lines("a\nb\nc", 2), "b\nc");
  EXPECT_EQ(last_lines("", 2), "");
}

struct Folders {
  dori::testsupport::TempDir data;
  dori_core::Env env;
  Folders() { env.data_dir = data.path(); }
  // A list that can't be read gives "(none)", which keeps it apart from an empty one.
  std::string offered() {
    const auto text = dori_core::files::read_file(dori_system::native_crash::reported_list_path(env));
    return text ? *text : "(none)";
  }
};

TEST(CrashOffer, TheDetailsAndTheOfferedList) {
  Folders f;
  const fs::path path = f.data / "hs_err_pid7.log";
  const dori_system::native_crash::CrashLog log{path, "SIGSEGV --accessToken abc.def\n\xff"};
  dori::testsupport::write_file(f.data / "logs/launcher.log.1", "first\n" + numbered_lines(300));
  const auto details = crash_report_details(f.env, log);
  ASSERT_TRUE(details) << details.error().full();
  EXPECT_EQ((*details)["area"], "launcher-native-crash");
  EXPECT_EQ((*details)["file"], "hs_err_pid7.log");
  const std::string hs_err = (*details)["hs_err"];
  EXPECT_EQ(hs_err.find("abc.def"), std::string::npos) << hs_err;
  EXPECT_TRUE(hs_err.ends_with("\n\xEF\xBF\xBD")) << "an invalid byte is replaced";
  const std::string previous = (*details)["previousLog"];
  EXPECT_TRUE(previous.starts_with("line 1\n")) << "the extra first line is dropped";
  EXPECT_EQ(f.offered(), path.string() + "\n");

  fs::remove(f.data / "logs/launcher.log.1");
  const auto second = crash_report_details(f.env, log);
  ASSERT_TRUE(second);
  // With no previous log the key is absent, not present and empty.
  EXPECT_FALSE(second->contains("previousLog"));
  EXPECT_EQ(f.offered(), path.string() + "\n" + path.string() + "\n") << "the list only grows";
}

// The offer holds what the careful check read: the file is never opened by
// its path again, whatever stands there now.
TEST(CrashOffer, TheOfferUsesTheBytesTheCheckRead) {
  Folders f;
  const fs::path planted = f.data / "hs_err_pid8.log";
  const dori_system::native_crash::CrashLog log{planted, "SIGSEGV in libGL as found"};
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"gone", [] {}},
      {"another file", [&] { dori::testsupport::write_file(planted, "written later"); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file from the case before must go first, as mkfifo fails on an existing path.
    fs::remove(planted);
    c.plant();
    auto details = std::async(std::launch::async, [&] { return crash_report_details(f.env, log); });
    if (details.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
      ADD_FAILURE() << "the offer waits on the planted file";
      // A writer lets a reader blocked in open go on.
      const dori::UniqueFd writer(::open(planted.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    // Waits for the task to end, so the next case never plants its file while this call still
    // runs.
    const auto got = details.get();
    ASSERT_TRUE(got) << got.error().full();
    EXPECT_EQ((*got)["hs_err"], "SIGSEGV in libGL as found");
    EXPECT_EQ((*got)["file"], "hs_err_pid8.log");
  }
  EXPECT_EQ(f.offered(), planted.string() + "\n" + planted.string() + "\n" + planted.string() + "\n");
}

}  // namespace
}  // namespace dori_launcher::app
