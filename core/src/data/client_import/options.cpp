/*
 * Reads "key:value" lines into a map that keeps keys in the order they first came and can write
 * them back as text. The bytes are checked as UTF-8, cut by text_lines and set one pair at a time,
 * so a second file read into the same map overrides the values of the first.
 */
#include "dori/core/data/client_import/options.hpp"

#include <fcntl.h>

#include "dori/core/data/client_import/scan.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::client_import {

void SettingsMap::set(std::string key, std::string value) {
  if (const auto it = index_.find(key); it != index_.end()) {
    entries_[it->second].second = std::move(value);
    return;
  }
  // The index entry comes first, while size() is still the position the new pair will get.
  index_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(value));
}

std::string SettingsMap::text() const {
  std::string out;
  for (const auto& [key, value] : entries_) out += key + ":" + value + "\n";
  return out;
}

dori::Status read_options_into(const std::filesystem::path& path, SettingsMap& map) {
  auto bytes = folder_io::read_regular(AT_FDCWD, path, kMaxOptionsBytes);
  if (!bytes) return bytes.error();
  return options_into(*bytes, path.string(), map);
}

dori::Status options_into(std::string_view bytes, const std::string& label, SettingsMap& map) {
  if (!dori::utf8::valid(bytes)) return dori::Error(label + " is not UTF-8 text");
  for (const std::string& line : text_lines(bytes)) {
    // Only the first colon splits: "a:b:c" gives key "a" and value "b:c".
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    map.set(line.substr(0, colon), line.substr(colon + 1));
  }
  return dori::ok();
}

}  // namespace dori_core::data::client_import
