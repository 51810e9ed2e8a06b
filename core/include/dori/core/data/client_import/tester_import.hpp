#pragma once
// File steps of bringing profiles and personal files from one data folder
// into another: merging folders without replacing anything, moving items,
// and the import log, logs/tester-import.log.

#include <filesystem>
#include <string_view>

namespace dori_core::data::client_import {

// Copies into `target` every regular file of `source` it lacks and merges
// the folders, recursively; existing target files are never replaced and
// links are never followed. `.import.lock`, `imported-profiles.txt` and
// `.imported-from-normal` stay behind. Errors are ignored.
void merge_tree(const std::filesystem::path& source, const std::filesystem::path& target);

// Appends the line to {data}/logs/tester-import.log; errors are ignored.
void append_import_log(const std::filesystem::path& data_dir, std::string_view line);

// Renames `source` to `target`, creating the target's folder. A failure is
// logged as "{source} not moved (retried next start): {error}".
bool move_item(const std::filesystem::path& data_dir, const std::filesystem::path& source,
               const std::filesystem::path& target);

}  // namespace dori_core::data::client_import
