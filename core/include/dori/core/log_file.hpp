#pragma once

#include <filesystem>
#include <string_view>

namespace dori_core {

// Opens `path` for appending (created 0666 before the mask), writes `bytes`
// and closes it; failures are ignored. Shared by both log writers.
void append_log_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace dori_core
