/*
 * Finds a screen's own picture by trying its name with a fixed row of extensions in the pictures
 * folder, which is the look file's folder when dori.screenLook is set and "backgrounds" in the
 * data folder otherwise.
 */
#include "dori/launcher/screens/customize/file/pictures.hpp"

#include <string>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"

namespace dori_launcher::screens::customize_file {

namespace fs = std::filesystem;

fs::path pictures_folder(const fs::path& data_dir) {
  if (const auto target = screen_look_property()) {
    std::error_code error;
    const fs::path absolute = fs::absolute(*target, error);
    // The empty path tells find_picture to give up.
    return error ? fs::path() : absolute.parent_path();
  }
  return data_dir / "backgrounds";
}

std::optional<fs::path> find_picture(const fs::path& data_dir, std::string_view screen) {
  if (!dori_core::files::is_plain_name(screen)) return std::nullopt;
  dori::thread::note_blocking("customize_file::find_picture", screen);
  // The order decides: with both title.png and title.gif there, the png is returned.
  for (const char* extension : {"png", "jpg", "jpeg", "gif", "bmp"}) {
    const fs::path folder = pictures_folder(data_dir);
    if (folder.empty()) return std::nullopt;
    fs::path candidate = folder / (std::string(screen) + "." + extension);
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

}  // namespace dori_launcher::screens::customize_file
