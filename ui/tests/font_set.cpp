// The fonts the tests' "system" has: fontconfig reads a configuration that
// lists only the files of assets/fonts, so no test depends on the fonts of
// the machine it runs on. Set before any test asks fontconfig anything.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct FontSet {
  std::filesystem::path folder;

  FontSet() {
    folder = std::filesystem::temp_directory_path() / ("dori-ui-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream conf(folder / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << DORI_UI_FONT_DIR << "</dir>\n"
         << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n</fontconfig>\n";
    conf.close();
    ::setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
  }
  ~FontSet() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
};

const FontSet font_set;

}  // namespace
