#pragma once
// The pictures of the menu look cards: mock frames of the game's menus in
// each look, built as node trees of the interface toolkit and painted
// headless. Glass menus are frosted panels over a pixel scene; classic ones
// solid dark panels with red accents; Dori's screens glass lists; and
// Minecraft's own screens plain grey buttons. Beside them the Customize
// preview's panorama: the sunset scene's middle 16:9 band.

#include <string>

namespace dori_pictures {

inline constexpr int kMenuThemeWidth = 560;
inline constexpr int kMenuThemeHeight = 311;
inline constexpr int kScreensLookWidth = 560;
inline constexpr int kScreensLookHeight = 302;

// PNG files, kMenuThemeWidth x kMenuThemeHeight.
std::string glass_menu_png();
std::string classic_menu_png();
// JPEG files, kScreensLookWidth x kScreensLookHeight.
std::string dori_screens_jpeg();
std::string minecraft_screens_jpeg();

inline constexpr int kPanoramaWidth = 960;
inline constexpr int kPanoramaHeight = 540;
// A JPEG file, kPanoramaWidth x kPanoramaHeight.
std::string panorama_jpeg();

}  // namespace dori_pictures
