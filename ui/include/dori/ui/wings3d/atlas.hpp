#pragma once
// The particle sprite atlas "aura/atlas.png" of the resource folder, which
// every effect that draws sprites cuts its cells from: read and decoded
// once per resource folder for the whole process, a failed read included.

#include <cstdint>
#include <memory>
#include <vector>

namespace dori_core {
struct Env;
}

namespace dori_ui::wings3d {

struct Atlas {
  std::uint64_t width = 0;             // 0 when the picture could not be had
  std::vector<std::uint32_t> pixels;   // 0xAARRGGBB, straight alpha, row by row
};

// Any thread; the first call for a resource folder reads and decodes the
// picture while it holds the cache, so a folder is decoded once.
std::shared_ptr<const Atlas> load_atlas(const dori_core::Env& env);

// Forgets every atlas read (for tests).
void reset_atlas_cache();

}  // namespace dori_ui::wings3d
