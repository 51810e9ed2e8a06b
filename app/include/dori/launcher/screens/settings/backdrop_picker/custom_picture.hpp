#pragma once
// The player's own backdrop picture behind the Appearance card's Custom
// tile: the file dialog, the checks of the chosen file and its copy to
// backgrounds/home.{ext} in the data folder, then the choice of "custom".

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::backdrop_picker {

// What a scene tile runs with its scene id (or "custom").
using SceneCallback = std::function<void(dori_ui::ui::Ui&, const std::string&)>;

// What an import came to: whether "custom" is to be chosen now, or the
// text the player is shown (none when nothing went wrong).
struct Imported {
  bool choose_custom = false;
  std::optional<std::string> failure;
};

// The Custom tile: asks for a picture or GIF ("Launcher background"); the
// answer, also a cancel, goes to import_custom_picture. With
// DORI_UI_HEADLESS set no dialog opens and the answer is a cancel.
void pick_custom_picture(dori_ui::ui::Ui& ui, SceneCallback scene);

// The dialog's answer (only the first path counts), on the UI thread: the
// checks and the copy run on a background task; then a failure shows as a
// warning toast, and a picture copied (or, after a cancel, one already
// there) is chosen through `scene` with "custom".
void import_custom_picture(dori_ui::ui::Ui& ui, const std::vector<std::string>& chosen, SceneCallback scene);

// The task's work, for a worker thread. No path: "custom" is chosen when
// an own picture is there. A path: own_picture::copy_in of the file (named
// .png, .jpg, .jpeg, .gif, .webp or .bmp) as home.{ext} in `backgrounds`.
Imported import_picture(const std::filesystem::path& data_dir, const std::optional<std::filesystem::path>& chosen);

}  // namespace dori_launcher::screens::backdrop_picker
