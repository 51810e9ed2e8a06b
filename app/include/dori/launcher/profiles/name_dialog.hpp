#pragma once
// The small dialog that names a profile made from another one or from an
// archive: a label and a text field in a row, "OK" and "Cancel".

#include <functional>
#include <string>
#include <string_view>

#include "dori/ui/dialog/dialog.hpp"

namespace dori_launcher::profiles {

// What "OK" hands on: the field's text trimmed of white space at both ends,
// never empty (an empty name does nothing).
using OnName = std::function<void(dori_ui::ui::Ui&, std::string name)>;

// The dialog, built and not shown: the confirmation look, the title and
// header, and the row of `label` and a growing text field holding `initial`.
dori_ui::dialog::DialogHandle build_name_dialog(dori_ui::ui::Ui& ui, std::string_view title, std::string_view header,
                                                std::string_view label, std::string_view initial, OnName on_name);
// Shows it over the shell and focuses the field.
void show_name_dialog(dori_ui::ui::Ui& ui, std::string_view title, std::string_view header, std::string_view label,
                      std::string_view initial, OnName on_name);

}  // namespace dori_launcher::profiles
