/*
 * Checks that a launcher log call puts one line on the expected console stream, nothing on the
 * other, and the same line after a time in the log file. The table pairs each call with its stream
 * and text, and the test runs the rows in turn against one temporary log path.
 */
#include "dori/launcher/common/log.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "dori/result.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

struct LogCase {
  const char* name;
  void (*write)();
  bool on_stderr;
  const char* line;  // console copy; the file holds it after the time
};

const LogCase kCases[] = {
    {"info", [] { dori_launcher::log_info("[play] started"); }, false, "[INFO] [play] started"},
    {"warn_chain",
     [] {
       // Contexts read from the outside in: the message, then the wrap, then the root error.
       dori_launcher::log_warn("Couldn't save the launcher settings",
                               dori::Error("No space left on device").wrap("Couldn't write settings.tmp"));
     },
     true, "[WARN] Couldn't save the launcher settings: Couldn't write settings.tmp: No space left on device"},
    {"warn_text_owned_context", [] { dori_launcher::log_warn(std::string("[voice] no device"), "muted"); }, true,
     "[WARN] [voice] no device: muted"},
};

TEST(LauncherLog, LinesGoThroughTheSystemWriter) {
  dori::testsupport::TempDir dir;
  const auto path = dir / "launcher.log";
  dori_system::log::set_log_path(path);
  for (const LogCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The comparison below is exact, so the file may hold this case's line alone.
    std::filesystem::remove(path);
    dori::testsupport::capture_stdout();
    dori::testsupport::capture_stderr();
    c.write();
    dori_system::log::flush();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.on_stderr ? err : out, std::string(c.line) + "\n");
    EXPECT_EQ(c.on_stderr ? out : err, "");
    const std::string file = dori::testsupport::read_file(path);
    // The prefix "[hh:mm:ss.mmm] " is 15 characters long, and substr(15) would throw on a shorter
    // file.
    ASSERT_GE(file.size(), 15u);
    EXPECT_EQ(file.substr(15), std::string(c.line) + "\n");
    EXPECT_TRUE(std::regex_match(file.substr(0, 15), std::regex(R"(\[\d{2}:\d{2}:\d{2}\.\d{3}\] )"))) << file;
  }
}

}  // namespace
