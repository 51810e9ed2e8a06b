/*
 * Checks how a crash text is read from disk: how much of a large file is kept and which kinds of
 * path are refused.
 */
#include "dori/doctor/crash_analyzer/analyze.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dori/testsupport/temp_home.hpp"

namespace {

using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_doctor::crash_analyzer::read_crash_text;

TEST(CrashTextFiles, SmallFilesWholeLargeOnesTheirTailFromALineStart) {
  TempDir dir;
  write_file(dir / "small.log", "line 1\nline 2\n");
  EXPECT_EQ(read_crash_text(dir / "small.log", 64), "line 1\nline 2\n");
  // 30 lines of 10 bytes; the last 95 bytes begin inside a line.
  std::string big;
  for (int i = 0; i < 30; ++i) big += "line " + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".\n";
  ASSERT_EQ(big.size(), 300u);
  write_file(dir / "big.log", big);
  // The last 95 bytes start at offset 205, inside the line that covers 200 to 209, so the partial
  // line is dropped and the text begins at 210.
  EXPECT_EQ(read_crash_text(dir / "big.log", 95), big.substr(210));
  // One long line: the tail as it is, its cut character repaired.
  write_file(dir / "one.log", "\xC3\xA9" + std::string(100, 'x'));
  // The file has 102 bytes. A limit of 100 skips both bytes of the first character; 101 keeps its
  // second byte alone, which becomes the replacement character.
  EXPECT_EQ(read_crash_text(dir / "one.log", 100), std::string(100, 'x'));
  EXPECT_EQ(read_crash_text(dir / "one.log", 101), "\xEF\xBF\xBD" + std::string(100, 'x'));
}

// Opening a FIFO could block for good, so the kind of file matters before reading. Refused paths
// give nullopt.
TEST(CrashTextFiles, OnlyRegularFilesNeverThroughALink) {
  TempDir dir;
  write_file(dir / "real.log", "secret\n");
  std::filesystem::create_symlink(dir / "real.log", dir / "link.log");
  ASSERT_EQ(::mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  EXPECT_EQ(read_crash_text(dir / "link.log"), std::nullopt);
  EXPECT_EQ(read_crash_text(dir / "fifo.log"), std::nullopt);
  EXPECT_EQ(read_crash_text(dir / "missing.log"), std::nullopt);
  EXPECT_EQ(read_crash_text(dir.path()), std::nullopt);
  EXPECT_EQ(read_crash_text(dir / "real.log"), "secret\n");
}

}  // namespace
