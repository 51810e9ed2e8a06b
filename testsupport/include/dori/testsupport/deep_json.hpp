#pragma once
// Deeply nested and very wide JSON for the readers' limit tests, and a worker
// thread with the stack a Linux thread gets by default to read it on.

#include <cstddef>
#include <functional>
#include <string>

namespace dori::testsupport {

// Far deeper than any reader takes, and deep enough that a walk recursing
// once per level overflows the worker's stack.
inline constexpr std::size_t kDeepLevels = 100'000;

// `levels` arrays nested in each other: "[[...]]".
std::string nested_arrays(std::size_t levels);

// The same inside an object member followed by a second member
// ({"key":[[...]],"after":0}): adding the second member makes the JSON
// library copy the first one, level by level.
std::string deep_member(const std::string& key, std::size_t levels);

// `count` object members "k0":0,"k1":1,... separated by commas, without the
// braces around them.
std::string many_members(std::size_t count);

// Runs `work` on a new thread with an 8 MiB stack and waits for it. Fails the
// current test when the thread cannot be started.
void run_on_worker(const std::function<void()>& work);

}  // namespace dori::testsupport
