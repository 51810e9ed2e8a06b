/*
 * Sets fast_text_lookup to false in a profile's config/immediatelyfast.json and keeps the other
 * keys. The current value is read, changed in memory and written back; a failure at any step ends
 * in a logged warning and is not passed to the caller.
 */
#include <cerrno>

#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/core/folder_io.hpp"
#include "mods/profile_config.hpp"

namespace dori_core::mods {
namespace {

using detail::kMaxConfigBytes;

constexpr std::string_view kFileName = "immediatelyfast.json";

// The file's value, or an empty object when there is no regular file.
dori::Result<Json> current_value(int profile) {
  auto config = folder_io::open_subfolder(profile, "config", false);
  if (!config) {
    if (config.error().code == std::errc::no_such_file_or_directory) return Json::object();
    return config.error();
  }
  const auto st = folder_io::stat_at(config->get(), std::string(kFileName), false);
  // A link or a folder at that name counts as no file, just as a missing one does.
  if (!st || !S_ISREG(st->st_mode)) return Json::object();
  auto text = folder_io::read_regular(config->get(), kFileName, kMaxConfigBytes);
  if (!text) return text.error();
  return parse_json(*text);
}

dori::Status turn_off(const fs::path& profile_dir) {
  auto profile = folder_io::open(profile_dir);
  if (!profile) return profile.error();
  auto value = current_value(profile->get());
  if (!value) return value.error();
  // Valid JSON such as [] is refused here, so it is not overwritten.
  if (!value->is_object()) return dori::Error("not an object");
  const auto it = value->find("fast_text_lookup");
  // Already off means no write. A missing key, true or a non-boolean such as 0 is replaced.
  if (it != value->end() && it->is_boolean() && !it->get<bool>()) return dori::ok();
  (*value)["fast_text_lookup"] = false;
  auto config = folder_io::open_subfolder(profile->get(), "config", true);
  if (!config) return config.error();
  return folder_io::write_at(config->get(), std::string(kFileName),
                            value->dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

void fix_immediatelyfast_config(const fs::path& profile_dir) {
  if (auto st = turn_off(profile_dir); !st) {
    log_warn("Couldn't set ImmediatelyFast's fast_text_lookup off: " + st.error().full());
  }
}

}  // namespace dori_core::mods
