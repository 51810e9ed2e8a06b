#pragma once
// Small files of our own that grow by whole lines and are read back whole.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "dori/result.hpp"

namespace dori_core::files {

// Appends the line and one LF in a single write, creating the file
// (permissions 0666 before the process umask).
dori::Status append_line(const std::filesystem::path& path, std::string_view line);

// The whole file when it holds at most `max_bytes`; a larger file is an
// error, so a caller never parses more than it planned for.
dori::Result<std::string> read_at_most(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace dori_core::files
