#pragma once
// Datapack archives from the disk: the chooser of the "Add file" button,
// the archives of a drop, and copying them into a world's datapacks folder.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/filechooser/chooser.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {

// An archive that could not be added: the name it shows, and why.
struct AddFailure {
  std::string name;
  std::string why;
};

// "Choose datapack .zip files to add", filtered to zip files.
dori_ui::filechooser::ChooserSpec zip_chooser();

// Whether a file name ends with ".zip" in any case ("Pack.ZIP" does).
bool is_zip_name(std::string_view name);

// The dropped paths whose names are zip names, in drop order.
std::vector<std::filesystem::path> dropped_archives(const std::vector<std::filesystem::path>& paths);

// Copies each file under its own name into the datapacks folder (made when
// missing), through a temporary file beside the name that then takes it; a
// file already holding the name is never replaced. Worker threads only.
std::vector<AddFailure> copy_archives(const std::filesystem::path& folder,
                                      const std::vector<std::filesystem::path>& paths);

}  // namespace dori_launcher::screens::instance::datapacks_tab
