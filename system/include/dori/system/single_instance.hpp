#pragma once
// One launcher per data folder. The first process locks `launcher.lock` and
// listens on a loopback port named in `launcher.port`; a later start hands its
// request ("show" or "launch {target}") to that instance and ends.
//
// A request line is "{secret} {request}\n" (the secret alone asks to show),
// so that only this user's processes can drive the running launcher. The
// owner-only file `launcher.secret` holds "{port} {secret}", written in one
// rename once the listener accepts; a later start sends the secret only to
// the port named with it, never to a port file left by an earlier instance.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/system/unique_fd.hpp"

namespace dori_system::single_instance {

// The exclusive lock on `launcher.lock`; it lasts as long as this handle.
struct LockHandle {
  UniqueFd file;
};

enum class Next {
  GoOn,  // run the launcher
  Stop,  // another instance runs; the request went to it where possible
};

struct Acquired {
  Next next = Next::GoOn;
  // Present when this process is the running instance. GoOn without a lock
  // means the lock could not be set up and the launcher runs unprotected.
  std::optional<LockHandle> lock;
  // With Stop: whether the running instance took the request. A later start
  // tells the user when it did not, so the request is never lost silently.
  bool delivered = false;
};

// Takes the lock for `data_dir` and starts the listener thread, or hands
// `request` to the instance that holds it. Never fails.
Acquired acquire(const std::filesystem::path& data_dir, std::string_view request);

// Install or replace the handlers called on the listener thread; an empty
// function removes the handler, and requests for it are then dropped.
void on_show(std::function<void()> handler);
void on_launch(std::function<void(const std::string& target)> handler);

// The listener loop: serves requests that carry `secret` until accepting a
// connection fails. Runs on the thread "dori-single-instance".
void listen(UniqueFd listener, std::string secret);

}  // namespace dori_system::single_instance
