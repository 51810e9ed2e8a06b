#pragma once
// The in-game modules the client mod reports as switched on.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dori_launcher::app {

// The names in <game folder>/config/dado-divovu/active-modules.txt, one a
// line, trimmed, empty lines dropped, in file order; none when the file
// cannot be read, is not a regular file reached without a link, is larger
// than 64 KiB or is not UTF-8. Reads a file.
std::optional<std::vector<std::string>> read_active_modules(const std::filesystem::path& game_dir);

}  // namespace dori_launcher::app
