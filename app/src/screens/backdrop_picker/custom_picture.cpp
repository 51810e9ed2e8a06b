/*
 * Lets the user choose an image file and keeps a copy of it in the data folder as the launcher
 * background. The choice goes from the file chooser to import_custom_picture, which runs
 * import_picture as a background task and takes its Imported back in a callback. A problem travels
 * as text in that result and ends as a toast, while success calls the scene callback with
 * "custom". Within one import the checks, the copy and the removal of other backgrounds run in
 * that order under one lock.
 */
#include "dori/launcher/screens/backdrop_picker/custom_picture.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::backdrop_picker {

namespace fs = std::filesystem;
using dori_ui::ui::Ui;

namespace {

constexpr const char* kNotAPicture = "Pick a PNG, JPG or GIF";

Imported failed(std::string text) { return Imported{false, std::move(text)}; }

// The stored extension of a chosen file name ("jpeg" as "jpg"); none for a
// name this import does not take.
std::optional<std::string> stored_extension(const fs::path& chosen) {
  const std::string name = dori::ascii::lower(dori_core::files::file_name_string(chosen));
  // The last dot decides, so "trip.2.PNG" is read as "png", and a name without a dot is turned
  // away.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ext = name.substr(dot + 1);
  const auto& known = dori_core::theme::kHomeBackgroundExtensions;
  if (std::find(known.begin(), known.end(), ext) == known.end()) return std::nullopt;
  // "photo.JPEG" arrives here as "jpeg" and leaves as "jpg", so both spellings share the stored
  // name home.jpg.
  return ext == "jpeg" ? "jpg" : ext;
}

Imported copy_in(const fs::path& data_dir, const fs::path& chosen) {
  const std::optional<std::string> ext = stored_extension(chosen);
  if (!ext) return failed(kNotAPicture);
  struct stat st{};
  // stat follows links, so a link to a picture is judged by the file it points to.
  if (::stat(chosen.c_str(), &st) != 0) return failed(dori::Error::from_errno().text());
  // A folder named "x.png" is no picture.
  if (!S_ISREG(st.st_mode)) return failed(kNotAPicture);
  // A file of exactly kLargestPicture bytes still passes.
  if (static_cast<std::uint64_t>(st.st_size) > kLargestPicture) return failed("That file is over 40 MB");
  auto folder = dori_core::folder_io::open_folder_beneath(data_dir, "backgrounds", true);
  if (!folder) return failed(folder.error().text());
  const std::string name = "home." + *ext;
  if (auto copied = dori_core::folder_io::copy_file_at(chosen, folder->get(), name, true, true); !copied) {
    return failed(copied.error().text());
  }
  // Reached only after the copy has succeeded, so a failed copy returns before this removal can
  // touch the other backgrounds.
  if (auto removed = dori_core::theme::remove_home_backgrounds(data_dir, name); !removed) {
    return failed(removed.error().text());
  }
  return Imported{true, std::nullopt};
}

}  // namespace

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
  // Only the first path counts; an empty choice travels on as an empty optional, not as a failure.
  if (!chosen.empty()) first = chosen.front();
  widgets::background(
      ui, [data_dir = app::app()->env().data_dir, first] { return import_picture(data_dir, first); },
      [scene = std::move(scene)](Ui& u, const Imported& imported) {
        if (imported.failure) {
          const app::AppPtr a = app::app();
          // The toast is attached to the shell's root node, so it needs a shell to exist.
          if (a->has_shell()) widgets::toast(u, a->shell_handles().root, "warning", "#FF7A7E", *imported.failure);
          return;
        }
        if (imported.choose_custom) scene(u, "custom");
      });
}

Imported import_picture(const fs::path& data_dir, const std::optional<fs::path>& chosen) {
  // Two imports at once would each remove the other's picture.
  static std::mutex one_at_a_time;
  const std::lock_guard lock(one_at_a_time);
  // With nothing chosen no file is touched. A background already stored still selects "custom";
  // with none stored, both choose_custom and failure are unset and the caller does nothing.
  if (!chosen) return Imported{dori_core::theme::home_background_path(data_dir).has_value(), std::nullopt};
  return copy_in(data_dir, *chosen);
}

}  // namespace dori_launcher::screens::backdrop_picker
