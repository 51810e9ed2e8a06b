/*
 * Sends log lines to the console and, with a time in front, to the log file through one shared
 * sink. info and warn build a prefixed line and queue it, whereas the panic hook uses the
 * immediate path so that its lines are out before the process can end. flush and set_log_path act
 * on the same logging state.
 */
#include "dori/system/log.hpp"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/log_file.hpp"

namespace dori_system::log {
namespace {

dori_core::LogSink& sink() {
  // Never destroyed: a line logged during static destruction still finds it.
  static auto* const s = new dori_core::LogSink;
  return *s;
}

// The local wall-clock time as HH:MM:SS.mmm.
std::string time_text() {
  const std::int64_t millis = dori::clock::now_millis();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  const int rest = static_cast<int>(millis % 1000);
  std::tm local{};
  // A failed conversion leaves zeros, so the line is still logged, with the time 00:00:00 and the
  // real milliseconds.
  if (localtime_r(&seconds, &local) == nullptr) local = std::tm{};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, rest);
  return buf;
}

// The console copy and the file copy of `line`, handed to the writer thread
// or, with `now`, written before returning.
void put_line(std::string_view line, bool to_stderr, bool now) {
  std::string console(line);
  console += '\n';
  std::FILE* stream = to_stderr ? stderr : stdout;
  // Only the file copy carries the time. The lambda refers to `console`, a local, so it must be
  // called before put_line returns.
  const auto file_line = [&] { return "[" + time_text() + "] " + console; };
  if (now) {
    sink().append_now(stream, console, file_line);
  } else {
    sink().append(stream, console, file_line);
  }
}

}  // namespace

// One line per frame, innermost first, cut off after 128 frames.
std::string stack_trace() {
  void* frames[128];
  const int count = ::backtrace(frames, 128);
  // The names come in a single malloc block, so freeing the array frees them all. The result is
  // null when memory is short, and then the raw addresses are printed instead.
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += '\n';
    if (symbols) {
      out += symbols.get()[i];
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%p", frames[i]);
      out += buf;
    }
  }
  return out;
}

void write_line(std::string_view line, bool to_stderr) { put_line(line, to_stderr, false); }

void write_line_now(std::string_view line, bool to_stderr) { put_line(line, to_stderr, true); }

void info(std::string_view message) {
  std::string line = "[INFO] ";
  line += message;
  write_line(line, false);
}

void warn(std::string_view context, std::string_view failure) {
  std::string line = "[WARN] ";
  line += context;
  line += ": ";
  line += failure;
  write_line(line, true);
}

void warn(std::string_view context, const dori::Error& failure) { warn(context, failure.full()); }

void set_log_path(const std::filesystem::path& path) {
  sink().set_path(path);
}

void flush() { dori_core::flush_log(); }

// Both an unset path and an empty one count as having no file.
bool has_log_file() {
  const auto path = sink().path();
  return path && !path->empty();
}

// Takes over `previous`, which may be empty, and returns a copy of the hook it installed.
dori::thread::PanicHandler install_panic_hook(dori::thread::PanicHandler previous) {
  dori::thread::PanicHandler hook = [previous = std::move(previous)](const std::string& thread_name,
                                                                     const std::string& what) {
    // Written before the hook returns: the failure may end the process next.
    write_line_now("Uncaught exception on thread " + thread_name + ":", true);
    // C++ exceptions carry no source location.
    write_line_now("panicked at <unknown location>:\n" + what + "\n" + stack_trace(), true);
    // Runs last, so the lines above are written even if the earlier handler doesn't return.
    if (previous) previous(thread_name, what);
  };
  dori::thread::set_panic_handler(hook);
  return hook;
}

}  // namespace dori_system::log
