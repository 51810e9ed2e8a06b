#pragma once
// Writing below a folder opened once: every step down is opened with
// O_NOFOLLOW, so a link inside the folder is never followed out of it.

#include <span>
#include <string>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::folder_fd {

// Opens the folder `name` inside `parent`, never through a link; with
// `create` it is made first when missing (0777 before the mask).
dori::Result<dori::UniqueFd> open_subfolder(int parent, const std::string& name, bool create);
// Opens the folder below `root` that `parts` lead to, one step at a time;
// no parts give `root` itself again.
dori::Result<dori::UniqueFd> open_below(int root, std::span<const std::string> parts, bool create);

// Moves `from` in `from_dir` to `to` in `to_dir` unless `to` exists (-1 with
// EEXIST then). File systems without RENAME_NOREPLACE get a hard link,
// which never replaces either.
int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to);

}  // namespace dori_core::folder_fd
