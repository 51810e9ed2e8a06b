#pragma once
// The What's-new carousel: the newest published posts as large slides, one
// at a time, changing every 7 s while the pointer is elsewhere and by its
// arrows and dots; a slide or its button opens the post.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::carousel {

using dori_core::Json;
using dori_ui::node::NodeId;
using OpenPost = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const Json&)>>;

// How long a slide stays, and how long a change takes.
inline constexpr double kTickMs = 7000;
inline constexpr double kChangeMs = 420;
// How far an entering slide starts from its place.
inline constexpr double kEnterShift = 26;

struct Carousel {
  std::vector<Json> posts;
  OpenPost open_post;
  NodeId root;
  NodeId stage;
  NodeId dots;
  std::int64_t index = 0;
  std::optional<std::size_t> timer;
};
using CarouselPtr = std::shared_ptr<Carousel>;

// The carousel's root over one to five posts.
NodeId build(dori_ui::ui::Ui& ui, std::vector<Json> posts, OpenPost open_post);
// The carousel record of a root `build` made; null for another node.
CarouselPtr of(const dori_ui::ui::Ui& ui, NodeId root);

NodeId slide(dori_ui::ui::Ui& ui, const CarouselPtr& carousel, const Json& post);
// Shows post `target` (wrapped into range), entering from the right for a
// direction of +1 and from the left for -1.
void go_to(dori_ui::ui::Ui& ui, const CarouselPtr& carousel, std::int64_t target, int direction);
void render_dots(dori_ui::ui::Ui& ui, const CarouselPtr& carousel);
NodeId arrow_button(dori_ui::ui::Ui& ui, const CarouselPtr& carousel, std::string_view icon, int direction);
// The timer's step: the next slide unless the pointer rests on the carousel.
void tick(dori_ui::ui::Ui& ui, const CarouselPtr& carousel);

}  // namespace dori_launcher::screens::news::carousel
