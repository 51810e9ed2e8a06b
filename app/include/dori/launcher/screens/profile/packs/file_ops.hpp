#pragma once
// A row's file operations: on/off, remove, and the failure dialog.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::instance::packs {

// The on/off check box's click handler: renames the file to the box's state
// on a worker, the box disabled meanwhile, then refreshes the list whatever
// happened.
void set_file_enabled(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                      const std::filesystem::path& path, dori_ui::node::NodeId check_box, const ListRefresh& refresh);

// Deletes the file (or link, or empty folder) in its content folder, never
// through a linked folder, on a worker; `after_removed` runs there too once
// it is gone. A failure is explained; the list is refreshed either way.
void remove_file(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, const std::filesystem::path& path,
                 const ListRefresh& refresh, std::function<void()> after_removed = {});

// Logs the failure and explains it in a warning dialog.
void report_file_error(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                       const std::filesystem::path& path, std::string_view verb, const dori::Error& error);

// The failure dialog's text: a running game of the profile first, then a
// permission error or a file in use, else the failure's own words.
std::string file_error_explanation(bool game_running, const dori::Error& error);

// Clears the profile's shader pack choice when it names the file.
void forget_shader_choice(const std::filesystem::path& path);

}  // namespace dori_launcher::screens::instance::packs
