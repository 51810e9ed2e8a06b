#pragma once
// The poll editor's status line.

#include <string>

#include "dori/launcher/screens/news/poll_editor.hpp"

namespace dori_launcher::screens::news::poll_editor {

// A request's failure as the status line shows it: the sentence as it
// came, "Something went wrong" for an empty one.
void show_failure(dori_ui::ui::Ui& ui, const Form& form, const std::string& failure);

}  // namespace dori_launcher::screens::news::poll_editor
