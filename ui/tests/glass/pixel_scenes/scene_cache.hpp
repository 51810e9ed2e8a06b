#pragma once
// Each scene painted once per test process: a painting takes a good part of
// a second under the sanitizers, and several tests look at the same scenes.

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "dori/ui/glass/pixel_scenes.hpp"

namespace dori_ui::glass::pixel_scenes {

inline constexpr std::array<std::string_view, 8> kSceneIds{"space",  "nether", "sunset",   "ocean",
                                                           "aurora", "sakura", "amethyst", "snow"};

inline const ScenePixels& painted_scene(std::string_view id) {
  static std::mutex mutex;
  static std::map<std::string, ScenePixels, std::less<>> scenes;
  const std::lock_guard lock(mutex);
  auto it = scenes.find(id);
  if (it == scenes.end()) it = scenes.emplace(std::string(id), paint_scene(id)).first;
  return it->second;
}

inline bool same_scene_pixels(const ScenePixels& a, const ScenePixels& b) { return a.base == b.base && a.overlays == b.overlays; }

}  // namespace dori_ui::glass::pixel_scenes
