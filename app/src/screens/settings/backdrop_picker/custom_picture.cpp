/*
 * Lets the player choose a picture file and makes it the launcher's backdrop. The chooser's answer
 * goes to a background task that copies the file into the data folder, and back on the interface
 * side either a warning is shown or the scene callback receives "custom".
 */
#include "dori/launcher/screens/settings/backdrop_picker/custom_picture.hpp"

#include "dori/core/folder_io.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/own_picture.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::backdrop_picker {

namespace fs = std::filesystem;
using dori_ui::ui::Ui;

void pick_custom_picture(Ui& ui, SceneCallback scene) {
  dori_ui::filechooser::ChooserSpec spec("Launcher background");
  spec.filter("Pictures and GIFs", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp", "*.bmp"});
  dori_ui::filechooser::choose(ui, spec, dori_ui::filechooser::ChooserKind::OpenFile,
                               [scene = std::move(scene)](Ui& u, const dori_ui::filechooser::Paths& chosen) {
                                 import_custom_picture(u, chosen, scene);
                               });
}

void import_custom_picture(Ui& ui, const std::vector<std::string>& chosen, SceneCallback scene) {
  std::optional<fs::path> first;
  // Only the first path counts. An empty choice is passed on too, since import_picture has an
  // answer for it.
  if (!chosen.empty()) first = chosen.front();
  widgets::background(
      ui, [data_dir = app::app()->env().data_dir, first] { return import_picture(data_dir, first); },
      [scene = std::move(scene)](Ui& u, const Imported& imported) {
        // A failed copy returns before the scene callback, so the chosen backdrop stays as it was.
        // The toast needs the shell's root node and is left out without a shell.
        if (imported.failure) {
          const app::AppPtr a = app::app();
          if (a->has_shell()) widgets::toast(u, a->shell_handles().root, "warning", "#FF7A7E", *imported.failure);
          return;
        }
        if (imported.choose_custom) scene(u, "custom");
      });
}

Imported import_picture(const fs::path& data_dir, const std::optional<fs::path>& chosen) {
  // With no file chosen, a picture imported earlier is selected again; if there is none, nothing
  // changes and no message appears.
  if (!chosen) return Imported{dori_core::theme::home_background_path(data_dir).has_value(), std::nullopt};
  std::optional<std::string> failure = own_picture::copy_in(
      *chosen, {"home", dori_core::theme::kHomeBackgroundExtensions,
                [&] { return dori_core::folder_io::open_folder_beneath(data_dir, "backgrounds", true); }});
  if (failure) return Imported{false, std::move(failure)};
  return Imported{true, std::nullopt};
}

}  // namespace dori_launcher::screens::backdrop_picker
