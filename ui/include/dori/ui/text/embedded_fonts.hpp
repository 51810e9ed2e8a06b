#pragma once
// The font files compiled into the program (assets/fonts, written by
// scripts/fetch-fonts). Each function answers the whole file.

#include <string_view>

namespace dori_ui::text::embedded {

// Faces of the interface text, registered with every font registry.
std::string_view Geist_Regular_ttf();
std::string_view Geist_Medium_ttf();
std::string_view Geist_SemiBold_ttf();
std::string_view Geist_Bold_ttf();
std::string_view GeistMono_Medium_ttf();
std::string_view GeistMono_SemiBold_ttf();
std::string_view ArchivoSemiExpanded_Bold_ttf();
std::string_view ArchivoSemiExpanded_ExtraBold_ttf();
std::string_view Audiowide_Regular_woff2();
// Registered as Monocraft, which has no package of its own.
std::string_view PixelifySans_Regular_woff2();
std::string_view PixelifySans_Bold_woff2();

// The customization page's choices, registered by that page.
std::string_view Sora_Bold_otf();
std::string_view Inter_SemiBold_otf();
std::string_view Poppins_Regular_woff2();
std::string_view SpaceGrotesk_Bold_woff2();
std::string_view JetBrainsMono_Medium_ttf();

// Faces registered under private names with the canvas layer only.
std::string_view JetBrainsMono_Bold_ttf();
std::string_view IBMPlexSans_SemiBold_woff2();

}  // namespace dori_ui::text::embedded
