// Log lines parsed (the game's, the launcher's and Java's logging form) and
// a log file read as it grows, is cut, replaced or exchanged for another.

#include "dori/launcher/screens/running/log.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::running_instance {
namespace {

// Checks the two layers under the log card: parse_line, which turns one text line into a Line, and
// Tail::read, which returns the lines added since the last read together with the tail to use next
// time. Both carry state forward: the parser a last level, the tail a path, a position, a pending
// piece and a last level. The file tests go through LogFile, which stores the returned tail after
// each read. Skipping that would read the same bytes again.
TEST(ParseLine, GameLauncherAndJavaLinesAndContinuations) {
  const struct {
    const char* text;
    const char* before;  // the last level before the line
    Line want;
    const char* after;
  } cases[] = {
      {"[12:34:56.789] [Render thread/warn]: x", "INFO", {"12:34:56", "Render thread", "WARN", "x"}, "WARN"},
      {"[12:34:56] [main/INFO] Hello", "", {"12:34:56", "main", "INFO", "Hello"}, "INFO"},
      {"[12:34:56] [Wörker-1/INFO]: ünïcode", "", {"12:34:56", "Wörker-1", "INFO", "ünïcode"}, "INFO"},
      {"[08:00:01] [WARNING] [play] jar refresh", "INFO", {"08:00:01", "play", "WARN", "jar refresh"}, "WARN"},
      {"[08:00:01] [INFO] started", "WARN", {"08:00:01", "launcher", "INFO", "started"}, "INFO"},
      {"[08:00:01] [INFO] [a-very-long-topic-of-25-ch] text", "",
       {"08:00:01", "launcher", "INFO", "[a-very-long-topic-of-25-ch] text"}, "INFO"},
      {"SEVERE: Exception in thread main ", "INFO", {"", "java", "ERROR", "Exception in thread main"}, "ERROR"},
      {"WARNUNG:  alt", "INFO", {"", "java", "WARN", "alt"}, "WARN"},
      {"Caused by: java.lang.NullPointerException", "ERROR",
       {"", "", "ERROR", "Caused by: java.lang.NullPointerException"}, "ERROR"},
      {"\tat net.minecraft.Main.main(Main.java:1)", "ERROR", {"", "", "ERROR", "\tat net.minecraft.Main.main(Main.java:1)"},
       "ERROR"},
      {"", "INFO", {"", "", "INFO", ""}, "INFO"},
  };
  for (const auto& c : cases) {
    // The level goes in and comes out through this variable. A line with a level of its own
    // replaces it, while a stack trace line such as "\tat ..." takes it over, so ERROR before
    // gives ERROR on the line and ERROR after.
    std::string last = c.before;
    EXPECT_EQ(parse_line(c.text, last), c.want) << c.text;
    EXPECT_EQ(last, c.after) << c.text;
  }
}

// A log in its own temporary folder with the tail that follows it. The file does not exist until
// the first append or replace. The stream in those two is a temporary, so the text is flushed and
// closed before the next read.
struct LogFile {
  dori::testsupport::TempDir dir;
  std::filesystem::path path = dir.path() / "latest.log";
  Tail tail;

