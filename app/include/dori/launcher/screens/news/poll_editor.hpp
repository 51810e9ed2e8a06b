#pragma once
// The staff's poll editor dialog.

#include <optional>

#include "dori/core/json.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::poll_editor {

// Opens the editor on a copy of the poll, or for a new poll without one.
// For now it opens nothing.
void open(dori_ui::ui::Ui& ui, const std::optional<dori_core::Json>& poll);

}  // namespace dori_launcher::screens::news::poll_editor
