/*
 * Holds the user's own themes and the glass darkness in memory and keeps them in step with the
 * files in the data folder. An edit changes the list in memory at once, then a one-thread pool
 * loads the stored list, applies the same edit and saves it. A read that is still running when an
 * edit arrives gets that edit replayed on its result. The state is thread_local, so callers on
 * another thread would see a separate, empty copy.
 */
#include "dori/launcher/screens/themes/records.hpp"

#include <cstdint>
#include <filesystem>
#include <utility>

#include "dori/core/env.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/themes/page.hpp"
#include "dori/launcher/screens/themes/themes.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::dori_color_picker::records {

namespace theme = dori_core::theme;
using dori_ui::ui::Ui;

namespace {

struct State {
  std::filesystem::path data_dir;
  Shown shown;
  std::uint64_t read = 0;       // the newest read asked for; 0 once it came back
  std::vector<Edit> since_read;  // the edits made while it runs
  bool glass_since_read = false;
};

thread_local State t_state;
// Kept outside State so that a reset for another folder doesn't restart the ids and let a late
// read pass for a newer one.
thread_local std::uint64_t t_reads = 0;

void start_read(Ui& ui, std::function<void(Ui&)> changed);

template <class F, class G>
void queue(Ui& ui, F work, G done) {
  widgets::pooled(ui, writer(), std::move(work), std::move(done));
}

// The records of the App's data folder, read first when it is another.
State& state(Ui& ui) {
  const std::filesystem::path& dir = app::app()->env().data_dir;
  if (t_state.data_dir != dir) {
    // Drops the other folder's themes, replay list and read id together; the caller sees an empty
    // list until the read returns. The folder is set before start_read, which copies it to
    // recognise late results.
    t_state = State{};
    t_state.data_dir = dir;
    start_read(ui, nullptr);
  }
  return t_state;
}

void start_read(Ui& ui, std::function<void(Ui&)> changed) {
  State& s = t_state;
  const std::uint64_t id = ++t_reads;
  s.read = id;
  s.since_read.clear();
  s.glass_since_read = false;
  queue(
      ui,
      [env = app::app()->env()] {
        return Shown{theme::load_custom_themes(env), app::load_launcher_settings(env.data_dir).glass_darkness};
      },
      [id, dir = s.data_dir, changed = std::move(changed)](Ui& u, Shown stored) {
        State& now = t_state;
        if (now.data_dir != dir || now.read != id) return;  // another folder, or a newer read comes
        // The file may have been read before these edits were saved; without the replay a theme
        // just added would vanish from the list.
        for (const Edit& edit : now.since_read) edit(stored.own);
        if (now.glass_since_read) stored.glass_darkness = now.shown.glass_darkness;
        now.read = 0;
        now.since_read.clear();
        const bool differs = stored.own != now.shown.own || stored.glass_darkness != now.shown.glass_darkness;
        now.shown = std::move(stored);
        if (differs && changed) changed(u);
      });
}

// The edit's return value matters only to the worker, which uses it to decide whether to save.
void edit_shown(State& s, const Edit& edit) {
  edit(s.shown.own);
  if (s.read != 0) s.since_read.push_back(edit);
}

}  // namespace

widgets::WorkerPool& writer() {
  // With one thread, two load-edit-save jobs can't overlap and overwrite each other's change.
  static widgets::WorkerPool pool("dori-theme-save", 1);
  return pool;
}

const Shown& shown(Ui& ui) { return state(ui).shown; }

// Starts no read, and gives an empty list while the records held belong to another folder.
const Shown& in_memory() {
  static const Shown none;
  return t_state.data_dir == app::app()->env().data_dir ? t_state.shown : none;
}

void refresh(Ui& ui, std::function<void(Ui&)> changed) {
  // For a new folder this already starts a read; the next line's read replaces it, and only that
  // one carries the callback.
  state(ui);
  start_read(ui, std::move(changed));
}

// The edit runs on the shown list, again on the worker and perhaps in a replay, so it must depend
// only on the list it is given and on what it captured by value.
void edit_own(Ui& ui, Edit edit, const std::string& failure, bool toast) {
  edit_shown(state(ui), edit);
  queue(
      ui,
      [env = app::app()->env(), edit]() -> dori::Status {
        std::vector<theme::LauncherTheme> own = theme::load_custom_themes(env);
        if (!edit(own)) return {};
        return theme::save_custom_themes(env, own);
      },
      [failure, toast](Ui& u, const dori::Status& saved) {
        if (saved) return;
        const std::string text = failure + saved.error().message;
        log_info(text);
        const app::AppPtr a = app::app();
        if (toast && a->has_shell()) widgets::toast(u, a->shell_handles().root, "warning", "#FF7A7E", text);
        // What is shown goes back to what is stored.
        start_read(u, &rebuild_if_shown);
      });
}

void store_choice(Ui& ui, const theme::LauncherTheme& chosen) {
  if (!is_builtin_name(chosen.name)) {
    edit_shown(state(ui), [chosen](std::vector<theme::LauncherTheme>& own) {
      for (theme::LauncherTheme& t : own) {
        if (t.name == chosen.name) {
          const bool changed = !(t == chosen);
          t = chosen;
          return changed;
        }
      }
      return false;
    });
  }
  queue(
      ui, [env = app::app()->env(), chosen] { return theme::save_theme_choice(env, chosen); },
      [](Ui&, const dori::Status& saved) {
        if (!saved) log_info("Couldn't save the theme: " + saved.error().message);
      });
}

void note_glass(Ui& ui, double darkness) {
  State& s = state(ui);
  s.shown.glass_darkness = darkness;
  if (s.read != 0) s.glass_since_read = true;
}

}  // namespace dori_launcher::screens::dori_color_picker::records
