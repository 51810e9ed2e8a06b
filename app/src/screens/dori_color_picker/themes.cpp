/*
 * Chooses, edits and adds launcher themes, keeping the running app and the stored records in step.
 * An edit goes through change_theme, which first copies a built-in theme under a free name with
 * add_own_theme, then stores the result and applies it through choose_theme.
 */
#include "dori/launcher/screens/dori_color_picker/themes.hpp"

#include <algorithm>
#include <set>

#include "dori/launcher/app/app.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/log.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::dori_color_picker {

namespace theme = dori_core::theme;
using theme::LauncherTheme;

namespace {

void log_save_failure(const dori::Status& status) {
  if (!status) log_info("Couldn't save the theme: " + status.error().message);
}

}  // namespace

bool is_builtin_name(std::string_view name) {
  const std::vector<LauncherTheme> builtins = theme::builtin_themes();
  return std::any_of(builtins.begin(), builtins.end(), [&](const LauncherTheme& t) { return t.name == name; });
}

void choose_theme(dori_ui::ui::Ui& ui, LauncherTheme chosen) {
  const dori::thread::AllowBlocking small_config_records;
  const app::AppPtr a = app::app();
  // Saved before the move below empties chosen. A failed save is only logged, and the theme still
  // applies for this run.
  log_save_failure(theme::save_theme_choice(a->env(), chosen));
  a->set_theme(ui, std::move(chosen));
}

void change_theme(dori_ui::ui::Ui& ui, const ThemeChange& change) {
  const dori::thread::AllowBlocking small_config_records;
  const app::AppPtr a = app::app();
  LauncherTheme edited = a->theme();
  if (is_builtin_name(edited.name)) {
    // Built-in themes are not edited in place: one named Dusk is copied as Dusk (mine), or Dusk
    // (mine) 2 if that is taken.
    if (auto copy = add_own_theme(ui, unique_theme_name(edited.name + " (mine)"), edited)) edited = std::move(*copy);
  }
  change(edited);
  log_save_failure(theme::update_custom_theme(a->env(), edited));
  choose_theme(ui, std::move(edited));
}

// Returns the new theme only after it has been saved. A blank name, a built-in name or one already
// in the list is refused without a message; a failed save is logged and, once the shell exists,
// shown as a toast.
std::optional<LauncherTheme> add_own_theme(dori_ui::ui::Ui& ui, const std::string& name, const LauncherTheme& base) {
  const dori::thread::AllowBlocking small_config_records;
  if (dori::unicode_space::trim(name).empty() || is_builtin_name(name)) return std::nullopt;
  const app::AppPtr a = app::app();
  std::vector<LauncherTheme> own = theme::load_custom_themes(a->env());
  if (std::any_of(own.begin(), own.end(), [&](const LauncherTheme& t) { return t.name == name; })) return std::nullopt;
  LauncherTheme added = base;
  added.name = name;
  own.push_back(added);
  if (const dori::Status saved = theme::save_custom_themes(a->env(), own); !saved) {
    const std::string text = "Couldn't save the theme: " + saved.error().message;
    log_info(text);
    if (a->has_shell()) widgets::toast(ui, a->shell_handles().root, "warning", "#FF7A7E", text);
    return std::nullopt;
  }
  return added;
}

std::string unique_theme_name(const std::string& base) {
  const dori::thread::AllowBlocking small_config_records;
  std::set<std::string> taken;
  for (const LauncherTheme& t : theme::load_custom_themes(app::app()->env())) taken.insert(t.name);
  std::string candidate = base;
  // Numbering starts at 2, and each candidate is checked against both own and built-in names.
  for (int n = 2; taken.count(candidate) != 0 || is_builtin_name(candidate); ++n) {
    candidate = base + " " + std::to_string(n);
  }
  return candidate;
}

}  // namespace dori_launcher::screens::dori_color_picker
