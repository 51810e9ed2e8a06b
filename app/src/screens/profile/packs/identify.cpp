/*
 * Looks up unknown files on a worker and, back on the UI side, refreshes the tab's list only when
 * at least one was identified.
 */
#include "dori/launcher/screens/profile/packs/identify.hpp"

#include <string>
#include <utility>

#include "dori/launcher/screens/profile/packs/lookups.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {

void refresh_tab_list(dori_ui::ui::Ui& ui, const PackTabPtr& tab) {
  // Both the list slot and its refresh can be empty, and then nothing happens.
  if (!tab || !*tab->list) return;
  if (const ListRefresh refresh = (*tab->list)->second) (*refresh)(ui);
}

void auto_identify(dori_ui::ui::Ui& ui, const PackTabPtr& tab, std::vector<std::filesystem::path> paths,
                   const std::filesystem::path& data_dir) {
  if (paths.empty()) return;
  auto names = std::make_shared<std::vector<std::string>>();
  for (const auto& path : paths) names->push_back(path.filename().string());
  widgets::background(
      ui,
      [paths = std::move(paths), data_dir, profile_id = tab->profile.id.value_or(""), kind = tab->kind] {
        return identify_files(paths, data_dir, profile_id, kind);
      },
      [tab, names](dori_ui::ui::Ui& u, Identified result) {
        if (result == Identified::Some) {
          refresh_tab_list(u, tab);
        } else if (result == Identified::Failed) {
          // Only a failed lookup takes the names out of the set here; after NothingFound they stay
          // in it.
          for (const auto& name : *names) tab->identifying->erase(name);
        }
      });
}

}  // namespace dori_launcher::screens::instance::packs
