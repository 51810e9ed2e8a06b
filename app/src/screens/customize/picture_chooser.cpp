/*
 * Lets the player pick a background picture for a screen and copies it into the data folder. The
 * button opens the file chooser, whose result goes to a background job that copies the file and
 * looks the stored picture up again. Back on the UI thread, success updates the page's picture and
 * rebuilds the cards, while a failure becomes a toast. Page and button may disappear while the
 * chooser is open or the copy runs, so both are checked before use.
 */
#include "dori/launcher/screens/customize/picture_chooser.hpp"

#include <array>
#include <system_error>

#include "dori/core/folder_io.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/customize/file/pictures.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/launcher/screens/kit/own_picture.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/result.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

// The chooser's filter in picture_buttons names the same five endings; the two lists have to
// change together.
constexpr std::array<std::string_view, 5> kScreenPictureExtensions = {"png", "jpg", "jpeg", "gif", "bmp"};

// Shows the toast at the button, or at the shell's root if the button has left its window. Without
// a shell the message is dropped.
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

// Empty means success; otherwise the text says what went wrong. It touches the disk, so
// picture_chosen calls it off the UI thread.
std::optional<std::string> copy_screen_picture(const fs::path& folder, const std::string& screen,
                                               const fs::path& chosen) {
  // Handed to copy_in as a function, which leaves it to copy_in when the folder is created and
  // opened.
  const auto open_folder = [&]() -> dori::Result<dori::UniqueFd> {
    // An empty path is refused before any attempt to create it.
    if (folder.empty()) return dori::Error::io(std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code made;
    // A folder that already exists is not an error here.
    fs::create_directories(folder, made);
    if (made) return dori::Error::io(made);
    return dori_core::folder_io::open(folder);
  };
  return own_picture::copy_in(chosen, {screen, kScreenPictureExtensions, open_folder});
}

void picture_chosen(Ui& ui, const PagePtr& page, const std::string& screen, NodeId button,
                    const std::vector<std::string>& chosen) {
  // An empty list means nothing was picked, so the present picture stays.
  if (chosen.empty()) return;
  struct Copied {
    std::optional<std::string> failure;
    ScreenPicture found;  // the screen's picture once the copy is in
  };
  widgets::background(
      ui,
      [data = page->data_dir, screen, first = fs::path(chosen.front())] {
        // Only the first path is used. Data folder, screen name and path are copied into the job,
        // so it never reads the page from another thread.
        Copied copied{copy_screen_picture(customize_file::pictures_folder(data), screen, first), {}};
        // Looked up in the same job, which keeps this disk access off the UI thread as well.
        if (!copied.failure) copied.found = find_screen_picture(data, screen);
        return copied;
      },
      [page, screen, button](Ui& u, Copied copied) {
        if (copied.failure) {
          tell_failure(u, button, *copied.failure);
          return;
        }
        // The new picture is recorded before the cards are rebuilt, and even if the column is
        // gone, since the captured pointer keeps the page state alive.
        picture_found(*page, screen, std::move(copied.found));
        // The page may have gone while the copy ran.
        if (u.live(page->column)) cards(u, page);
      });
}

RowControl picture_buttons(Ui& ui, const PagePtr& page, std::string_view screen) {
  const std::optional<ScreenPicture> picture = screen_picture(ui, page, std::string(screen));
  // Both parts must be there: no result yet and a result without a path each give "Choose...".
  const bool found = picture && picture->path;
  const NodeId button = ui.button(found ? "Change" : "Choose...");
  ui.add_class(button, "primary-button");
  // The name is copied into a string because the view may not outlast this call, whereas the
  // handler runs at a later click.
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
