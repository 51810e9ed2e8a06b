// Installs the guards' handler at start: a guard failure fails the running
// test, naming the call or the host; a sanitized build prints the caller's
// stack beside it.

#include <gtest/gtest.h>

#include <string_view>

#include "dori/guards.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORI_GUARD_STACKS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define DORI_GUARD_STACKS 1
#endif
#ifdef DORI_GUARD_STACKS
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

void fail_running_test(std::string_view message) {
  ADD_FAILURE() << message;
#ifdef DORI_GUARD_STACKS
  __sanitizer_print_stack_trace();
#endif
}

[[maybe_unused]] const bool g_installed = [] {
  dori::guards::set_handler(&fail_running_test);
  return true;
}();

}  // namespace
