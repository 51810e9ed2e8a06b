#pragma once
// Which executable is the installed launcher, whether this process was
// started by the switch into an installer-free build, and the folder of
// those builds.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace dori_core {
struct Env;
}

namespace dori_system::app_update {

struct InstallInfo {
  // The installed launcher's executable; absent outside an installation.
  std::optional<std::filesystem::path> installed_exe;
  // The version given with "--app-hop=", only in a process the hop started.
  std::optional<std::string> app_hop;
};

// Platform name of the packages of this build.
inline constexpr const char* kPlatformName = "linux-x64";

// The install info of this process: "--installed-exe=" and "--app-hop="
// arguments, else the running executable when a manifest lies beside it.
// Empty outside an installation.
InstallInfo find_install(std::span<const std::string> args);
// The same for an executable path, as read from /proc/self/exe.
InstallInfo install_of(const std::filesystem::path& exe, std::optional<std::string> hop);

// {data folder}/launcher-native
std::filesystem::path native_dir(const dori_core::Env& env);
// "-native-linux-x64.zip"
std::string native_package_suffix();

// Deletes the version folders in launcher-native except `keep`; plain files
// (current.txt, markers) stay. Errors are ignored.
void remove_unpacked_versions(const dori_core::Env& env, const std::optional<std::string>& keep);

}  // namespace dori_system::app_update
