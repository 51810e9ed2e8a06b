#pragma once
// Shared pieces of the library, natives and asset steps: names and paths from
// downloaded metadata are checked before they become file names, and
// libraries without a checksum are checked against their repository's.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::launch::detail {

namespace fs = std::filesystem;

// The operating system name that library rules and natives are read for.
inline constexpr const char* kOsName = "linux";

// Maven coordinates split at every ":".
std::vector<std::string_view> split_coordinates(std::string_view name);

// A relative path of plain steps ("org/x/y.jar"). Nothing when the text is
// absolute, starts with a drive letter, holds a backslash, NUL or a ".."
// step, or has no step at all; empty and "." steps are dropped.
std::optional<fs::path> contained_path(std::string_view text);


// group/path/artifact/version/artifact-version[-classifier].jar, or nothing
// when a coordinate could lead out of the repository layout.
std::optional<std::string> maven_path(std::string_view group, std::string_view artifact, std::string_view version,
                                      std::string_view classifier);

// The entry's "url" when it is a text, else the Fabric Maven repository,
// ending with "/".
std::string repository_base(const Json& entry);

// The member of an object, or nullptr.
const Json* member(const Json* object, const char* key);
const Json* member(const Json& object, const char* key);
// The member when it is a text, or nullptr.
const std::string* text_member(const Json* object, const char* key);
// A JSON integer that fits a signed 64-bit number.
std::optional<std::int64_t> int64_of(const Json* value);

// "http://host" URLs count as safe only for loopback hosts.
bool is_https_or_loopback(std::string_view url);

// The lower-case SHA-1 at the start of a published ".sha1" text.
std::optional<std::string> parse_published_sha1(std::string_view text);

// Lower-case hexadecimal digits of a SHA-1, 40 of them.
bool is_sha1_hex(std::string_view text);

// Downloads a library jar. With no checksum in the metadata, the one
// published beside it ("{url}.sha1") is fetched and checked, and kept as
// "{path}.sha1" so later starts can check the jar without the network.
dori::Status download_library(const Env& env, const std::string& url, const fs::path& path,
                              const std::optional<std::string>& sha1, std::int64_t size,
                              const std::function<void(std::uint64_t)>& progress);

// The bytes of a library jar already in place as download_library takes it
// without the network: a regular file below the opened libraries folder
// `root` (named `root_path`), reached without following a link, recorded as
// verified against the metadata's checksum or, without one, the kept one.
// Nothing when the jar is to be checked or fetched.
std::optional<std::uint64_t> library_in_place(const Env& env, int root, const fs::path& root_path,
                                              const fs::path& path, const std::optional<std::string>& sha1,
                                              std::int64_t size);

// A text cut to at most 120 bytes, for log lines about hostile input.
std::string clip(std::string_view text);

}  // namespace dori_core::launch::detail
