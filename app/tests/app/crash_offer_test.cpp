#include "dori/launcher/app/crash_offer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dori/core/files/files.hpp"
#include "dori/system/native_crash/native_crash.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(CrashOffer, TheExcerptKeepsWholeCharacters) {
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
  std::string offered() {
    const auto text = dori_core::files::read_file(dori_system::native_crash::reported_list_path(env));
    return text ? *text : "(none)";
  }
};

TEST(CrashOffer, TheDetailsAndTheOfferedList) {
  Folders f;
  const fs::path log = f.data / "hs_err_pid7.log";
  dori::testsupport::write_file(log, "SIGSEGV --accessToken abc.def\n\xff");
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
  EXPECT_EQ(f.offered(), log.string() + "\n");

  fs::remove(f.data / "logs/launcher.log.1");
  const auto second = crash_report_details(f.env, log);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->contains("previousLog"));
  EXPECT_EQ(f.offered(), log.string() + "\n" + log.string() + "\n") << "the list only grows";
}

TEST(CrashOffer, ALogGoneBeforeTheOfferIsStillRecorded) {
  Folders f;
  const fs::path gone = f.data / "hs_err_pid8.log";
  EXPECT_FALSE(crash_report_details(f.env, gone));
  EXPECT_EQ(f.offered(), gone.string() + "\n");
}

}  // namespace
}  // namespace dori_launcher::app
