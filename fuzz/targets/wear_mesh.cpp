// A worn item's mesh file, hung on each kind of body part (arm pieces
// squeezed for slim arms too): every point keeps its texture coordinates
// and every triangle its three corners.

#include "dori/ui/skin3d/wear3d.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* bone : {"head", "rightArm", "leftLeg"}) {
    for (const bool slim : {false, true}) {
      const auto mesh = dori_ui::skin3d::wear3d::parse_mesh({data, size}, bone, slim);
      if (!mesh) continue;
      dori_fuzz::require(mesh->points.size() / 3 == mesh->tex_coords.size() / 2 && mesh->points.size() % 3 == 0,
                         "a wear mesh point without its texture coordinates");
      dori_fuzz::require(mesh->faces.size() % 6 == 0, "a wear mesh triangle without three corners");
    }
  }
  return 0;
}
