/*
 * Builds the paths of the safe graphics marker, which check_previous_run writes and reads, and of
 * the list of reported logs, which it only reads; no file is touched here.
 */
#include "dori/system/native_crash/native_crash.hpp"

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"

namespace dori_system::native_crash {

std::filesystem::path safe_graphics_path(const dori_core::Env& env) {
  return dori_core::files::data_dir(env) / "logs" / "safe-graphics.txt";
}

std::filesystem::path reported_list_path(const dori_core::Env& env) {
  return dori_core::files::data_dir(env) / "logs" / "reported-native-crashes.txt";
}

}  // namespace dori_system::native_crash
