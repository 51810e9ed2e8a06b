/*
 * Brings data from one folder into another by copying or moving, with failed moves noted in a log.
 * merge_tree copies what the target lacks and leaves the source as it was, while move_item renames
 * a single item and reports a failure through append_import_log and its result.
 */
#include "dori/core/data/client_import/tester_import.hpp"

#include <array>
#include <string>
#include <system_error>

#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log_file.hpp"

namespace dori_core::data::client_import {

namespace fs = std::filesystem;

namespace {

// The recursion checks this list in each folder, so these names are skipped at every depth.
constexpr std::array<std::string_view, 3> kLeftBehind = {".import.lock", "imported-profiles.txt",
                                                         ".imported-from-normal"};

}  // namespace

void merge_tree(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // Opened only to see whether the source can be read. A missing or unreadable one ends the call
  // before the target folder is created.
  fs::directory_iterator probe(source, ec);
  if (ec) return;
  fs::create_directories(target, ec);
  files::DirEntries entries(source);
  while (auto entry = entries.next()) {
    if (std::find(kLeftBehind.begin(), kLeftBehind.end(), entry->file_name) != kLeftBehind.end()) continue;
    const fs::path from = entry->path();
    const fs::path to = target / entry->file_name;
    // Links are not followed, so links in the source are neither copied nor entered. On the target
    // side even a dangling link counts as existing and is left alone.
    const auto type = fs::symlink_status(from, ec).type();
    if (type == fs::file_type::directory) {
      merge_tree(from, to);
    } else if (type == fs::file_type::regular && !fs::exists(fs::symlink_status(to, ec))) {
      fs::copy_file(from, to, ec);
    }
  }
}

void append_import_log(const fs::path& data_dir, std::string_view line) {
  const fs::path logs = data_dir / "logs";
  if (!files::create_dirs(logs)) return;
  append_log_file(logs / "tester-import.log", std::string(line) + "\n");
}

bool move_item(const fs::path& data_dir, const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // A rename replaces an existing file at the target and fails between file systems; after a
  // failure the source stays where it was.
  if (!ec) fs::rename(source, target, ec);
  if (!ec) return true;
  append_import_log(data_dir, source.string() + " not moved (retried next start): " + ec.message());
  return false;
}

}  // namespace dori_core::data::client_import
