#pragma once
// "Open folder" buttons: the folder is made and handed to the system's
// opener on a worker (making folders waits on the disk, a slow mount
// longest), never in the click. UI thread.

#include <filesystem>
#include <functional>
#include <string>

#include "dori/result.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// Told on the UI thread why the folder could not be made or opened.
using FolderFailed = std::function<void(dori_ui::ui::Ui& ui, const std::string& reason)>;

// Runs `make` on a worker, then opens the folder with the system; a failure
// of either reaches `failed` (if any) with its text, and the log.
void open_folder_after(dori_ui::ui::Ui& ui, std::filesystem::path folder, std::function<dori::Status()> make,
                       FolderFailed failed);
// The same, the folder and its parents made where missing.
void open_made_folder(dori_ui::ui::Ui& ui, std::filesystem::path folder, FolderFailed failed);

}  // namespace dori_launcher::widgets
