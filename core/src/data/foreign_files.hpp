#pragma once
// Reading other programs' folders. A folder the import starts from may be a
// link (a moved .minecraft); below it nothing is reached through a link:
// every step down is looked up without following, and files are read only
// when they are regular files of bounded size. Nothing is ever created there.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_core::data::foreign_files {

namespace fs = std::filesystem;

// Other programs' JSON and text files larger than this are not read.
inline constexpr std::size_t kMaxTextBytes = 16u << 20;

// The path's own type, a link being a link.
bool is_plain_dir(const fs::path& path);
bool is_plain_file(const fs::path& path);
bool exists_here(const fs::path& path);
// Follows links: only for the folders the import starts from.
bool is_dir(const fs::path& path);

// `folder` is a folder, not a link, and `name` in it a regular file.
bool plain_file_in(const fs::path& folder, std::string_view name);
// Every step of `relative` below `base` is a folder, not a link, up to the
// last one, which has the type `last` (`base` itself is followed).
bool plain_below(const fs::path& base, const fs::path& relative, fs::file_type last);

// The folders directly in `folder` that are folders themselves, not links,
// sorted by the bytes of their paths. `folder` itself is followed.
std::vector<fs::path> plain_subfolders(const fs::path& folder);

// Sorts paths by the bytes of their text.
void sort_paths(std::vector<fs::path>& paths);

// The file's text when it is a regular file, not a link, of at most
// kMaxTextBytes.
std::optional<std::string> read_text(const fs::path& path);
// The file parsed as JSON; with `lenient` by the lenient reader of
// hand-written metadata.
std::optional<Json> read_json(const fs::path& path, bool lenient);

// "." parts dropped, a ".." part removing the name before it; a ".." with
// no name before it stays. Touches no file.
fs::path normalise(const fs::path& path);
// The path made absolute against the working folder (itself when that
// fails), then normalised.
fs::path absolute_normal(const fs::path& path);
// Whether two paths name the same place component by component, "." parts
// and trailing separators aside.
bool same_path(const fs::path& a, const fs::path& b);
// Whether the leading components of `path` are those of `root`.
bool within(const fs::path& path, const fs::path& root);

// The last component as text, invalid UTF-8 replaced; "" when there is none.
std::string name_of(const fs::path& path);
// The name with ASCII letters lower-cased, for endings such as ".jar".
std::string lower_name(const fs::path& path);

}  // namespace dori_core::data::foreign_files
