#pragma once
// The author of an installed content file, as its row's author line shows it.

#include <filesystem>
#include <optional>
#include <string>

namespace dori_launcher::screens::instance::packs {

// The file's own authors, else the catalogue project's members; the empty
// text when neither is known. Blocks: worker threads only.
std::string lookup_author(const std::filesystem::path& path, const std::optional<std::string>& project_id);

}  // namespace dori_launcher::screens::instance::packs
