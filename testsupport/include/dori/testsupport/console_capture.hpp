#pragma once
// Capturing the console around code that logs. The log writes its console
// copies on its own thread, so a line logged earlier (by this test or the one
// before) may still be on its way when a capture starts; these wait for it
// first, so it reaches the console outside the capture. Header only: its users
// link the core library.

#include <gtest/gtest.h>

#include "dori/core/log_file.hpp"

namespace dori::testsupport {

inline void capture_stdout() {
  dori_core::flush_log();
  ::testing::internal::CaptureStdout();
}

inline void capture_stderr() {
  dori_core::flush_log();
  ::testing::internal::CaptureStderr();
}

}  // namespace dori::testsupport
