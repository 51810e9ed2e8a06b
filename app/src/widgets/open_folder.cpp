#include "dori/launcher/widgets/open_folder.hpp"

#include <optional>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/process.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

void open_folder_after(dori_ui::ui::Ui& ui, std::filesystem::path folder, std::function<dori::Status()> make,
                       FolderFailed failed) {
  background(
      ui,
      [folder = std::move(folder), make = std::move(make)]() -> std::optional<std::string> {
        dori::Status done = make ? make() : dori::ok();
        if (done) done = dori_system::process::open(folder.string());
        if (done) return std::nullopt;
        log_info("Couldn't open " + folder.string() + ": " + done.error().text());
        return done.error().text();
      },
      [failed = std::move(failed)](dori_ui::ui::Ui& u, const std::optional<std::string>& failure) {
        if (failure && failed) failed(u, *failure);
      });
}

void open_made_folder(dori_ui::ui::Ui& ui, std::filesystem::path folder, FolderFailed failed) {
  open_folder_after(
      ui, folder, [folder] { return dori_core::files::create_dirs(folder); }, std::move(failed));
}

}  // namespace dori_launcher::widgets
