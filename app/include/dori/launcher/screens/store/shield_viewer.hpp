#pragma once
// The shield viewer: a shield's box model turning in 3-D with its glow, or
// its sprite sheet when it has no model or texture. The art of the 3-D view
// is made on a background task from the catalogue's files.

#include <cstdint>
#include <optional>
#include <vector>

#include "dori/core/data/box_model.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/mesh.hpp"
#include "dori/ui/shield3d/shield.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::art {

// The model's quads as triangles: one quad per listed face, in box order and
// the side order within a box, each box's corners turned about its origin
// (x, then y, then z) and stored as (x, -y, -z); texture coordinates are the
// face's texture rectangle over the texture size. None without a triangle.
// Any thread.
std::optional<dori_ui::scene3d::Mesh> shield_mesh(const dori_core::data::box_model::BoxModel& model);

// The glow picture cut from the top into `frames` strips of floor(height /
// frames) rows; none when `frames` is 0 or above the picture's height.
std::vector<dori_ui::shield3d::SheetPixels> glow_strips(const dori_ui::shield3d::SheetPixels& glow,
                                                        std::uint32_t frames);

// The whole art of a model with its decoded texture and glow picture (none
// when the model yields no triangle). Any thread.
std::optional<dori_ui::shield3d::Art> shield_art(const dori_core::data::box_model::BoxModel& model,
                                                 const dori_ui::shield3d::SheetPixels& texture,
                                                 const std::optional<dori_ui::shield3d::SheetPixels>& glow);

// The 3-D path is taken when the shield has a model and a "texture" file.
bool has_3d_model(const dori_core::data::shields::Shield& shield);

// A StackPane of exactly width x height holding the shield's picture of
// min(width, height) - 20 px: the turning model (its preview picture until
// the art is made), else its sprite sheet playing while shown. UI thread.
dori_ui::node::NodeId shield_viewer(dori_ui::ui::Ui& ui, const dori_core::data::shields::Shield& shield,
                                    double width, double height);

}  // namespace dori_launcher::screens::store::art
