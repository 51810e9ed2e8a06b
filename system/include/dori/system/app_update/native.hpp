#pragma once
// Installer-free builds: a release's native package unpacked into
// launcher-native/{version}, checked against its manifest
// dori-launcher-app.json and named in current.txt, so that the next start
// switches to it. The "failed-{v}" and "booting-{v}" markers keep a build
// that does not start from being tried for ever.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/system/update_service/download.hpp"

namespace dori_system::update_service {
class UpdateService;
struct Asset;
}  // namespace dori_system::update_service

namespace dori_system::app_update {

using TextFn = std::function<void(std::string_view text)>;

inline constexpr const char* kManifestName = "dori-launcher-app.json";

// A version or asset name that stays one plain name: not empty, no '/', no
// '\' and no "..". Fails with "Not a plain file name: {}".
dori::Status check_plain_file_name(std::string_view name);
// An archive entry or manifest path that stays inside its folder.
bool is_plain_relative_path(std::string_view path);

// Downloads the package into updates/ and unpacks it.
dori::Status download_native(const update_service::UpdateService& us, const update_service::Asset& package,
                             const std::string& version, const TextFn& progress,
                             const update_service::ProgressFn& listener);
// Unpacks the archive into launcher-native/{version}, checks it and, when it
// passes, names it in current.txt and deletes the archive.
dori::Status unpack(const update_service::UpdateService& us, const std::filesystem::path& archive,
                    const std::string& version, const TextFn& progress);
// current.txt = version, through current.txt.tmp and a rename.
dori::Status write_current(const update_service::UpdateService& us, const std::string& version);
dori::Status clear_failed_marker(const update_service::UpdateService& us, const std::string& version);
dori::Status clear_booting_marker(const update_service::UpdateService& us, const std::string& version);

// Deletes a file; a missing one counts as deleted.
dori::Status remove_if_present(const std::filesystem::path& path);
// The executable the manifest of `build` names, when it is a regular file
// inside the folder.
std::optional<std::filesystem::path> manifest_binary(const std::filesystem::path& build);
dori::Status make_executable(const std::filesystem::path& path);
// current.txt names the version, its executable is there, and it never
// failed.
bool is_prepared(const update_service::UpdateService& us, const std::string& version);

}  // namespace dori_system::app_update
