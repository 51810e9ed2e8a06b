#pragma once
// A short notice at the bottom of a window: a tinted badge with an icon and
// one line of bold text. It rises and fades in, stays 2.6 s, fades out and
// removes itself (3120 ms in all).

#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// The sound of a toast by its icon, any case: "error", "confirm" or "notify".
std::string_view toast_cue(std::string_view icon);

// Plays the icon's cue and shows the toast on the root of the window that
// holds `anchor` (none when the anchor is in no window). `colour` is
// "#RRGGBB". UI thread.
void toast(dori_ui::ui::Ui& ui, dori_ui::node::NodeId anchor, std::string_view icon, const std::string& colour,
           std::string_view text);

}  // namespace dori_launcher::widgets
