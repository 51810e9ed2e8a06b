#pragma once
// Handing a fill's unknown files to identification on a background task,
// and what its answer does to the tab.

#include <filesystem>
#include <vector>

#include "dori/launcher/screens/profile/packs/pack_tab.hpp"

namespace dori_launcher::screens::instance::packs {

// Refreshes the tab's installed list once it has been built.
void refresh_tab_list(dori_ui::ui::Ui& ui, const PackTabPtr& tab);

// Identifies the files (their names already in the tab's identification
// set) in the data folder's profile. Files found: the list is refreshed;
// none found: they stay in the set and are not asked about again; a failed
// request: their names leave the set, so the next fill hands them over again.
void auto_identify(dori_ui::ui::Ui& ui, const PackTabPtr& tab, std::vector<std::filesystem::path> paths,
                   const std::filesystem::path& data_dir);

}  // namespace dori_launcher::screens::instance::packs
