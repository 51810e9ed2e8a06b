// Worlds taken in from a folder or a zip file: the work runs on a worker, the
// tab's status line shows its start and its outcome.

#include "dori/core/files/files.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::worlds_tab {

void run_import(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab, const std::filesystem::path& source) {
  ui.set_text(tab->status_label,
              "Importing " + dori::utf8::lossy(dori_core::files::file_name_string(source)) + "...");
  widgets::background(
      ui, [profile = tab->profile_id, saves = tab->saves, source] { return import_worker(profile, saves, source); },
      [tab](dori_ui::ui::Ui& u, const std::string& result) { import_done(u, tab, result); });
}

std::string import_worker(const std::string& profile_id, const std::filesystem::path& saves,
                          const std::filesystem::path& source) {
  // The running game holds its worlds open: nothing comes in under it.
  if (dori_system::game::is_running(profile_id) > 0) return "Import failed: the game of this profile is running";
  const dori::Result<std::string> imported = dori_core::world::importer::import_world(saves, source);
  if (!imported) return "Import failed: " + imported.error().text();
  return "Imported \"" + *imported + "\"";
}

void import_done(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab, const std::string& result) {
  if (!ui.live(tab->list_box)) return;
  ui.set_text(tab->status_label, result);
  reload(ui, tab);
}

}  // namespace dori_launcher::screens::instance::worlds_tab
