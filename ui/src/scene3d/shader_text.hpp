#pragma once
// The 3-D shaders' stage bodies (assets/shaders), compiled into the library.

#include <string_view>

namespace dori_ui::scene3d::gpu::embedded {
std::string_view scene3d_vert();
std::string_view scene3d_posed_vert();
std::string_view scene3d_frag();
}  // namespace dori_ui::scene3d::gpu::embedded
