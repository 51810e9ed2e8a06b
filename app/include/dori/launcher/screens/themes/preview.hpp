#pragma once
// The Themes page's live preview: a small still mock-up of the launcher
// window in the current theme, and the colours it derives from the theme.

#include <cstdint>
#include <string>

#include "dori/core/theme/theme.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::dori_color_picker {

struct PreviewColors {
  std::int32_t card_radius = 6;
  std::string accent;      // rgba() of the accent, opaque
  std::string text;        // rgba() of the text colour, opaque
  std::string text_dim;    // the text colour at alpha 0x99
  std::string on_accent;   // "white" or "#111111"
  std::string deep;        // "#RRGGBB", the accent x 0.2
  std::string deeper;      // "#RRGGBB", the accent x 0.1
  std::string panel;       // rgba() of the deeper accent at the panel opacity
  std::string panel_style; // background, radius and border of a panel
};

// From the theme's accent, text and corner radius and the glass darkness.
PreviewColors preview_colors(const dori_core::theme::LauncherTheme& theme, double glass_darkness);
// The preview column's content (it registers no handlers).
dori_ui::node::NodeId theme_preview(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme,
                                    double glass_darkness);

}  // namespace dori_launcher::screens::dori_color_picker
