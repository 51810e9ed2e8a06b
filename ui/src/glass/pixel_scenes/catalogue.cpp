#include "dori/ui/glass/pixel_scenes.hpp"
#include "glass/pixel_scenes/fort.hpp"
#include "glass/pixel_scenes/sky.hpp"
#include "glass/pixel_scenes/space.hpp"

namespace dori_ui::glass::pixel_scenes {

ScenePixels paint_scene(std::string_view id) {
  if (id == "nether") return paint_fort(kNetherPalette);
  if (id == "amethyst") return paint_fort(kAmethystPalette);
  if (id == "snow") return paint_sky(kSnowPalette);
  if (id == "aurora") return paint_sky(kAuroraPalette);
  if (id == "sakura") return paint_sky(kSakuraPalette);
  if (id == "sunset") return paint_sky(kSunsetPalette);
  if (id == "ocean") return paint_space(kOceanPalette);
  return paint_space(kSpacePalette);
}

}  // namespace dori_ui::glass::pixel_scenes
