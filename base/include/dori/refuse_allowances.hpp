#pragma once
// For tests of what the interface's thread reads: the guards of
// dori/guards.hpp without their allowance.

namespace dori::thread {

// While it lives, note_blocking reports on this thread inside an
// AllowBlocking too, so a test sees every file a step reads there.
class RefuseAllowances {
 public:
  RefuseAllowances();
  ~RefuseAllowances();
  RefuseAllowances(const RefuseAllowances&) = delete;
  RefuseAllowances& operator=(const RefuseAllowances&) = delete;
};

}  // namespace dori::thread
