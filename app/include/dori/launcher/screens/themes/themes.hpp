#pragma once
// The rules of the theme list behind the Themes page: choosing a theme,
// changing the current one (a built-in theme gets an own copy first),
// adding own themes and finding free names. UI thread: they work on the
// records in memory, and the theme files follow them (records.hpp).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/theme/theme.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::dori_color_picker {

using ThemeChange = std::function<void(dori_core::theme::LauncherTheme&)>;

// Whether a built-in theme has exactly this name.
bool is_builtin_name(std::string_view name);
// Stores the theme as the chosen one and shows it; a failed store is logged
// and the window shows the theme all the same.
void choose_theme(dori_ui::ui::Ui& ui, dori_core::theme::LauncherTheme theme);
// Changes the current theme, copying a built-in one into "{} (mine)" first,
// stores and chooses the result.
void change_theme(dori_ui::ui::Ui& ui, const ThemeChange& change);
// Adds `base` under `name` (kept as passed) at the end of the own themes;
// nothing for a blank, built-in or taken name. Writing the file follows: a
// failure toasts and the list goes back to what is stored.
std::optional<dori_core::theme::LauncherTheme> add_own_theme(dori_ui::ui::Ui& ui, const std::string& name,
                                                            const dori_core::theme::LauncherTheme& base);
// `base`, else "{base} 2", "{base} 3" ...: the first no own and no built-in
// theme has.
std::string unique_theme_name(const std::string& base);

}  // namespace dori_launcher::screens::dori_color_picker
