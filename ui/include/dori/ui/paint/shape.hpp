#pragma once

#include <optional>
#include <string_view>

#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/node/kind.hpp"

namespace dori_ui::paint {

// The outline of a Shape node in its own coordinates; nothing only for SVG
// path data that does not parse. A rectangle with an arc size is rounded
// by half the arc sizes; an arc of 360 degrees or more is a full oval.
std::optional<dori_canvas::gfx::Path> shape_path(const node::Shape& shape);

// SVG path data parsed, from a per-thread cache keyed by the text: icons
// and shapes are built again and again from a few texts. The reference
// holds until the next call on the thread.
const std::optional<dori_canvas::gfx::Path>& parsed_svg(std::string_view data);

}  // namespace dori_ui::paint

namespace dori_ui::ui {
using paint::shape_path;
}
