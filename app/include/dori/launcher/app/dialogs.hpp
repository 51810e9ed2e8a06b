#pragma once
// The application's common dialogs: alerts, the delete confirmation and the
// error dialog with its details.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/dialog/dialog.hpp"

namespace dori_launcher::app {

// A modal alert of the kind over the main window; the answer is ignored.
void show_alert(dori_ui::ui::Ui& ui, dori_ui::dialog::AlertKind kind, std::string_view title,
                std::optional<std::string> header, std::string_view content);

// A confirmation over the main window (OK and Cancel, the information
// tile); only OK runs `on_ok`.
void confirm(dori_ui::ui::Ui& ui, std::string_view title, std::string header, std::optional<std::string> content,
             std::function<void(dori_ui::ui::Ui&)> on_ok);

// Asks before deleting the profile; on "OK" deletes it on a background task,
// reports a failure, selects the first Play target and shows Home.
void confirm_delete_profile(dori_ui::ui::Ui& ui, dori_core::instance::Instance profile);

// The error dialog: a warning glyph, the title and the message, and, when the
// details hold more than white space, the details with "Copy Details" (and
// "Open Folder" for a folder).
void show_error_dialog(dori_ui::ui::Ui& ui, std::string_view title, std::string_view message,
                       std::optional<std::string> details, std::optional<std::filesystem::path> folder);

// The error dialog's body (built detached) and the dialog description
// holding it, for show_error_dialog and its tests.
dori_ui::dialog::DialogSpec error_dialog_spec(dori_ui::ui::Ui& ui, std::string_view title, std::string_view message,
                                              const std::optional<std::string>& details,
                                              const std::optional<std::filesystem::path>& folder);

// Makes a text area read-only (no "editable" pseudo-class either).
void make_read_only(dori_ui::ui::Ui& ui, NodeId area);

// A dialog description of the title, the body and the one "Close" button.
dori_ui::dialog::DialogSpec close_only_spec(std::string_view title, NodeId body);

// Shows the dialog over the shell's main window; a Fault "the shell is
// built" before the shell exists.
void show_over_shell(dori_ui::ui::Ui& ui, dori_ui::dialog::DialogHandle& dialog);

}  // namespace dori_launcher::app
