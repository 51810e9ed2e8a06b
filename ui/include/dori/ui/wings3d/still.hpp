#pragma once
// A still picture of a wing pair on a transparent background.

#include <optional>
#include <string_view>

#include "dori/core/env.hpp"
#include "dori/ui/image.hpp"

namespace dori_ui::wings3d {

// The wing's model (loaded first, blocking) built as the store's hover
// stage shows it, spread in flight and seen from behind, drawn at width x
// height; none for an unknown wing, one without a model on this machine or
// a size below one. Worker threads.
std::optional<image::Image> render_wing_picture(const dori_core::Env& env, std::string_view wing_id, double width,
                                                double height);

}  // namespace dori_ui::wings3d
