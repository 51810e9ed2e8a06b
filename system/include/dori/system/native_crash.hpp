#pragma once
// Files of the native crash check in the `logs` folder of the data folder.

#include <filesystem>

namespace dori_core {
struct Env;
}

namespace dori_system::native_crash {

// {data folder}/logs/safe-graphics.txt: the marker of the safe graphics mode.
std::filesystem::path safe_graphics_path(const dori_core::Env& env);
// {data folder}/logs/reported-native-crashes.txt: crash logs already reported.
std::filesystem::path reported_list_path(const dori_core::Env& env);

}  // namespace dori_system::native_crash
