#pragma once
// The system log writer: every line goes to a console stream and, once
// start-up set the path, is appended to the launcher log with the local time.

#include <filesystem>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/thread.hpp"

namespace dori_system::log {

// Hands `line` and a line end for standard error (`to_stderr`) or standard
// output, then "[HH:MM:SS.mmm] line" for the log file when its path is set,
// to the log writer thread; the time is the time of the call. Never waits on
// the console or the file and never fails towards the caller.
void write_line(std::string_view line, bool to_stderr);
// The same, written on the calling thread before returning (after what is
// queued): for the lines a crash or a fatal error writes just before the
// process may end.
void write_line_now(std::string_view line, bool to_stderr);
// Waits until every line handed over before the call is written.
void flush();

// "[INFO] {message}", console copy on standard output.
void info(std::string_view message);
// "[WARN] {context}: {failure}" with the failure's whole chain, console copy
// on standard error.
void warn(std::string_view context, const dori::Error& failure);
void warn(std::string_view context, std::string_view failure);

// Sets the file the system writer appends to (done once by start-up).
void set_log_path(const std::filesystem::path& path);
// Whether start-up has set that file.
bool has_log_file();

// The calling thread's stack, one frame a line.
std::string stack_trace();

// Installs the thread panic handler that logs a failure escaping a thread
// with a stack trace and then calls `previous`. Returns the installed handler
// so that a later hook can keep and call it in turn.
dori::thread::PanicHandler install_panic_hook(dori::thread::PanicHandler previous);

}  // namespace dori_system::log
