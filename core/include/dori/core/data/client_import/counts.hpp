#pragma once
// What an import source holds: its mods, resource packs, shader packs and
// worlds, counted once per folder for the life of the process (any thread may
// ask), and the named folders of its game folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "dori/core/data/client_import/source.hpp"

namespace dori_core::data::client_import {

std::size_t count_mods(const Source& source, const std::filesystem::path& data_dir);
std::size_t count_resource_packs(const Source& source);
std::size_t count_shader_packs(const Source& source);
// The folders of the source's saves that hold a regular file level.dat.
std::size_t count_worlds(const Source& source);

// The folder `name` ("saves", "config") of the source's game folder. A Lunar
// Client profile below .lunarclient that has none with anything in it takes
// the one of the .minecraft beside .lunarclient when that one has entries.
std::optional<std::filesystem::path> source_folder(const Source& source, std::string_view name);

// A folder, not a link, with at least one entry.
bool is_nonempty_dir(const std::filesystem::path& path);

// The packs in a folder: entries named "*.zip" in any case, and folders
// holding `marker` ("pack.mcmeta", "shaders"). Links count for nothing.
std::size_t count_packs_in(const std::optional<std::filesystem::path>& folder, std::string_view marker);

namespace detail {
// Empties the count cache, for benchmarks that count the same tree again.
void forget_counts();
}  // namespace detail

}  // namespace dori_core::data::client_import
