#pragma once
// The launcher's performance marks, written into the toolkit's trace file
// (DORI_PERF) through its lock, and the Home-built flag the tours wait for.

#include <string>
#include <string_view>

namespace dori_launcher::perf {

// Appends "{ms since 1970 with three decimals} {text}" when recording is on.
// Any thread.
void mark(std::string_view text);
void mark_owned(std::string text);

// Set once, right after the mark "home_built"; any thread reads it.
void set_home_built();
bool home_built();

}  // namespace dori_launcher::perf
