#pragma once
// The small JSON files through which the game's client mod learns its menu
// looks: read with a size cap (a file the mod or anyone else broke reads as
// the empty object) and written through a temporary file in the target's
// folder, so the running game sees the old or the new content, never half.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::customize_file {

// A look file larger than this reads as the empty object: they hold a few
// hundred bytes.
inline constexpr std::size_t kLookFileLimit = 256 * 1024;

// More members than this in one object refuse the file: the library's
// ordered objects look a name up member by member, so an object of many
// thousands would hold the UI thread for seconds.
inline constexpr std::size_t kLookFileMembers = 256;

// Parses a look file's text, refusing objects of more than kLookFileMembers
// members (and nesting past the parser's depth).
dori::Result<dori_core::Json> parse_look_file(std::string_view text);

// The object of `relative` below the data folder (no link followed on the
// way): missing, unreadable, oversized, refused, not JSON or not an object give
// the empty object, without a message.
dori_core::Json read_object(const std::filesystem::path& data_dir, const std::filesystem::path& relative);
// The same for a file named anywhere (the `dori.screenLook` target); only a
// regular file is read, so a FIFO never holds the caller.
dori_core::Json read_object(const std::filesystem::path& path);

// "{}"-safe texts of an object: pretty (two-space indent, ": ", no line
// break at the end, "{}" when empty) or compact (no spaces at all); floats
// keep a fraction ("1.0"). A value that cannot be written gives "{}".
std::string pretty_text(const dori_core::Json& value);
std::string compact_text(const dori_core::Json& value);

// Creates the target's folder when it has one, moves a target that is no
// JSON or that the caps refuse aside ("{file}.broken-{millis}", one WARN
// line), writes `bytes` synced to `temp_name` in that folder and renames it
// over the target; a failed write or rename removes the temporary file.
// Blocking: the look writer's thread calls it, never the UI thread.
dori::Status write_through_temp(const std::filesystem::path& target, std::string_view temp_name,
                                const std::string& bytes);

}  // namespace dori_launcher::screens::customize_file
