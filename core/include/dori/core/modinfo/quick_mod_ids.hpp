#pragma once
// The mod id and display name of a jar from its fabric.mod.json, remembered
// per path for the rest of the process.

#include <filesystem>
#include <optional>
#include <string>

namespace dori_core::modinfo {

struct QuickModIds {
  std::optional<std::string> id;    // lower-cased
  std::optional<std::string> name;  // as written

  bool operator==(const QuickModIds&) const = default;
};

// Never fails: a jar that cannot be read, or has no usable fabric.mod.json,
// gives none for both; so does a link, a jar in a linked folder or a file
// that is not regular (the jars are a game's). Each path is read once; later calls answer from the
// cache even when the file has changed since. Safe on any thread; the cache
// lock is not held while a jar is read.
QuickModIds quick_mod_ids(const std::filesystem::path& jar);

}  // namespace dori_core::modinfo
