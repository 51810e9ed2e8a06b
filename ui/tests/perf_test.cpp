/*
 * Checks the two halves of the trace: the text of one line, made from a wall-clock count in
 * nanoseconds, and the rules for opening the file such lines go to, tried out in a temporary
 * folder.
 */
#include "dori/ui/perf.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dori/testsupport/temp_home.hpp"

namespace dori_ui::perf {
namespace {

TEST(PerfTrace, LinesCarryTheWallClockInMilliseconds) {
  struct Case {
    std::int64_t nanos;
    const char* text;
    const char* line;
  };
  // Nanoseconds become milliseconds rounded to three decimals: 1'700'000'000'123'456'789 ends in
  // .457, not .456. A time before 1970 is written as zero, not as a negative number.
  for (const Case& c : {Case{1'500'000'000, "main", "1500.000 main\n"},
                        Case{1'700'000'000'123'456'789, "home_built", "1700000000123.457 home_built\n"},
                        Case{0, "x", "0.000 x\n"}, Case{-5'000'000, "before 1970", "0.000 before 1970\n"}}) {
    EXPECT_EQ(format_line(c.nanos, c.text), c.line);
  }
}

TEST(PerfTrace, TheFileOpensOnlyAsAFileOfItsOwnPath) {
  const dori::testsupport::TempDir dir;
  EXPECT_TRUE(open_sink((dir / "perf.txt").c_str()).valid()) << "created";
  EXPECT_TRUE(std::filesystem::exists(dir / "perf.txt"));
  EXPECT_FALSE(open_sink((dir / "missing/perf.txt").c_str()).valid()) << "a folder that does not exist";
  dori::testsupport::write_file(dir / "elsewhere.txt", "kept\n");
  std::filesystem::create_symlink(dir / "elsewhere.txt", dir / "link.txt");
  EXPECT_FALSE(open_sink((dir / "link.txt").c_str()).valid()) << "a link is not followed";
  // The refused open must leave the link's target unchanged as well.
  EXPECT_EQ(dori::testsupport::read_file(dir / "elsewhere.txt"), "kept\n");
}

}  // namespace
}  // namespace dori_ui::perf
