#pragma once
// The Datapacks tab's list of the profile's worlds: one card per world with
// its game mode and how many datapack archives it holds. UI thread; the
// worlds are read on a worker.

#include <cstddef>
#include <filesystem>
#include <string>

#include "dori/launcher/screens/profile/datapacks_tab/tab.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {

// Builds the picker into the tab's host, replacing what was there; the add
// panel's target world is cleared first. The cards come once a worker has
// read the worlds.
void world_picker(dori_ui::ui::Ui& ui, const TabPtr& tab);

// The entries of the world's datapacks folder below the saves folder whose
// names end with ".zip" exactly (files and folders alike), no link followed
// on the way; 0 for a folder that is missing or can't be read. Blocks.
std::size_t datapack_count(const std::filesystem::path& saves, const std::string& world_folder);

// "{mode tag}  ·  {count} datapack{s}".
std::string stat_line(const WorldSummary& world, std::size_t count);

}  // namespace dori_launcher::screens::instance::datapacks_tab
