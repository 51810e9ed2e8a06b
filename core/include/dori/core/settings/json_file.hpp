#pragma once
// The cached reader of small JSON state files, the active account and the
// per-account configuration folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::settings {

// The file's top-level object; an empty object on any failure. A damaged file
// is retried six times (10..60 ms apart) once per change of its stamp; on the
// UI thread it is not retried and stays to be retried by the next worker.
Json read_json_file(const std::filesystem::path& path);
// Replaces the file with `text` as a whole; a file read_json_file could not
// read is kept aside first, so a save never loses what was there.
dori::Status write_json_file(const std::filesystem::path& path, std::string_view text);

// The active account id (a copy), or nothing.
std::optional<std::string> active_account();

// {data}/config/{name}, or the active account's copy of it in
// {data}/config/accounts/{id}/ (taking over an older shared file once).
std::filesystem::path account_config_path(const std::filesystem::path& data_dir, const std::string& file_name);

// Stamps the time a cosmetic of `kind` was last equipped in locker-show.json.
void mark_locker_show(const std::filesystem::path& data_dir, const std::optional<std::string>& kind);

}  // namespace dori_core::settings

namespace dori_core::data::cape_library {

// Sets the process-wide active account id: the UUID without "-", lower-cased;
// nothing or white space only clears it.
void set_player(const std::optional<std::string>& uuid);

}  // namespace dori_core::data::cape_library
