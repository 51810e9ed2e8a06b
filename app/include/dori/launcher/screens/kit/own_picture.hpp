#pragma once
// The player's own pictures (the launcher's backdrop, a menu screen's
// background): the checks of a chosen file and its copy into a folder
// under one name, in place of the picture it replaces.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_launcher::screens::own_picture {

// The largest picture taken: 40 MiB (a file of exactly this size is taken).
inline constexpr std::uint64_t kLargest = 41'943'040;

// Where a picture goes: <stem>.<ext> in the folder `open_folder` opens (and
// makes when it is missing), for a name ending in one of `extensions`.
struct Place {
  std::string stem;
  std::span<const std::string_view> extensions;
  std::function<dori::Result<dori::UniqueFd>()> open_folder;
};

// For a worker thread. The chosen file (links followed: the player picked
// it) must be a regular file of at most kLargest bytes, by its status and
// by what is read of it, whose name's extension (after the last ".", any
// case) is one of the place's; a FIFO or device is refused without
// waiting. It is copied to a temporary name in the folder, synced and
// renamed to <stem>.<ext> ("jpeg" as "jpg"); only then are the stem's files
// of the other extensions removed (a folder of such a name stays), so a
// failed copy keeps the old picture. Copies run one at a time. The text to
// show on failure; nothing on success.
std::optional<std::string> copy_in(const std::filesystem::path& chosen, const Place& place);

}  // namespace dori_launcher::screens::own_picture
