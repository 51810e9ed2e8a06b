#pragma once
// The Datapacks tab's list of the profile's worlds: one card per world with
// its game mode and how many datapack archives it holds. UI thread.

#include <cstddef>
#include <filesystem>
#include <string>

#include "dori/launcher/screens/instance/datapacks_tab/tab.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {

// Builds the picker into the tab's host, replacing what was there; the add
// panel's target world is cleared first.
void world_picker(dori_ui::ui::Ui& ui, const TabPtr& tab);

// The entries of the folder whose names end with ".zip" exactly (files and
// folders alike); 0 for a folder that is missing or can't be read.
std::size_t datapack_count(const std::filesystem::path& folder);

// "{mode tag}  ·  {count} datapack{s}".
std::string stat_line(const WorldSummary& world, std::size_t count);

}  // namespace dori_launcher::screens::instance::datapacks_tab
