/*
 * Picks, edits and adds launcher themes, leaving memory and disk to the records and setting the
 * current theme on the App. Themes are told apart by name alone, and the built-in names are
 * reserved: editing a built-in theme first makes an own copy under a free name and then works on
 * that.
 */
#include "dori/launcher/screens/themes/themes.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/themes/records.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::dori_color_picker {

namespace theme = dori_core::theme;
using theme::LauncherTheme;

namespace {

bool has_name(const std::vector<LauncherTheme>& own, const std::string& name) {
  return std::any_of(own.begin(), own.end(), [&](const LauncherTheme& t) { return t.name == name; });
}

}  // namespace

bool is_builtin_name(std::string_view name) {
  const std::vector<LauncherTheme> builtins = theme::builtin_themes();
  return std::any_of(builtins.begin(), builtins.end(), [&](const LauncherTheme& t) { return t.name == name; });
}

void choose_theme(dori_ui::ui::Ui& ui, LauncherTheme chosen) {
  records::store_choice(ui, chosen);
  app::app()->set_theme(ui, std::move(chosen));
}

void change_theme(dori_ui::ui::Ui& ui, const ThemeChange& change) {
  LauncherTheme edited = app::app()->theme();
  if (is_builtin_name(edited.name)) {
    // The copy gets a name such as "A (mine)", or "A (mine) 2" when that is taken.
    if (auto copy = add_own_theme(ui, unique_theme_name(edited.name + " (mine)"), edited)) edited = std::move(*copy);
  }
  change(edited);
  records::edit_own(
      ui,
      [edited](std::vector<LauncherTheme>& own) {
        const auto same = std::find_if(own.begin(), own.end(), [&](const LauncherTheme& t) { return t.name == edited.name; });
        // Returning false skips the save, so an edit to a theme that is no longer stored doesn't
        // bring it back.
        if (same == own.end()) return false;
        *same = edited;
        return true;
      },
      "Couldn't save the theme: ", false);
  choose_theme(ui, std::move(edited));
}

// Gives nothing for a blank, built-in or already shown name; otherwise returns the theme as added,
// before the save has finished.
std::optional<LauncherTheme> add_own_theme(dori_ui::ui::Ui& ui, const std::string& name, const LauncherTheme& base) {
  if (dori::unicode_space::trim(name).empty() || is_builtin_name(name)) return std::nullopt;
  if (has_name(records::shown(ui).own, name)) return std::nullopt;
  LauncherTheme added = base;
  added.name = name;
  records::edit_own(
      ui,
      [added](std::vector<LauncherTheme>& own) {
        // Checked again because the stored list can hold a name that the shown list doesn't have
        // yet.
        if (has_name(own, added.name)) return false;
        own.push_back(added);
        return true;
      },
      "Couldn't save the theme: ", true);
  return added;
}

std::string unique_theme_name(const std::string& base) {
  std::set<std::string> taken;
  for (const LauncherTheme& t : records::in_memory().own) taken.insert(t.name);
  std::string candidate = base;
  // Numbering starts at 2: with "A" and "A 2" taken, base "A" gives "A 3".
  for (int n = 2; taken.count(candidate) != 0 || is_builtin_name(candidate); ++n) {
    candidate = base + " " + std::to_string(n);
  }
  return candidate;
}

}  // namespace dori_launcher::screens::dori_color_picker
