#pragma once
// Replies of the loopback fixture server that wait until the test lets them
// go: what the launcher does while a request is on its way.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>

#include "dori/testsupport/fixture_server.hpp"

namespace dori_launcher::testing {

// Replies held until the test lets them go, counting the requests that
// came and the most that waited at once.
struct HeldReplies {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int waiting = 0, most = 0, total = 0;
  std::string body = R"({"items":[]})";
  int status = 200;

  dori::testsupport::Reply answer() {
    std::unique_lock lock(mutex);
    ++total;
    most = std::max(most, ++waiting);
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    --waiting;
    return dori::testsupport::Reply::json(body, status);
  }
  int count() {
    std::lock_guard lock(mutex);
    return total;
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

// Lets held replies go when the test ends, however it ends: the server's
// threads never wait on a test that is gone.
struct ReleasedAtEnd {
  HeldReplies& held;
  ~ReleasedAtEnd() { held.release(); }
};

}  // namespace dori_launcher::testing
