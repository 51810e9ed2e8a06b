#pragma once
// The launcher's message dialogs: buttons and graphic by alert kind.

#include "dori/ui/dialog/dialog.hpp"

namespace dori_launcher::widgets {

// Kind 3 gets "OK" and "Cancel", every other kind "OK"; the graphic is a
// 40 x 40 tile in the kind's colour with its icon: 2 warning (amber),
// 3 info (grey), 4 warning (red), others info (blue). Title, header and
// content are left to the caller.
dori_ui::dialog::DialogSpec alert(dori_ui::ui::Ui& ui, dori_ui::dialog::AlertKind kind);

}  // namespace dori_launcher::widgets
