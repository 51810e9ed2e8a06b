#pragma once
// Pieces several viewers put into their scenes: a textured box part, a
// cape, the standard viewer lights and a party hat; and the still picture
// of a cape rendered off screen.

#include <cstdint>
#include <optional>

#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/skin3d/model.hpp"

namespace dori_ui::scene3d {

struct BoxPart {
  double u = 0, v = 0;         // texture offset in texels of a 64 x 64 sheet
  double w = 0, h = 0, d = 0;  // size
  double x = 0, y = 0, z = 0;  // position in the parent's coordinates
  // The outer layer's texture offset; a negative outer_u: none.
  double outer_u = -1, outer_v = 0;
};

struct CapeParts {
  SceneNodeId group = 0;
  TransformId tilt = 0;  // the group's rotate entry
  MaterialId material = 0;
  SceneNodeId view = 0;
};

// The texture layout of a cape picture: a 22 x 17 cape alone, else a full
// 64-wide sheet.
std::pair<double, double> cape_layout(std::uint32_t width, std::uint32_t height);

// A box of the part's size textured from a 64 x 64 sheet, not culled, at the
// part's position under the parent.
SceneNodeId add_box_part(Scene3D& scene, SceneNodeId parent, MaterialId material, const BoxPart& part);
// A 10 x 16 x 1 cape with the picture enlarged for the texture size, hung
// tilted by 9 degrees in a group attached nowhere.
CapeParts add_cape(Scene3D& scene, skin3d::RgbaFrame picture, std::uint32_t texture_size);
// An ambient light and two point lights under the parent.
void add_viewer_lights(Scene3D& scene, SceneNodeId parent);
// A striped cone with a pom-pom whose rim lies at height y, tipped by 12
// degrees; its group, attached nowhere.
SceneNodeId add_party_hat(Scene3D& scene, double y);
// The 64 x 64 stripes of the party hat, ARGB.
std::vector<std::uint32_t> party_hat_stripes();
// The cape hanging straight, turned to show its back at a slant, on a
// transparent background. Any thread.
std::optional<image::Image> render_cape_picture(skin3d::RgbaFrame picture, double width, double height);
// The frame render_cape_picture draws.
PreparedFrame cape_picture_frame(skin3d::RgbaFrame picture, double width, double height);
// A still picture of the subtree seen as the view says, drawn on the
// calling thread.
std::optional<image::Image> render_scene_picture(Scene3D& scene, SceneNodeId root, const ViewParams& view);
// The texture size render_cape_picture uses for a picture of that size.
std::uint32_t cape_picture_texture_size(double width, double height);

}  // namespace dori_ui::scene3d
