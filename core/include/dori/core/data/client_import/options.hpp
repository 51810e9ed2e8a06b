#pragma once
// The game's options.txt as an ordered map of keys to values, for merging a
// source's settings into a profile's.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::data::client_import {

// Options files larger than this are not read.
inline constexpr std::size_t kMaxOptionsBytes = 4u << 20;

// Keys in the order they first came; a key set again keeps its place.
class SettingsMap {
 public:
  void set(std::string key, std::string value);
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  // "{key}:{value}\n" per entry.
  std::string text() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Reads the file's "key:value" lines into the map (the key before the first
// colon, which is not the line's first character; lines without one are
// passed over). A link, a file over kMaxOptionsBytes, an unreadable file or
// invalid UTF-8 is the error.
dori::Status read_options_into(const std::filesystem::path& path, SettingsMap& map);
// The same for bytes already read; `label` names them in the error.
dori::Status options_into(std::string_view bytes, const std::string& label, SettingsMap& map);

}  // namespace dori_core::data::client_import
