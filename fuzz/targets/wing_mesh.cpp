// A wing's ".vmesh" file: its parts for a wing of a few scales; every index
// a part keeps names one of its vertices.

#include "dori/ui/wings3d/model.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const float scale : {1.0f, 0.5f, 0.0f}) {
    const auto parts = dori_ui::wings3d::parse_wing_mesh({data, size}, scale);
    if (!parts) continue;
    for (const dori_ui::wings3d::WingPart& part : *parts) {
      for (const std::uint32_t index : part.indices) {
        dori_fuzz::require(index < part.vertex_count(), "a wing part's index past its vertices");
      }
    }
  }
  return 0;
}
