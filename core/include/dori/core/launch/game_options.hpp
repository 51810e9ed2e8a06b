#pragma once
// The game's options.txt and the edits a launch makes to it before the game
// starts.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::launch {

// The lines of the file `relative` below `folder` (a profile folder): a
// line ends at "\n" (a "\r" before it dropped), the last needs none. A
// missing file has no lines; any other read failure, a link or text that is
// not UTF-8 included, is an error.
dori::Result<std::vector<std::string>> read_lines(const std::filesystem::path& folder,
                                                  const std::filesystem::path& relative);
// Writes every line followed by "\n" to a new temporary file beside the file
// (its folders created when missing) and renames it over the file; nothing
// in the folder is written through.
dori::Status write_lines(const std::filesystem::path& folder, const std::filesystem::path& relative,
                         const std::vector<std::string>& lines);
// Replaces every line that starts with `key` by `line`, or appends `line`
// when none does, and writes the file.
dori::Status set_option_line(const std::filesystem::path& folder, const std::filesystem::path& relative,
                             std::string_view key, const std::string& line);

// True when the mods folder holds a file whose lower-cased name starts with
// "sarcio" and ends with ".jar"; an unreadable folder holds none.
bool has_sarcio_jar(const std::filesystem::path& mods_dir);

// The edits of a launch. None of them fails the launch: each logs its own
// failure.

// A profile's first start gets unlimited FPS and VSync off (plus fast clouds
// and no entity shadows on legacy versions), once, remembered by the marker
// "dori-first-run-options.done" in the profile folder.
void apply_first_run_options(const std::filesystem::path& profile_dir, bool legacy);
// Moves a graphics API chosen in the launcher into options.txt and deletes
// the pending file once that worked.
void apply_pending_graphics_api(const std::filesystem::path& data_dir, const std::string& profile_id);
// Legacy versions run on Java's network transport unless a sarcio jar is
// installed.
void apply_java_network_transport(const std::filesystem::path& profile_dir, bool legacy, std::string_view mc_version);

}  // namespace dori_core::launch
