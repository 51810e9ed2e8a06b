// Installs the guards' handler at start: a guard failure fails the running
// test, naming the call or the host.

#include <gtest/gtest.h>

#include <string_view>

#include "dori/guards.hpp"

namespace {

void fail_running_test(std::string_view message) { ADD_FAILURE() << message; }

[[maybe_unused]] const bool g_installed = [] {
  dori::guards::set_handler(&fail_running_test);
  return true;
}();

}  // namespace
