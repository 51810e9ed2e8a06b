#pragma once
// The one download routine of the self-update: the Dori server's mirror
// first, then GitHub, resuming with a range request, giving up on a stalled
// connection, and checked against the release's SHA-256.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_system::update_service {

struct Progress {
  std::string file;          // the asset name
  std::int64_t done = 0;     // bytes in the file, the resumed part included
  std::int64_t total = 0;    // below 1 when unknown
  std::int64_t speed = 0;    // bytes per second over this attempt
  std::uint32_t attempt = 1;
};
using ProgressFn = std::function<void(const Progress&)>;

inline constexpr int kDownloadAttempts = 5;

// Downloads the asset into `destination` (callers pass a ".part" name and
// rename it themselves). An asset without a 64-hex SHA-256 is refused before
// anything is fetched: nothing unchecked is ever written.
dori::Status download(const UpdateService& us, const Asset& asset, const std::filesystem::path& destination,
                      const ProgressFn& progress);

// The file's SHA-256 as 64 lower-case hex digits.
dori::Result<std::string> sha256_file(const std::filesystem::path& path);
// The SHA-256 of bytes in memory as lower-case hex.
std::string sha256_hex(std::string_view bytes);
// True when the file has the asset's size and its (64-hex) digest.
bool file_has_sha256(const std::filesystem::path& path, const Asset& asset);

}  // namespace dori_system::update_service
