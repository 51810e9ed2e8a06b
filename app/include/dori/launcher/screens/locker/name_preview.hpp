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

// When a preview draws its first frame: at once, or at a frame pulse while
// it is shown, within the 3 ms each pulse gives the first frames of all
// such previews (a page of them fills in over a few frames).
enum class FirstFrame { now, spread };

// A new Canvas node (class "canvas") of the width and ceil(1.6 x font size)
// high, not inserted anywhere, with its first frame drawn as `first` says.
// It animates at most every 30 ms while it is in a window and on screen; a
// hover-only preview only while it or its direct parent is hovered. Its
// frame timer goes with the node.
dori_ui::node::NodeId create(dori_ui::ui::Ui& ui, std::string text, StyleSource style, bool hover_only,
                             double font_size, double width, FirstFrame first = FirstFrame::now);

// The text's width in the name-style font of that index, bold: the sum of
// its runs' advances.
double measure(std::string_view text, std::int32_t font, double font_size);

}  // namespace dori_launcher::screens::locker::name_preview
