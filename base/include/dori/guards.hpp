#pragma once
// Checks the test tree makes on every run: no blocking work on the thread
// that runs the interface, and no host but this machine. Builds with
// DORI_NO_GUARDS (the release build: CMake's DORI_GUARDS off) compile the
// checks out; marking the interface's thread stays, it costs one
// thread-local flag.

#include <string_view>

#ifndef DORI_NO_GUARDS
#define DORI_GUARDS 1
#endif

namespace dori::thread {

class UiThreadMark;

// The calling thread runs the interface while the mark lives: the event
// loop's run, and headless runs of posted tasks, events and frame pulses.
// Marks nest.
[[nodiscard]] UiThreadMark mark_ui_thread();
// True while the calling thread is marked.
bool on_ui_thread();

class UiThreadMark {
 public:
  ~UiThreadMark();
  UiThreadMark(const UiThreadMark&) = delete;
  UiThreadMark& operator=(const UiThreadMark&) = delete;

 private:
  friend UiThreadMark mark_ui_thread();
  UiThreadMark();
  bool was_;
};

// Quiets note_blocking on this thread while it lives: only for the small
// records of the launcher's own config/ folder that a page reads as it is
// built.
class AllowBlocking {
 public:
  AllowBlocking();
  ~AllowBlocking();
  AllowBlocking(const AllowBlocking&) = delete;
  AllowBlocking& operator=(const AllowBlocking&) = delete;
};

#ifdef DORI_GUARDS
// Called by every call that may wait for a file or the network: on the
// interface's thread it reports "<what> <detail>" to the guard handler.
void note_blocking(std::string_view what, std::string_view detail = {});
#else
inline void note_blocking(std::string_view, std::string_view = {}) {}
#endif

}  // namespace dori::thread

namespace dori::guards {

// Receives each guard failure as one sentence. Without one (the launcher
// program of the test tree) a refused host is one line on standard error
// starting with kFailureLine, and blocking calls go unreported.
using Handler = void (*)(std::string_view message);
void set_handler(Handler handler);

inline constexpr std::string_view kFailureLine = "Guard failure: ";

// True for "localhost" (any case), 127.0.0.0/8 and ::1 (bracketed or not).
bool is_loopback_host(std::string_view host);
// The host of "host", "host:port", "[v6]:port" or "user@host:port"; none
// for an unclosed bracket.
std::string_view authority_host(std::string_view authority);

#ifdef DORI_GUARDS
// False, after reporting it, when `host` is not this machine: `what` names
// the caller ("HTTP request", "server ping"...).
bool admit_host(std::string_view what, std::string_view host);
#else
inline bool admit_host(std::string_view, std::string_view) { return true; }
#endif

}  // namespace dori::guards
