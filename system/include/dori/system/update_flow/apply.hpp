#pragma once
// Running one launcher update: the installer-free switch first, then the
// release's Debian package through pkexec (or the desktop's package
// installer), then the restart.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/result.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_system::update_flow {

// True when an installer, the package installer's run or the restart into
// the new build started and the launcher is about to close or be replaced.
struct Outcome {
  bool handed_over = false;
};

using TextFn = std::function<void(std::string_view text)>;

// Runs the update to the release; an error is shown to the user as it is.
dori::Result<Outcome> apply(const update_service::UpdateService& us, const update_service::Release& release,
                            const TextFn& progress, const update_service::ProgressFn& listener);

// "Linux {release} x86_64, native, app {exe}, hop {hop}".
std::string describe_system(const update_service::UpdateService& us);

// The installer in updates/, downloaded unless it is already there with its
// SHA-256; the path and whether it was downloaded now.
dori::Result<std::pair<std::filesystem::path, bool>> download_installer(const update_service::UpdateService& us,
                                                                       const update_service::Asset& installer,
                                                                       const TextFn& progress, std::string_view text,
                                                                       const update_service::ProgressFn& listener);

// Opens the package with gdebi-gtk, mintinstall or xdg-open; true when one
// started.
bool open_in_package_installer(const update_service::UpdateService& us, const std::filesystem::path& package);

// The package file must be the Debian package the installed launcher came
// from (dpkg-deb -f {file} Package) before it is handed to pkexec.
dori::Status check_package(const update_service::UpdateService& us, const std::filesystem::path& package);

// The last line of the trimmed output, without a carriage return.
std::string last_line(std::string_view output);

}  // namespace dori_system::update_flow
