#pragma once
// The Owner page's preview pictures: a fixed-size box glowing in the item's
// accent colour with the item's picture inside. Auras and kill effects are
// rendered at once by the effect renderers; a cape shows the front face of
// its texture, other items their preview file, wings without one their
// preview texture, each read and decoded on a background task.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::owner::previews {

using dori_ui::node::NodeId;

// The box of width x height; its picture may come later.
NodeId load(dori_ui::ui::Ui& ui, const dori_core::Json& item, double width, double height);

// Straight-alpha 0xAARRGGBB pixels, rows from the top.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> argb;
};

// The front face of a cape texture (10 x 16 units at unit (1, 1), a unit
// being width / 64, at least 1 pixel), enlarged by whole steps with nearest
// neighbours to about twice `box_height`.
Picture cape_face(const Picture& texture, double box_height);
// The largest size of that shape within the bound; a picture that fits
// keeps its size.
struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
Size fitted_size(std::uint32_t width, std::uint32_t height, std::uint64_t bound_width, std::uint64_t bound_height);
// Downsizing with a triangle filter whose support widens with the
// reduction, on premultiplied channels.
Picture shrink(const Picture& picture, std::uint32_t width, std::uint32_t height);
// Decoded bytes of a still picture fitted into the bound; none for empty or
// unreadable bytes.
std::optional<Picture> fit_still(std::string_view bytes, std::uint64_t bound_width, std::uint64_t bound_height);

}  // namespace dori_launcher::screens::owner::previews
