#pragma once
// Saving a profile as a zip archive and making a new profile of one.

#include <filesystem>
#include <string>
#include <string_view>

#include "dori/core/instance/instance.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::profiles {

// The proposed file name: every run of characters other than ASCII letters,
// digits, ".", "_" and "-" becomes one "-", then ".zip" ("My Pack: 1.21!"
// gives "My-Pack-1.21-.zip").
std::string export_file_name(std::string_view profile_name);
// The proposed profile name for an archive: its file name without a final
// ".zip" (any case), "Imported Profile" when that leaves only white space.
std::string import_name(const std::filesystem::path& archive);

// Asks for the target file, then writes the profile's archive on a
// background task ("Export failed" shows a failure). The record is read
// again from its folder first; returns at once.
void export_profile(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);
// Writes the profile's archive to `target` on a background task; the same
// failure dialog.
void export_to(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, const std::filesystem::path& target);

// Asks for an archive, then for the new profile's name, and imports it on a
// background task; returns at once.
void import(dori_ui::ui::Ui& ui);
// The name dialog for the chosen archive, and what follows it.
void import_from(dori_ui::ui::Ui& ui, const std::filesystem::path& archive);

}  // namespace dori_launcher::profiles
