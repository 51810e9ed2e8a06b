/*
 * Carries out the edits of the themes page: the glass darkness, and renaming, adding and deleting
 * own themes. The theme actions go through the records of own themes and then choose a theme where
 * the current one has to change. Most end in rebuild(), which builds the page from the new state.
 * rename_theme leaves that to its caller, which picks the moment by the event that caused it.
 */
#include "dori/launcher/screens/themes/editor.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "dori/core/files/text.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/theme.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/themes/page.hpp"
#include "dori/launcher/screens/themes/records.hpp"
#include "dori/launcher/screens/themes/themes.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::dori_color_picker {

namespace theme = dori_core::theme;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

bool is_slider(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->kind.get<dori_ui::node::SliderData>() != nullptr;
}

bool own_name_taken(Ui& ui, std::string_view name) {
  for (const theme::LauncherTheme& t : records::shown(ui).own) {
    if (t.name == name) return true;
  }
  return false;
}

// An edit of the own themes: every theme of that name goes.
records::Edit removing(const std::string& name) {
  return [name](std::vector<theme::LauncherTheme>& own) {
    return std::erase_if(own, [&](const theme::LauncherTheme& t) { return t.name == name; }) != 0;
  };
}

}  // namespace

std::string glass_label_text(double slider_value) {
  return std::to_string(static_cast<long long>(std::round(slider_value * 100))) + " %";
}

std::string speed_label_text(double speed) { return dori_core::files::format_decimal(speed, 1) + "x"; }

// Maps the slider's 0 to 1 onto a darkness of 0.15 to 0.85: 0.5 * 0.7 + 0.15 = 0.5.
// glass_slider_value inverts it, so the two constants have to change in both.
double glass_darkness_of(double slider_value) { return slider_value * 0.7 + 0.15; }

double glass_slider_value(double glass_darkness) { return (glass_darkness - 0.15) / 0.7; }

void apply_glass_darkness(Ui& ui, double darkness) {
  // The launcher settings have one writer, on this thread: the Appearance
  // card's other rows write them here too, so no write can undo another.
  settings::change_settings([darkness](dori_core::settings::Settings& s) { s.glass_darkness = darkness; });
  // show() reads the darkness from the records, so they need the new value before
  // save_glass_darkness rebuilds the page.
  records::note_glass(ui, darkness);
  const app::AppPtr a = app::app();
  if (a->has_shell()) {
    if (const auto backdrop = a->shell_handles().backdrop) backdrop->set_shade(ui, darkness);
  }
  const dori::thread::AllowBlocking small_config_records;
  app::apply_theme(*a, ui);
}

void save_glass_darkness(Ui& ui, NodeId slider) {
  // A node that is gone or no slider counts as position 0, whose darkness is 0.15.
  apply_glass_darkness(ui, is_slider(ui, slider) ? glass_darkness_of(ui.slider_value(slider)) : 0.15);
  rebuild(ui);
}

bool rename_theme(Ui& ui, NodeId field) {
  const app::AppPtr a = app::app();
  // A copy, because the theme is removed from the own themes before it is added again under the
  // new name.
  const theme::LauncherTheme current = a->theme();
  const std::string name(dori::unicode_space::trim(ui.text(field)));
  // An empty, unchanged, built-in or already used name puts the current one back into the field,
  // and false tells the caller that there is nothing to rebuild.
  if (name.empty() || name == current.name || is_builtin_name(name) || own_name_taken(ui, name)) {
    ui.set_text(field, current.name);
    return false;
  }
  records::edit_own(ui, removing(current.name), "Couldn't rename the theme: ", false);
  if (auto renamed = add_own_theme(ui, name, current)) choose_theme(ui, std::move(*renamed));
  return true;
}

void new_theme(Ui& ui) {
  if (auto added = add_own_theme(ui, unique_theme_name("My theme"), app::app()->theme())) {
    choose_theme(ui, std::move(*added));
  }
  rebuild(ui);
}

void delete_theme(Ui& ui, const std::string& name) {
  const app::AppPtr a = app::app();
  records::edit_own(ui, removing(name), "Couldn't delete the theme: ", false);
  // Deleting the theme in use falls back to the first built-in one, before the rebuild reads the
  // current theme. Deleting another leaves the choice alone.
  if (a->theme().name == name) choose_theme(ui, theme::builtin_themes().front());
  rebuild(ui);
}

}  // namespace dori_launcher::screens::dori_color_picker
