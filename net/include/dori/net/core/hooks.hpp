#pragma once
// What the service client asks of the application: running work on the UI
// thread.

#include <functional>

namespace dori_net::core {

class Hooks {
 public:
  virtual ~Hooks() = default;
  // Runs `task` on the UI thread, later; callable from any thread.
  virtual void run_later(std::function<void()> task) = 0;
};

}  // namespace dori_net::core
