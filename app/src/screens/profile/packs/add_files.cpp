#include "dori/launcher/screens/profile/packs/add_files.hpp"

#include <string>
#include <utility>

#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;

// The file's name in the folder as shown, and why it couldn't be added.
using Failures = std::vector<std::pair<std::string, std::string>>;

dori::Status add_one(const dori_core::Env& env, const PackTab& tab, const fs::path& source) {
  auto folder = dori_core::folder_io::open_last_step(tab.folder, true);
  if (!folder) return folder.error();
  const std::string name = source.filename().native();
  const bool replaces = dori_core::folder_io::stat_at(folder->get(), name, false).has_value();
  if (auto copied = dori_core::folder_io::copy_file_at(source, folder->get(), name); !copied) return copied;
  if (replaces) {
    (void)dori_core::instance::forget_installed_asset(env, tab.profile.id.value_or(""), tab.kind, name);
  }
  return dori::ok();
}

}  // namespace

void add_files(dori_ui::ui::Ui& ui, const PackTabPtr& tab, std::vector<fs::path> paths, UiAction then) {
  widgets::background(
      ui,
      [env = app::app()->env(), tab, paths = std::move(paths)] {
        Failures failures;
        for (const fs::path& path : paths) {
          if (auto added = add_one(env, *tab, path); !added) {
            failures.emplace_back(dori::utf8::lossy(path.filename().native()), added.error().text());
          }
        }
        return failures;
      },
      [then = std::move(then)](dori_ui::ui::Ui& u, Failures failures) {
        for (const auto& [name, why] : failures) {
          const std::string title = "Failed to add " + name;
          app::show_alert(u, 4, title, title, why);
        }
        if (then && *then) (*then)(u);
      });
}

}  // namespace dori_launcher::screens::instance::packs
