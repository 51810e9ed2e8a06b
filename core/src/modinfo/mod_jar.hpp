#pragma once
// Entry size limits and the strict-text entry reader shared by the mod jar
// readers.

#include <zip.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dori_core::modinfo::jar {

// A metadata file (fabric.mod.json, the tomls, quilt.mod.json) larger than
// this counts as unreadable.
inline constexpr std::size_t kMetadataLimit = std::size_t{4} << 20;
// A jar inside a jar larger than this is not read.
inline constexpr std::size_t kNestedJarLimit = std::size_t{64} << 20;

// The entry as text; nothing when it is missing, unreadable, too large or
// not valid UTF-8.
std::optional<std::string> read_utf8_entry(zip_t* archive, std::string_view name);

}  // namespace dori_core::modinfo::jar
