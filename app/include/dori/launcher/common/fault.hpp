#pragma once
// Program errors of the launcher itself: a broken invariant ("the shell is
// built"), a call from the wrong thread. They unwind like any exception;
// the start-up hand-off, the event loop and the named threads catch them at
// their boundary. A few are fatal and end the process at once.

#include <stdexcept>
#include <string>
#include <string_view>

namespace dori_launcher {

class Fault : public std::logic_error {
 public:
  explicit Fault(const std::string& message, const char* file = __builtin_FILE(), int line = __builtin_LINE());

  // "file:line" of the code that raised it.
  const std::string& where() const { return where_; }
  // The stack when it was raised, one frame a line.
  const std::string& stack() const { return stack_; }

 private:
  std::string where_;
  std::string stack_;
};

// Logs "[ERROR] {message}" and ends the process (abort).
[[noreturn]] void fatal(std::string_view message);

}  // namespace dori_launcher
