#include "dori/launcher/app/theme_sheet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

// Radii of every shape the corner sheet meets: plain, several values,
// unitless, 0, 50 and above, fractions, blanks around the colon, rules
// without radii, at-rules and comments.
constexpr std::string_view kSheet = R"(/* .commented { -fx-background-radius: 6px; } */
@font-face { -fx-background-radius: 6px; }
.card {
  -fx-background-color: red;
  -fx-background-radius: 6px;
  -fx-border-radius: 3 3 0 0;
}
.pill, .chip { -fx-background-radius: 50px; -fx-border-radius : 999px ; }
.plain { -fx-padding: 4px; }
.fine { -fx-background-radius: 0.5px 1px 7px 12.5px; -fx-border-radius: 62.5px 50.0px; }
)";

TEST(CornersSheet, RadiiScaleByTheThemesCornerRadiusOverTen) {
  struct Case {
    std::int32_t radius;
    const char* sheet;
  };
  const Case cases[] = {
      {20,
       ".card {\n\t-fx-background-radius: 12px;\n\t-fx-border-radius: 6 6 0 0;\n}\n"
       ".pill, .chip {\n\t-fx-background-radius: 50px;\n\t-fx-border-radius: 999px;\n}\n"
       ".fine {\n\t-fx-background-radius: 1px 2px 14px 25px;\n\t-fx-border-radius: 62.5px 50px;\n}\n"},
      {5,
       ".card {\n\t-fx-background-radius: 3px;\n\t-fx-border-radius: 2 2 0 0;\n}\n"
       ".pill, .chip {\n\t-fx-background-radius: 50px;\n\t-fx-border-radius: 999px;\n}\n"
       ".fine {\n\t-fx-background-radius: 1px 1px 4px 6px;\n\t-fx-border-radius: 62.5px 50px;\n}\n"},
      {12,
       ".card {\n\t-fx-background-radius: 7px;\n\t-fx-border-radius: 4 4 0 0;\n}\n"
       ".pill, .chip {\n\t-fx-background-radius: 50px;\n\t-fx-border-radius: 999px;\n}\n"
       ".fine {\n\t-fx-background-radius: 1px 1px 8px 15px;\n\t-fx-border-radius: 62.5px 50px;\n}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(corners_sheet(kSheet, c.radius), c.sheet) << c.radius;
  for (const std::int32_t neutral : {10, 0, -3}) EXPECT_EQ(corners_sheet(kSheet, neutral), std::nullopt) << neutral;
  EXPECT_EQ(corners_sheet(".a { color: red; }", 20), "");  // no radius: an empty sheet
}

TEST(CornersSheet, TheLaunchersOwnSheetScalesWhole) {
  const std::optional<std::string> sheet = corners_sheet(dori_ui::css::embedded::launcher_css(), 20);
  ASSERT_TRUE(sheet);
  EXPECT_NE(sheet->find(".window-frame {\n\t-fx-background-radius: 24px;\n\t-fx-border-radius: 24px;\n}\n"),
            std::string::npos);
  EXPECT_EQ(sheet->find("/*"), std::string::npos);
}

TEST(ThemeVariables, PanelColoursFollowTheBackdropsTintAndTheGlassDarkness) {
  const dori_core::theme::LauncherTheme theme = dori_core::theme::builtin_themes().front();  // #0C0A0A behind
  const std::string own = dori_core::theme::css_variables(theme);
  struct Case {
    double darkness;
    bool plain_mode;
    std::array<double, 3> tint;
    const char* surface;
    const char* glass;
  };
  // The surfaces are the tint at the darkness + 0.12, kept to 0.3 to 0.9.
  const Case cases[] = {
      {0.5, true, {1, 1, 1}, "rgba(26,24,29,0.620)", "rgba(32,30,37,0.920)"},  // plain mode ignores the tint
      {0.0, false, {0.5, 0.25, 1}, "rgba(128,64,255,0.300)", "rgba(134,70,255,0.920)"},
      {0.85, false, {1, 1, 1}, "rgba(255,255,255,0.900)", "rgba(255,255,255,0.920)"},
      {5, false, {0, 0, 0}, "rgba(0,0,0,0.900)", "rgba(6,6,8,0.920)"},
      {-1, false, {0, 0, 0}, "rgba(0,0,0,0.300)", "rgba(6,6,8,0.920)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(theme_variables(theme, c.darkness, c.plain_mode, c.tint),
              own + " -dori-surface: " + c.surface +
                  "; -dori-surface-2: rgba(255,255,255,0.07); -dori-surface-3: rgba(255,255,255,0.11);"
                  " -dori-hover: rgba(255,255,255,0.12); -dori-glass: " +
                  c.glass + "; -dori-glass-tint: " + c.surface +
                  "; -dori-hairline: rgba(255,255,255,0.10); -dori-hairline-2: rgba(255,255,255,0.16);")
        << c.darkness;
  }
}

bool has_corners(dori_ui::ui::Ui& ui) {
  return std::any_of(ui.sheet_sources().begin(), ui.sheet_sources().end(),
                     [](const dori_ui::css::SheetSource& s) { return s.name == kCornersSheet; });
}

TEST(ApplyTheme, WritesTheVariablesAndKeepsTheCornerSheetOnlyForOtherRadii) {
  dori_ui::ui::Ui ui;
  const dori_ui::node::NodeId window_root = ui.region();
  const dori_ui::node::NodeId shell_root = ui.region();
  dori_core::theme::LauncherTheme theme = dori_core::theme::builtin_themes().front();
  dori_core::settings::Settings settings;
  settings.glass_darkness = 0.5;
  const std::array<double, 3> plain{0.1, 0.1, 0.1};
  const std::string variables = theme_variables(theme, 0.5, false, plain);

  theme.corner_radius = 20;
  apply_theme_to(ui, window_root, shell_root, theme, settings, false, plain);
  EXPECT_EQ(*ui.node(window_root)->inline_style, variables);
  EXPECT_EQ(*ui.node(shell_root)->inline_style, variables + " -fx-background-color: transparent;");
  ASSERT_TRUE(has_corners(ui));
  apply_theme_to(ui, window_root, shell_root, theme, settings, false, plain);  // the same again
  EXPECT_EQ(std::count_if(ui.sheet_sources().begin(), ui.sheet_sources().end(),
                          [](const dori_ui::css::SheetSource& s) { return s.name == kCornersSheet; }),
            1);

  theme.corner_radius = 10;
  ui.clear_needs_restyle();
  apply_theme_to(ui, window_root, shell_root, theme, settings, false, plain);
  EXPECT_FALSE(has_corners(ui));
  EXPECT_TRUE(ui.needs_restyle());  // the sheets were re-parsed
  ui.clear_needs_restyle();
  apply_theme_to(ui, window_root, shell_root, theme, settings, false, plain);
  EXPECT_FALSE(ui.needs_restyle());  // nothing to remove, nothing re-parsed
}

}  // namespace
}  // namespace dori_launcher::app
