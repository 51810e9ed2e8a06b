#include "dori/launcher/screens/customize/picture_chooser.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/result.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/customize_file/pictures.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

constexpr std::array<std::string_view, 5> kScreenPictureExtensions = {"png", "jpg", "jpeg", "gif", "bmp"};
constexpr const char* kNoScreenPicture = "Pick a PNG, JPG or GIF";

// The extension the copy is stored under ("jpeg" as "jpg"); none for a name
// that is no picture of the list.
std::optional<std::string> screen_picture_extension(const fs::path& chosen) {
  const std::string name = dori::ascii::lower(dori_core::files::file_name_string(chosen));
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ext = name.substr(dot + 1);
  const auto& known = kScreenPictureExtensions;
  if (std::find(known.begin(), known.end(), ext) == known.end()) return std::nullopt;
  return ext == "jpeg" ? "jpg" : ext;
}

void tell_failure(Ui& ui, NodeId button, const std::string& text) {
  NodeId anchor = button;
  // A button the column's rebuild took out while the panel was open.
  if (!ui.live(anchor) || !ui.window_of(anchor)) {
    const app::AppPtr a = app::app();
    if (!a->has_shell()) return;
    anchor = a->shell_handles().root;
  }
  widgets::toast(ui, anchor, "warning", "#FF7A7E", text);
}

}  // namespace

std::optional<std::string> copy_screen_picture(const fs::path& folder, const std::string& screen,
                                               const fs::path& chosen) {
  const std::optional<std::string> ext = screen_picture_extension(chosen);
  if (!ext) return kNoScreenPicture;
  struct stat st{};
  if (::stat(chosen.c_str(), &st) != 0) return dori::Error::from_errno().text();
  // A folder named "x.png" is no picture.
  if (!S_ISREG(st.st_mode)) return kNoScreenPicture;
  if (static_cast<std::uint64_t>(st.st_size) > kLargestScreenPicture) return "That file is over 40 MB";
  if (folder.empty()) return std::make_error_code(std::errc::no_such_file_or_directory).message();
  // Two copies at once would each remove the other's picture.
  static std::mutex one_at_a_time;
  const std::lock_guard lock(one_at_a_time);
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return made.message();
  auto dir = dori_core::folder_io::open(folder);
  if (!dir) return dir.error().text();
  const std::string name = screen + "." + *ext;
  if (auto copied = dori_core::folder_io::copy_file_at(chosen, dir->get(), name, true, true); !copied) {
    return copied.error().text();
  }
  for (const std::string_view other : kScreenPictureExtensions) {
    const std::string old = screen + "." + std::string(other);
    if (old == name) continue;
    // Only files go: a folder of that name is no picture of the screen's.
    if (::unlinkat(dir->get(), old.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR) {
      return dori::Error::from_errno().text();
    }
  }
  return std::nullopt;
}

void picture_chosen(Ui& ui, const PagePtr& page, const std::string& screen, NodeId button,
                    const std::vector<std::string>& chosen) {
  if (chosen.empty()) return;
  widgets::background(
      ui,
      [folder = customize_file::pictures_folder(page->data_dir), screen, first = fs::path(chosen.front())] {
        return copy_screen_picture(folder, screen, first);
      },
      [page, button](Ui& u, const std::optional<std::string>& failure) {
        if (failure) {
          tell_failure(u, button, *failure);
          return;
        }
        // The page may have gone while the copy ran.
        if (u.live(page->column)) cards(u, page);
      });
}

RowControl picture_buttons(Ui& ui, const PagePtr& page, std::string_view screen) {
  const bool found = customize_file::find_picture(page->data_dir, screen).has_value();
  const NodeId button = ui.button(found ? "Change" : "Choose...");
  ui.add_class(button, "primary-button");
  widgets::on_action(ui, button, [page, screen = std::string(screen), button](Ui& u) {
    dori_ui::filechooser::ChooserSpec spec("Background picture");
    spec.filter("Pictures and GIFs", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp"});
    dori_ui::filechooser::choose(u, spec, dori_ui::filechooser::ChooserKind::OpenFile,
                                 [page, screen, button](Ui& v, const dori_ui::filechooser::Paths& paths) {
                                   picture_chosen(v, page, screen, button, paths);
                                 });
  });
  return RowControl::beside(button);
}

}  // namespace dori_launcher::screens::customize
