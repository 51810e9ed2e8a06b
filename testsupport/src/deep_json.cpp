/*
 * Builds JSON text for depth and size tests and runs work on a thread whose stack size is fixed.
 */
#include "dori/testsupport/deep_json.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

namespace dori::testsupport {

std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

std::string deep_member(const std::string& key, std::size_t levels) {
  return "{\"" + key + "\":" + nested_arrays(levels) + ",\"after\":0}";
}

// Gives bare members without the enclosing braces: a count of 2 gives "k0":0,"k1":1, and 0 gives
// an empty string.
std::string many_members(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
  }
  return out;
}

void run_on_worker(const std::function<void()>& work) {
  // 8 MiB (8 * 1048576 bytes), so how deep recursion can go doesn't hang on the caller's own
  // stack.
  constexpr std::size_t kStackBytes = 8u << 20;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kStackBytes), 0);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
      },
      const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attr);
  ASSERT_EQ(started, 0);
  // The worker holds only a pointer to `work`, so the caller's object must outlive it; joining
  // here ensures that.
  pthread_join(thread, nullptr);
}

}  // namespace dori::testsupport
