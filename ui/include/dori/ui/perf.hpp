#pragma once
// The performance trace: a file named by DORI_PERF, opened once on first
// use, and per-thread counters of which nodes keep asking for work.
// Writers ask `open()` first and build nothing when it is off.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dori/unique_fd.hpp"

namespace dori_ui::perf {

// Opens the trace file for appending, creating it (0666 before the umask);
// a link at the path or a missing folder gives no file.
dori::UniqueFd open_sink(const char* path);

// One trace line: the time (nanoseconds since 1970, 0 before it) as
// milliseconds with three decimals, a blank, the text and a line feed.
std::string format_line(std::int64_t epoch_nanos, std::string_view text);

// Whether the trace file is open (decided once per process).
bool open();

// Appends "<wall-clock ms with three decimals> <text>" and a line feed
// when the trace is open.
void write_line(std::string_view text);
inline void mark(std::string_view text) { write_line(text); }

// The paint cache's bytes after the latest painted frame, recorded by the
// event loop while the trace is open; any thread reads them.
void set_paint_cache_bytes(std::uint64_t bytes);
std::uint64_t paint_cache_bytes();

// Adds one to the key's count in this thread's counter map.
void count(std::string key);

// This thread's counters, leaving the map empty.
std::unordered_map<std::string, std::uint32_t> take_counts();

}  // namespace dori_ui::perf
