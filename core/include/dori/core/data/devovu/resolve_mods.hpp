#pragma once
// The mods step of an import: DeVovu's missing catalogue mods fetched, the
// source's jars identified by SHA-1 in one catalogue request, other
// launchers' own jars and the loader's libraries left out, jars that suit
// the profile's game version copied, and the others replaced by the
// catalogue's build for it. Blocking; starts up to six worker threads.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::devovu {

struct ModCounts {
  std::size_t imported = 0;
  std::size_t skipped = 0;  // without a build for the version, or not copied
  std::size_t clashed = 0;  // not copied: a file of that name is in the profile already
  bool operator==(const ModCounts&) const = default;
};

// Whether a jar of this lower-cased file name is another launcher's own or
// one the launcher supplies itself: left out without counting.
bool left_out_by_name(std::string_view lower_name);
// Whether a mod of this id is a library the loader brings (counted as not
// imported).
bool loader_library(std::string_view mod_id);

// Brings the mods of `source_mods` into the folder `target_mods` (made with
// its parents; nothing there is replaced and no link in it is followed).
// Only making the target folder fails the step.
dori::Result<ModCounts> resolve_mods(const Env& env, const std::optional<std::filesystem::path>& source_mods,
                                     const std::filesystem::path& target_mods, const std::string& mc_version,
                                     const std::function<void(std::string_view)>& status,
                                     const std::function<void(double)>& progress);

}  // namespace dori_core::data::devovu
