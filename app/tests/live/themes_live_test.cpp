// The Themes page in the launcher's real window on an X server (run under
// Xvfb): a click on a theme row recolours the window, and a code typed into
// the import dialog adds its theme and chooses it.

#include <gtest/gtest.h>

#include <string>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/screens/themes/codes.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace theme = dori_core::theme;

theme::LauncherTheme builtin(const std::string& name) {
  for (const theme::LauncherTheme& t : theme::builtin_themes()) {
    if (t.name == name) return t;
  }
  ADD_FAILURE() << name;
  return {};
}

// The theme's colours as the window root carries them (its inline style of
// colour variables).
std::string root_colours(Ui& u) {
  const dori_ui::node::Node* n = u.node(app::app()->shell_handles().window_root);
  return n && n->inline_style ? *n->inline_style : std::string();
}

TEST(LiveThemes, ARowRecoloursTheWindowAndAnImportedCodeIsAddedAndChosen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    decltype(theme::LauncherTheme{}.accent_start) accent_before{};
    std::string colours_before;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      accent_before = app::app()->theme().accent_start;
      colours_before = root_colours(u);
      app::app()->navigate(u, "themes");
    }));
    ASSERT_NE(accent_before, builtin("Nord").accent_start) << "the test needs another theme to start from";
    click_label(wake, window, "Nord");
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) { return app::app()->theme().name == "Nord"; }))
        << "the row did not choose its theme";
    std::string nord_colours;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(app::app()->theme().accent_start, builtin("Nord").accent_start);
      nord_colours = root_colours(u);
    }));
    EXPECT_NE(nord_colours, colours_before) << "the window kept its colours";

    // A code for a theme of its own, typed as a player pastes it.
    theme::LauncherTheme pasted = builtin("Sunset");
    pasted.name = "Pasted";
    const std::string code = screens::dori_color_picker::theme_code(pasted);
    click_label(wake, window, "Import theme code");
    dori_ui::node::NodeId field;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto fields = in_layers_all(u, "TextField");
      if (fields.empty()) return false;
      field = fields.front();
      return u.focused_node(app::app()->shell_handles().window) == field;
    })) << "the import dialog's field never had the focus";
    xdotool({"type", "--delay", "2", code});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.text(field) == code; })) << "the code never arrived";
    xdotool({"key", "Return"});
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) { return app::app()->theme().name == "Pasted"; }))
        << "the imported theme was not chosen";
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(app::app()->theme().accent_start, pasted.accent_start);
      EXPECT_NE(root_colours(u), nord_colours) << "the window kept Nord's colours";
    }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
