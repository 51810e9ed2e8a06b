#pragma once
// The saved servers (config/servers.json) and the recent game starts
// (config/quick_launch.json).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::settings {

struct SavedServer {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::string host;
  std::int32_t port = 0;
  std::optional<std::string> instance_id;
  // Every other member of the entry, in file order.
  Json extra = Json::object();

  // Never fails: an unusable file gives an empty list. A missing file is
  // created, seeded with the partner server unless a quick launch already
  // joined a server. Entries come back with their addresses normalised.
  static std::vector<SavedServer> load_all(const std::filesystem::path& data_dir);
  // The entries of a servers file's text in file order, as written (not
  // normalised); an unusable text gives an empty list.
  static std::vector<SavedServer> parse_all(std::string_view text);
  static dori::Status save_all(const std::filesystem::path& data_dir, const std::vector<SavedServer>& servers);
  // Replaces the entries with the server's id (or every entry without an id
  // when it has none) by the normalised server and saves the list.
  static dori::Status update(const std::filesystem::path& data_dir, const SavedServer& server);
};

struct QuickLaunch {
  std::optional<std::string> instance_id;
  std::optional<std::string> server_address;
  std::int64_t last_launched_epoch_millis = 0;
  // Every other member of the entry, in file order.
  Json extra = Json::object();

  static constexpr std::size_t kMaxEntries = 6;

  // Never fails: an unusable file gives an empty list. Newest first.
  static std::vector<QuickLaunch> load(const std::filesystem::path& data_dir);
  static dori::Status save(const std::filesystem::path& data_dir, const std::vector<QuickLaunch>& entries);
  // Puts this start at the front (dropping an older entry of the same profile
  // and server) and keeps the newest six; a failed save is logged.
  static void record(const std::filesystem::path& data_dir, const std::string& instance_id,
                     const std::optional<std::string>& server_address);
};

// {data}/config/servers.json.
std::filesystem::path servers_path(const std::filesystem::path& data_dir);

// A fresh random version-4 UUID in lower-case hyphenated form, from the
// system's entropy source.
dori::Result<std::string> random_uuid();

namespace detail {
// The entropy call behind random_uuid, with getrandom's signature; nullptr
// restores the real one. Returns the previous one. Tests only.
using EntropyFn = ssize_t (*)(void* buffer, std::size_t length, unsigned flags);
EntropyFn set_entropy_for_tests(EntropyFn fn);
}  // namespace detail

}  // namespace dori_core::settings
