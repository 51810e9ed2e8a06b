#pragma once
// The Featured tab's hero card: one wing collection with its badge, its
// countdown, name, description, "Shop the collection", "Try on" and the
// lowest price, the wings on the player's own figure (a picture until the
// figure is built) and up to four thumbnails, a new pair every 5 s. UI
// thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_core {
struct Env;
}
namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

using HeroWings = std::shared_ptr<const std::vector<dori_core::data::wings::Wing>>;

// The collection the hero shows and its wings.
struct HeroChoice {
  std::optional<dori_core::data::catalog::Collection> collection;
  HeroWings wings;
};
// The catalogue's "featured" value in text form; none when it is missing
// or null.
std::optional<std::string> featured_id(const dori_core::Env& env);
// The collection with store wings that the featured id names, else the
// first one; its store wings, else every store wing. None when the store
// has no wings.
std::optional<HeroChoice> hero_choice(const dori_core::Env& env);

// What the card's closures share, kept on the root as its data.
struct HeroState {
  HeroWings wings;
  std::size_t index = 0;
  // Raised at every wing shown: a rotation whose glow was made ahead shows
  // its wing only when no other was shown meanwhile.
  std::uint64_t shown = 0;
  // The wings on the player's figure, once the figure is there.
  std::optional<std::pair<dori_ui::wings3d::SubSceneHandle, dori_ui::wings3d::WingsHandle>> model;
  std::vector<dori_ui::node::NodeId> thumbnails;
  dori_ui::node::NodeId root;
  dori_ui::node::NodeId stage;
  dori_ui::node::NodeId picture;
};

// The card's root; `wings` must not be empty.
dori_ui::node::NodeId featured_hero(dori_ui::ui::Ui& ui,
                                    const std::optional<dori_core::data::catalog::Collection>& collection,
                                    HeroWings wings);

// The "Ends in" time of the earliest end among the wings; none when no
// wing has one.
std::optional<std::int64_t> hero_end(const std::vector<dori_core::data::wings::Wing>& wings);
// The lowest price among the wings, the service's price of a wing winning
// over its own; 0 without wings.
std::int64_t starting_price(const std::vector<dori_core::data::wings::Wing>& wings);

}  // namespace dori_launcher::screens::store::view
