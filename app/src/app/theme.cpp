#include "dori/launcher/app/theme.hpp"

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/app/theme_sheet.hpp"

namespace dori_launcher::app {

void apply_theme(App& app, dori_ui::ui::Ui& ui) {
  if (!app.has_shell()) return;
  const shell::Shell handles = app.shell_handles();
  const dori_ui::glass::backdrop::Tint tint = handles.backdrop ? handles.backdrop->tint() : dori_ui::glass::backdrop::Tint{};
  const bool plain = handles.backdrop && handles.backdrop->plain_mode();
  apply_theme_to(ui, handles.window_root, handles.root, app.theme(), load_launcher_settings(app.env().data_dir), plain,
                 {tint.r, tint.g, tint.b});
}

void App::on_backdrop_changed(dori_ui::ui::Ui& ui) { apply_theme(*this, ui); }

}  // namespace dori_launcher::app
