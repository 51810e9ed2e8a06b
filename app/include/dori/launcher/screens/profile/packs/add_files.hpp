#pragma once
// Files dropped on a content tab's add panel or picked in its file dialog.

#include <filesystem>
#include <vector>

#include "dori/launcher/screens/profile/packs/pack_tab.hpp"

namespace dori_launcher::screens::instance::packs {

// Copies the files into the tab's content folder on a worker, each through
// a temporary file beside its name that then takes the name (an older file
// of that name is replaced and loses its installed-content record, so the
// list identifies the new one). Each failure shows a "Failed to add {}"
// alert; `then` runs on the UI thread once all are done.
void add_files(dori_ui::ui::Ui& ui, const PackTabPtr& tab, std::vector<std::filesystem::path> paths, UiAction then);

}  // namespace dori_launcher::screens::instance::packs
