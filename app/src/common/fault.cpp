#include "dori/launcher/common/fault.hpp"

#include <cstdlib>

#include "dori/system/log.hpp"

namespace dori_launcher {

Fault::Fault(const std::string& message, const char* file, int line)
    : std::logic_error(message), where_(std::string(file) + ":" + std::to_string(line)), stack_(dori_system::log::stack_trace()) {}

void fatal(std::string_view message) {
  // Written on this thread: a line still queued would end with the process.
  dori_system::log::write_line_now("[ERROR] " + std::string(message), true);
  std::abort();
}

}  // namespace dori_launcher
