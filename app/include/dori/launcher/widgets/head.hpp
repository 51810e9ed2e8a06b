#pragma once
// Player heads: the face cut out of the player's skin, with the first
// letter of the name on a translucent tile until (or unless) it arrives.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_net::social::skin_heads {
class Heads;
}

namespace dori_launcher::widgets {

// At most this many skin fetches run at once; later ones wait their turn.
inline constexpr std::size_t kMaxSkinFetches = 6;

// A size x size head for the player: the letter tile at once, the face
// once the skin arrives. No thread waits for it: the skin's cell posts it to
// the UI thread, a worker decodes it (a skin past the 3-D figure's bound is
// refused by its header) and cuts the face, and the face of a skin cut
// before (kept for the UI thread, 2 MB of them at most) shows at once. Skins
// are fetched once per key through the App's head list; an empty id fetches
// nothing.
dori_ui::node::NodeId head(dori_ui::ui::Ui& ui, std::string_view player_id, std::string_view name, double size);
// The same with the given head list (none: the letter only).
dori_ui::node::NodeId head(dori_ui::ui::Ui& ui, const std::shared_ptr<dori_net::social::skin_heads::Heads>& heads,
                           std::string_view player_id, std::string_view name, double size);

// The first character of the name upper-cased by the full Unicode mapping
// ("ß" gives "SS"); "?" for an empty name.
std::string head_letter(std::string_view name);

// The n x n face (n the size rounded) of a skin given as ARGB rows `width`
// wide: the 8 x 8 face at (8, 8) scaled by nearest neighbour, with the hat
// at (40, 8) over it where a hat pixel's alpha is 13 or more. The hat is
// left off an old skin (at most 32 high) whose hat area is all opaque.
// None for a skin narrower than 64 or lower than 16.
std::optional<std::vector<std::uint32_t>> face_pixels(std::span<const std::uint32_t> skin, std::uint32_t width,
                                                      std::uint32_t height, double size);

}  // namespace dori_launcher::widgets
