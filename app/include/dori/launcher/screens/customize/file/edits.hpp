#pragma once
// The Customize page's edits of the in-memory Customize document: one key
// of one screen's section at a time. Memory only; the page's save delay (or
// the caller) writes the file. UI thread.

#include <filesystem>
#include <string_view>

#include "dori/core/json.hpp"

namespace dori_launcher::screens::customize_file {

// Stores a copy of the value under the key of the section (a missing
// section is appended, a member of that name that is no object becomes one
// in its place); an existing key keeps its position, a new one goes last.
void set(const std::filesystem::path& data_dir, std::string_view section_name, std::string_view key,
         const dori_core::Json& value);
// Removes the key from the section, the others keeping their order; the
// section is made as `set` makes it, so a missing one appears empty.
void remove(const std::filesystem::path& data_dir, std::string_view section_name, std::string_view key);

}  // namespace dori_launcher::screens::customize_file
