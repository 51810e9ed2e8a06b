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

// Starts `work` on a new detached thread. `name` is set as the system thread
// name (cut to 15 bytes, the Linux limit) and is what `current_name` reports.
// An exception escaping `work` is reported to the panic handler and ends
// only that thread. Fails when the thread cannot be created.
Status spawn_detached(std::string name, std::function<void()> work);

// Runs `work` on the calling thread, reporting an escaping exception to the
// panic handler instead of letting it leave. Returns false when it threw.
bool guard(const std::function<void()>& work);

// The name given to this thread (its first 64 bytes): "main" on the main
// thread when unnamed, "?" on any other unnamed thread.
std::string current_name();
void set_current_name(const std::string& name);

}  // namespace dori::thread