  void append(const std::string& text) { std::ofstream(path, std::ios::app | std::ios::binary) << text; }
  void replace(const std::string& text) { std::ofstream(path, std::ios::trunc | std::ios::binary) << text; }
  std::vector<std::string> read(bool* reset = nullptr, std::optional<std::filesystem::path> at = {}) {
    // Leaving out the path means this log, so this helper cannot ask for "no path". The test for
    // that calls the tail directly.
    TailRead r = tail.read(at ? at : std::optional(path));
    tail = r.tail;
    if (reset) *reset = r.reset;
    std::vector<std::string> out;
    for (const Line& l : r.lines) out.push_back(l.message);
    return out;
  }
};

TEST(TailRead, AMissingFileGivesNothingUntilItAppears) {
  LogFile f;
  bool reset = false;
  EXPECT_TRUE(f.read(&reset).empty());
  EXPECT_TRUE(reset) << "the first path starts the tail";
  f.append("[10:00:00] [main/INFO]: one\n");
  EXPECT_EQ(f.read(&reset), (std::vector<std::string>{"one"}));
  EXPECT_FALSE(reset);
}

TEST(TailRead, ALineInTwoWritesShowsOnceItIsComplete) {
  LogFile f;
  f.append("[10:00:00] [main/INFO]: Hel");
  EXPECT_TRUE(f.read().empty());
  // The unfinished piece waits in the tail, not in the file position, and the next read joins "lo"
  // to it.
  EXPECT_EQ(f.tail.pending, "[10:00:00] [main/INFO]: Hel");
  f.append("lo\r\n\r\n[10:00:01] [main/INFO]: next\r\n");
  EXPECT_EQ(f.read(), (std::vector<std::string>{"Hello", "", "next"})) << "no carriage return shows";
}

TEST(TailRead, AShorterFileIsReadFromItsStartWithoutAReset) {
  LogFile f;
  f.append("[10:00:00] [main/INFO]: old one\n[10:00:01] [main/INFO]: old two\n");
  EXPECT_EQ(f.read().size(), 2u);
  // The two old lines take 64 bytes and the new one 28, so the remembered position lies past the
  // end. That is how the cut shows, and the path staying the same is why no reset is reported.
  f.replace("[11:00:00] [main/INFO]: new\n");
  bool reset = true;
  EXPECT_EQ(f.read(&reset), (std::vector<std::string>{"new"}));
  EXPECT_FALSE(reset);
}

TEST(TailRead, AnotherPathOrNoneStartsOver) {
  LogFile f;
  f.append("[10:00:00] [main/WARN]: one\n");
  f.read();
  const auto other = f.dir.path() / "other.log";
  std::ofstream(other) << "[10:00:00] [main/INFO]: elsewhere\n";
  bool reset = false;
  EXPECT_EQ(f.read(&reset, other), (std::vector<std::string>{"elsewhere"}));
  EXPECT_TRUE(reset);
  EXPECT_EQ(f.tail.path, other);

  // The result is kept apart from f.tail, so the next call on none.tail asks for no path twice in
  // a row.
  const TailRead none = f.tail.read(std::nullopt);
  EXPECT_TRUE(none.reset);
  EXPECT_FALSE(none.tail.path);
  EXPECT_EQ(none.tail.position, 0u);
  EXPECT_EQ(none.tail.last_level, "INFO");
  EXPECT_FALSE(none.tail.read(std::nullopt).reset) << "none again changes nothing";
}

TEST(TailRead, AFileThatGrewByFiveMillionBytesLosesAllButItsLastFourMillion) {
  LogFile f;
  f.append("[10:00:00] [main/INFO]: first\n");
  f.read();
  // 50,000 of these make 5,000,000 bytes. The last 4,000,000 begin exactly at a line start, so
  // 40,000 whole lines remain. The position still moves to the end of the file, so the skipped
  // million is not read later.
  const std::string line = std::string(99, 'a') + "\n";  // 100 bytes
  std::string block;
  for (int i = 0; i < 50'000; ++i) block += line;
  f.append(block);
  const auto lines = f.read();
  EXPECT_EQ(lines.size(), 40'000u);
  EXPECT_EQ(f.tail.position, std::filesystem::file_size(f.path));
}

// A mod that writes without line breaks: the unended line keeps its last
// kMostPerRead bytes, cut where a character starts, and shows them once it
// ends.
TEST(TailRead, ALineThatNeverEndsKeepsItsLastFourMillionBytes) {
  LogFile f;
  std::string chunk = "a";  // 1,000,001 bytes: the cuts fall inside an "é" or before one
  for (int i = 0; i < 500'000; ++i) chunk += "\xC3\xA9";
  for (int i = 0; i < 6; ++i) {
    f.append(chunk);
    EXPECT_TRUE(f.read().empty());
    EXPECT_LE(f.tail.pending.size(), Tail::kMostPerRead);
    // In UTF-8 the bytes after a character's first one have the form 10xxxxxx, which this mask
    // turns into 0x80.
    EXPECT_NE(static_cast<unsigned char>(f.tail.pending.front()) & 0xC0, 0x80) << "a cut inside a character";
  }
  // An "é" has two bytes, so moving a cut to the next character start gives up one byte at most.
  EXPECT_GE(f.tail.pending.size(), Tail::kMostPerRead - 1);
  EXPECT_TRUE(f.tail.pending.ends_with(chunk));
  f.append(" end\n");
  const auto lines = f.read();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("\xC3\xA9 end"));
  EXPECT_TRUE(f.tail.pending.empty());
}

// The log lies in the game's folder: a FIFO there is never waited for, and a
// link (to the file or to its folder) shows nothing of what it names.
TEST(TailRead, AFifoOrALinkAsTheLogShowsNothing) {
  dori::testsupport::TempDir outside;
  std::ofstream(outside / "secret") << "[10:00:00] [main/INFO]: PRIVATE KEY\n";
  std::filesystem::create_directories(outside / "logs");
  std::ofstream(outside / "logs" / "latest.log") << "[10:00:00] [main/INFO]: PRIVATE KEY\n";
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path& log)> plant;
  } cases[] = {
      {"a FIFO", [](const std::filesystem::path& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }},
      {"a link", [&](const std::filesystem::path& log) { std::filesystem::create_symlink(outside / "secret", log); }},
      {"a linked folder",
       [&](const std::filesystem::path& log) {
         // A symlink cannot be made over an existing name, so the still empty folder has to go
         // first.
         std::filesystem::remove(log.parent_path());
         std::filesystem::create_directory_symlink(outside / "logs", log.parent_path());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new folder, as the planted FIFO or link would be in the way of the next
    // one.
    dori::testsupport::TempDir game;
    const auto log = game / "logs" / "latest.log";
    std::filesystem::create_directories(log.parent_path());
    c.plant(log);
    // Opening a FIFO for reading normally blocks until a writer comes, and here none does.
    const auto started = std::chrono::steady_clock::now();
    const TailRead read = Tail{}.read(log);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_TRUE(read.lines.empty());
    EXPECT_EQ(read.tail.position, 0u);
  }
}

}  // namespace
}  // namespace dori_launcher::screens::running_instance
