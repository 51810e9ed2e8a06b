/*
 * Keeps a list of modpack names in a profile folder as a JSON array, and reads a title from a
 * second JSON file beside it. Readers treat an absent, oversized or unparsable file as having
 * nothing in it. Adding a name holds a lock while it reads the list, moves an unusable file out of
 * the way and writes the longer list back.
 */
#include "dori/core/modpack/profile_packs.hpp"

#include <algorithm>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::modpack {
namespace {

constexpr const char* kAdded = "dori-modpacks.json";
constexpr const char* kApplied = "applied-modpack.json";
// Far above any real list; larger files are not read.
constexpr std::size_t kMaxBytes = 4u << 20;

bool read_names(const Json& v, std::vector<std::string>& out) { return record_io::read_field(v, out); }

std::vector<std::string> names_in(const std::string& bytes) {
  return record_io::parse_record<std::vector<std::string>>(bytes, read_names).value_or(std::vector<std::string>{});
}

}  // namespace

std::optional<std::string> applied_title(const std::filesystem::path& profile_dir) {
  auto bytes = folder_io::read_beneath(profile_dir, kApplied, kMaxBytes);
  if (!bytes) return std::nullopt;
  Json v;
  if (!gson::parse_strict(*bytes, v) || !v.is_object()) return std::nullopt;
  const auto title = v.find("title");
  if (title == v.end() || !title->is_string()) return std::nullopt;
  return title->get<std::string>();
}

std::vector<std::string> added_modpacks(const std::filesystem::path& profile_dir) {
  auto bytes = folder_io::read_beneath(profile_dir, kAdded, kMaxBytes);
  return bytes ? names_in(*bytes) : std::vector<std::string>{};
}

dori::Status record_added_modpack(const std::filesystem::path& profile_dir, const std::string& name) {
  // Held from the read to the write, so two callers adding names at once can't each write back a
  // list that lacks the other's.
  files::PathLock lock(profile_dir / kAdded);
  auto dir = folder_io::open_last_step(profile_dir, true);
  if (!dir) return dir.error();
  std::vector<std::string> names;
  if (auto bytes = folder_io::read_regular(dir->get(), kAdded, kMaxBytes)) names = names_in(*bytes);
  // A name already listed ends the call with success and leaves the file untouched.
  if (std::find(names.begin(), names.end(), name) != names.end()) return dori::ok();
  names.push_back(name);
  const auto usable = [](const std::string& bytes) {
    return record_io::parse_record<std::vector<std::string>>(bytes, read_names).has_value();
  };
  // An unparsable file was read above as an empty list, so writing without this step would replace
  // its contents with the new name alone. A failure here stops the write.
  if (auto kept = folder_io::set_aside_if_unusable(dir->get(), kAdded, (profile_dir / kAdded).string(), usable,
                                                   kMaxBytes);
      !kept)
    return kept;
  // With the replace handler, bytes in a name that are not UTF-8 are written as the replacement
  // character; the default handler would throw.
  return folder_io::write_at(dir->get(), kAdded, Json(names).dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace dori_core::modpack
