#pragma once
// A running game's log read as it grows: the read position of one file
// (`Tail`), each new complete line parsed into time, thread, level and
// message (the game's format, the launcher's own and Java's logging form).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_launcher::screens::running_instance {

// One parsed line; empty fields are absent ones.
struct Line {
  std::string time;     // "hh:mm:ss", fractions dropped
  std::string thread;   // the game's thread, the launcher's topic, "launcher" or "java"
  std::string level;    // upper case; continuation lines carry the last header's level
  std::string message;

  // A line with a time or a thread; the others continue the one before.
  bool header() const { return !time.empty() || !thread.empty(); }
  bool operator==(const Line&) const = default;
};

// Parses one line (without its line end). The levels of the game's and
// the launcher's lines and of Java's logging form become `last_level`;
// a continuation line takes it.
Line parse_line(std::string_view line, std::string& last_level);

struct TailRead;

// Where the reading of one file stands.
struct Tail {
  std::string pending;     // the text after the last line end read so far
  std::string last_level;  // "INFO" after a reset, empty before the first
  std::optional<std::filesystem::path> path;
  std::uint64_t position = 0;

  // Reads what `current` gained since the last read (at most its last
  // 4,000,000 bytes) into complete lines; of a line not yet ended it keeps
  // its last 4,000,000 bytes. Another path, or none, starts over
  // (the reset flag); a shorter file is read again from its start. The file
  // and its folder are the game's: a link, a FIFO or a device there reads
  // nothing, and so do failures.
  TailRead read(const std::optional<std::filesystem::path>& current) const;

  static constexpr std::uint64_t kMostPerRead = 4'000'000;
};

struct TailRead {
  Tail tail;
  bool reset = false;
  std::vector<Line> lines;
};

}  // namespace dori_launcher::screens::running_instance
