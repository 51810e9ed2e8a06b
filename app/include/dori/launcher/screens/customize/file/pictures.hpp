#pragma once
// The per-screen background pictures of the game's title, loading and
// lists screens.

#include <filesystem>
#include <optional>
#include <string_view>

namespace dori_launcher::screens::customize_file {

// <data folder>/backgrounds, or the folder holding the dori.screenLook
// target when that is set.
std::filesystem::path pictures_folder(const std::filesystem::path& data_dir);
// The screen's picture: the first regular file (links followed) named after
// the screen with "png", "jpg", "jpeg", "gif" or "bmp", in that order. Its
// pixels are read only when the name itself is a regular file: the chooser
// leaves a copy there, so a link is something else's (the folder may be a
// profile's), and the preview shows none for it. Looks at the folder: for
// a worker.
std::optional<std::filesystem::path> find_picture(const std::filesystem::path& data_dir, std::string_view screen);

}  // namespace dori_launcher::screens::customize_file
