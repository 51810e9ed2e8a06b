#pragma once
// The records behind the Themes page, owned here: the own themes and the
// glass darkness as the page shows them, kept in memory, and their files
// (config/custom-themes.json, config/theme.json; the launcher settings
// only read) read and written on one writer thread, one job after another in the order
// asked. Every change is in memory at once; the files follow. UI thread,
// except where said.

#include <functional>
#include <string>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {
class WorkerPool;
}

namespace dori_launcher::screens::dori_color_picker::records {

// The own themes and the glass darkness the page shows: what was read last,
// with every change made since.
struct Shown {
  std::vector<dori_core::theme::LauncherTheme> own;
  double glass_darkness = dori_core::settings::Settings{}.glass_darkness;
};
// The records of the App's data folder; empty ones (and a read started)
// before its first read came back.
const Shown& shown(dori_ui::ui::Ui& ui);
// The same as they are now; reads nothing.
const Shown& in_memory();

// Reads the records again behind what is shown; when they differ from it,
// `changed` runs with them in.
void refresh(dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> changed);

// A change of the own themes list: edits it and says whether it changed.
// Runs on the shown list now and on the stored one on the writer thread.
using Edit = std::function<bool(std::vector<dori_core::theme::LauncherTheme>&)>;
// Applies `edit`; the stored list is written whole when it changed. A failed
// write logs `failure` and the error's text and reads the records again;
// with `toast` it also shows that text in a toast.
void edit_own(dori_ui::ui::Ui& ui, Edit edit, const std::string& failure, bool toast);
// Stores the chosen theme (dori_core::theme::save_theme_choice): an own theme
// of its name is replaced first, in memory too. A failure is logged.
void store_choice(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme);
// The glass darkness shown from now on; the caller stores it (the launcher
// settings are written on the UI thread, by one writer).
void note_glass(dori_ui::ui::Ui& ui, double darkness);

// The one writer of the files, one job after another in the order asked;
// the exit waits for it.
widgets::WorkerPool& writer();

}  // namespace dori_launcher::screens::dori_color_picker::records
