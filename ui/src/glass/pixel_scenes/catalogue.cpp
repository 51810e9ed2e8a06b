/*
 * Matches a scene id exactly and hands the palette it selects, with the sampling step unchanged,
 * to one of three shared painters.
 */
#include "dori/ui/glass/pixel_scenes.hpp"
#include "glass/pixel_scenes/fort.hpp"
#include "glass/pixel_scenes/sky.hpp"
#include "glass/pixel_scenes/space.hpp"

namespace dori_ui::glass::pixel_scenes {

ScenePixels paint_scene(std::string_view id, std::int32_t step) {
  if (id == "nether") return paint_fort(kNetherPalette, step);
  if (id == "amethyst") return paint_fort(kAmethystPalette, step);
  if (id == "snow") return paint_sky(kSnowPalette, step);
  if (id == "aurora") return paint_sky(kAuroraPalette, step);
  if (id == "sakura") return paint_sky(kSakuraPalette, step);
  if (id == "sunset") return paint_sky(kSunsetPalette, step);
  if (id == "ocean") return paint_space(kOceanPalette, step);
  // Every id not matched above ends here, so an unknown name still yields a picture.
  return paint_space(kSpacePalette, step);
}

}  // namespace dori_ui::glass::pixel_scenes
