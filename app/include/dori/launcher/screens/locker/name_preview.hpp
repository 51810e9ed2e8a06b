#pragma once
// A small animated Canvas node that draws a text (usually the player's
// name) in a name style asked anew from a style source on every frame, and
// the measure callers size it with.

#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/screens/locker/effects.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::name_preview {

using effects::StyleSource;

// A new Canvas node (class "canvas") of the width and ceil(1.6 x font size)
// high, not inserted anywhere, with its first frame drawn. It animates at
// most every 30 ms while it is in a window and on screen; a hover-only
// preview only while it or its direct parent is hovered. Its frame timer
// goes with the node.
dori_ui::node::NodeId create(dori_ui::ui::Ui& ui, std::string text, StyleSource style, bool hover_only,
                             double font_size, double width);

// The text's width in the name-style font of that index, bold: the sum of
// its runs' advances.
double measure(std::string_view text, std::int32_t font, double font_size);

}  // namespace dori_launcher::screens::locker::name_preview
