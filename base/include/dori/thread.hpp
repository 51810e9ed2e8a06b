#pragma once
// Named detached threads whose failures end only themselves.

#include <functional>
#include <string>

#include "dori/result.hpp"

namespace dori::thread {

// Called with the thread's name and the failure's description when work on a
// thread started here (or wrapped by `guard`) throws.
using PanicHandler = std::function<void(const std::string& thread_name, const std::string& what)>;

void set_panic_handler(PanicHandler handler);
// The handler installed now (empty when none is).
PanicHandler panic_handler();

// Starts `work` on a new detached thread. `name` is set as the system thread
// name (cut to 15 bytes, the Linux limit) and is what `current_name` reports.
// An exception escaping `work` is reported to the panic handler and ends
// only that thread. Fails when the thread cannot be created.
Status spawn_detached(std::string name, std::function<void()> work);
// As `spawn_detached`, the new thread first running behind the interactive
// ones (`run_behind_interactive`): work no frame should wait behind.
Status spawn_behind(std::string name, std::function<void()> work);

// Runs the calling thread behind the interactive ones: background work
// (reading files, decoding pictures) takes the cores the UI thread leaves,
// so a frame is not held up by a burst of such threads on a small machine.
// Ten levels nicer than it was, at most the nicest; once per thread (a
// second call changes nothing). Returns the niceness it runs at now.
int run_behind_interactive();

// Reports the exception now being handled to the panic handler; call it
// only inside a catch block. `place` names where it was caught (an event
// loop step or the task that was running); the handler reads it through
// `panic_place`.
void report_caught(const std::string& place);

// Inside a panic handler: where the failure was caught; empty when it ended
// a thread started (or a call wrapped) here.
const std::string& panic_place();

// Runs `work` on the calling thread, reporting an escaping exception to the
// panic handler instead of letting it leave. Returns false when it threw.
bool guard(const std::function<void()>& work);

// The name given to this thread (its first 64 bytes): "main" on the main
// thread when unnamed, "?" on any other unnamed thread.
std::string current_name();
void set_current_name(const std::string& name);

}  // namespace dori::thread
