#pragma once
// Facts about the running system and time texts that the self-update needs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace dori_system::platform {

// Milliseconds since 1970-01-01T00:00:00Z of an RFC 3339 time such as
// 2025-01-31T14:05:00.5+01:00; nothing for any other shape. Days 1 to 31 are
// accepted in every month (the count runs on into the next month).
std::optional<std::int64_t> parse_rfc3339_millis(std::string_view text);

// A file's modification time in milliseconds since 1970-01-01 UTC (links
// followed); nothing when it cannot be read or lies before 1970.
std::optional<std::int64_t> modified_millis(const std::filesystem::path& path);
// The same for a status already read.
std::optional<std::int64_t> modified_millis(const struct stat& st);

// The operating system's name as reports show it: "Linux".
inline constexpr const char* kOsName = "Linux";
// The kernel release (uname); empty when it cannot be read.
std::string os_version();
// The processor architecture (uname), such as "x86_64".
std::string machine();

}  // namespace dori_system::platform
