#pragma once
// The datapacks of the world chosen in the Datapacks tab: the archives of
// its datapacks folder named from its record list, with adding, removing,
// opening the folder and the way back to the world picker. Rebuilt whole on
// every change. UI thread; the world's folder is read on workers.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/modpack/world_datapacks.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/tab.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {

// One archive of a world and its record, if any.
struct Archive {
  std::filesystem::path path;
  std::string name;  // invalid UTF-8 replaced
  std::optional<dori_core::modpack::DatapackAsset> record;
};

// The folder's regular files (never through a link) whose names are zip names in
// any case, by the bytes of their names, each with the last record of its
// file name. The listing's failure.
dori::Result<std::vector<Archive>> list_archives(const std::filesystem::path& folder);

// Reads the chosen world's folder on a worker, then builds its view into the
// tab's host; nothing without one.
void manage_view(dori_ui::ui::Ui& ui, const TabPtr& tab);
// Makes the world the chosen one and shows its datapacks.
void open_world(dori_ui::ui::Ui& ui, const TabPtr& tab, const WorldSummary& world);
// The add panel's after-install action: the chosen world's view again.
void refresh_view(dori_ui::ui::Ui& ui, const TabPtr& tab);

// Copies the archives into the folder on a background task ("Failed to add
// {}" for each that can't be added, with the title as header too when
// `header`), then rebuilds the view. Nothing for no paths.
void add_files(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::filesystem::path& folder,
               std::vector<std::filesystem::path> paths, bool header);
// The "Add file" button: the zip chooser, its picks to add_files.
void choose_files(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::filesystem::path& folder);
// Makes the folder and opens it with the system; "Couldn't open folder" on failure.
void open_folder(dori_ui::ui::Ui& ui, const std::filesystem::path& folder);
// Deletes the archive at `file` in the folder and forgets its records on a
// worker (failures stay silent), then rebuilds the view.
void remove_datapack(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::filesystem::path& folder,
                     const std::filesystem::path& file);

}  // namespace dori_launcher::screens::instance::datapacks_tab
