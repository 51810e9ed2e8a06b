#pragma once
// The catalogue's item files (pictures, textures, models, animations),
// addressed by content: a file id is the SHA-256 of the file's bytes as 64
// lower-case hexadecimal digits. Verified files are kept in
// cache/cosmetics/files under their id; a provisional file the service marks
// with "X-Dori-Preview" is kept beside it as "{id}.preview" and asked for
// again once 300 s old. These block on the network: worker threads only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"

namespace dori_core::data::catalog {

namespace detail {
inline constexpr char kPlaceholderBytes[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x60\x60\x60\x60\x00\x00\x00\x05"
    "\x00\x01\xa5\xf6\x45\x40\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
}  // namespace detail

// A PNG of one fully transparent pixel (8-bit RGBA), 70 bytes: what a
// picture slot shows when its file cannot be had.
inline constexpr std::string_view PLACEHOLDER_PNG(detail::kPlaceholderBytes, 70);

// A provisional file is kept only up to this size, and only when it is a
// PNG or GIF picture.
inline constexpr std::size_t kProvisionalLimit = 8ull << 20;
// How long a provisional file stands in for its id before it is asked for
// again.
inline constexpr std::int64_t kProvisionalSeconds = 300;

struct Download {
  std::uint16_t status = 0;
  bool provisional = false;  // the answer carried "X-Dori-Preview"
  std::string body;          // read only for status 200, at most 256 MiB
};

// One GET with a 60 s agent, the bearer token when there is one.
dori::Result<Download> download_file(const std::optional<std::string>& session_token, const std::string& url);

// Whether the text is a file id: 64 characters 0-9 and a-f.
bool is_file_id(std::string_view file_id);

// The local path of the item file, downloaded and checked first when
// needed; none when it cannot be had. A provisional file is handed out only
// when `accept_provisional` (pictures): meshes, models and animations ask
// for verified files.
std::optional<std::filesystem::path> fetch_file(const std::filesystem::path& data_dir, std::string_view file_id,
                                                bool accept_provisional);

// The file's bytes (through `fetch_file`), else a copy of PLACEHOLDER_PNG.
std::string file_or_placeholder(const std::filesystem::path& data_dir, std::string_view file_id,
                                bool accept_provisional = true);

}  // namespace dori_core::data::catalog
