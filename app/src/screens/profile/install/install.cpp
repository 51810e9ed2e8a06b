// The install entry points: their background tasks and completions.
#include <memory>
#include <mutex>

#include "dori/core/env.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::install {
namespace {

using dori_core::instance::ContentKind;
using dori_core::modrinth::ProjectVersion;

// Visibility and the managed flag are switched together, so hiding the bar at the end undoes
// exactly what showing it at the start did.
void show_progress(dori_ui::ui::Ui& ui, dori_ui::node::NodeId control, bool shown) {
  ui.set_visible(control, shown);
  ui.set_managed(control, shown);
}

}  // namespace

void show_install_failure(dori_ui::ui::Ui& ui, const std::string& name, const dori::Error& error) {
  const std::string title = "Couldn't install " + name;
  app::show_alert(ui, 4, title, title, error.text());
}

// Returns a callback that may be called from a worker: it doesn't touch the control itself but
// posts the new fraction to the interface.
Progress progress_to(dori_ui::ui::Ui& ui, dori_ui::node::NodeId control) {
  // The callback has to be copyable while a mutex isn't, so both sit in one shared object that all
  // copies of the callback use.
  struct Sender {
    explicit Sender(dori_ui::app::Wake w) : wake(std::move(w)) {}
    std::mutex mutex;
    dori_ui::app::Wake wake;
  };
  auto sender = std::make_shared<Sender>(ui.waker());
  return [sender, control](double fraction) {
    // Reports can come from more than one thread, and the lock lets only one use the wake at a
    // time.
    std::lock_guard lock(sender->mutex);
    sender->wake.post([control, fraction](dori_ui::ui::Ui& u) {
      // The control may have been removed between the post and this moment, so it is looked up
      // first.
      if (u.node(control)) u.set_progress(control, fraction);
    });
  };
}

// Installs one version on a worker with the bar shown meanwhile. A version without files returns
// at once: no bar appears and on_done isn't called.
void install_version(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, ContentKind kind,
                     const std::filesystem::path& folder, const ProjectVersion& version,
                     const std::optional<std::string>& replaced, dori_ui::node::NodeId progress,
                     packs::UiAction on_done) {
  const auto* file = chosen_file(version);
  if (!file) return;
  ui.set_progress(progress, 0);
  show_progress(ui, progress, true);
  widgets::background(
      ui,
      [env = app::app()->env(), id = profile.id.value_or(""), kind, folder, version, replaced,
       report = progress_to(ui, progress)] {
        return download_and_record(env, id, kind, folder, version, replaced, report);
      },
      [progress, on_done, name = file->filename](dori_ui::ui::Ui& u, dori::Status done) {
        if (u.node(progress)) show_progress(u, progress, false);
        if (!done) show_install_failure(u, name, done.error());
        // Runs after a failure as well as a success, so the caller can refresh either way. Both a
        // null pointer and an empty function are accepted as "nothing to do".
        if (on_done && *on_done) (*on_done)(u);
      });
}

// Starts up to two independent tasks, one for the picked version and one for its dependencies.
// Neither waits for the other, and each runs on_done when it ends, so on_done must cope with being
// called twice.
void install_with_dependencies(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, ContentKind kind,
                               const std::filesystem::path& folder, const Picked& picked,
                               const std::optional<std::string>& replaced, dori_ui::node::NodeId progress,
                               packs::UiAction on_done) {
  install_version(ui, profile, kind, folder, picked.version, replaced, progress, on_done);
  if (picked.dependencies.empty()) return;
  widgets::background(
      ui,
      [env = app::app()->env(), id = profile.id.value_or(""), dependencies = picked.dependencies] {
        const auto mods = dori_core::instance::mods_dir(env.data_dir, id);
        // Dependencies are installed one after another into the mods folder, whatever the kind of
        // the main item. A failing one raises its own alert and the loop carries on.
        for (const ProjectVersion& d : dependencies) {
          download_and_record_alert(env, id, ContentKind::Mod, mods, d, std::nullopt, {});
        }
        return true;
      },
      [on_done](dori_ui::ui::Ui& u, bool) {
        if (on_done && *on_done) (*on_done)(u);
      });
}

// Does the same work on the calling thread, without a dialog or a progress bar. The result counts
// the dependencies it set out to install: of three required, with one installed and one without a
// compatible version, it returns 1.
std::size_t install_picked(const dori_core::Env& env, const std::string& profile_id, const std::string& mc_version,
                           ContentKind kind, const std::filesystem::path& folder, const ProjectVersion& version,
                           const std::optional<std::string>& replaced) {
  std::vector<ProjectVersion> missing;
  if (kind == ContentKind::Mod) {
    // The missing dependencies are worked out before anything is downloaded, so the main file's
    // own installation can't change the list.
    for (Row& row : dependency_rows(env, profile_id, mc_version, required_dependencies(version))) {
      if (!row.installed && row.version) missing.push_back(std::move(*row.version));
    }
  }
  download_and_record_alert(env, profile_id, kind, folder, version, replaced, {});
  const auto mods = dori_core::instance::mods_dir(env.data_dir, profile_id);
  for (const ProjectVersion& d : missing) {
    download_and_record_alert(env, profile_id, ContentKind::Mod, mods, d, std::nullopt, {});
  }
  return missing.size();
}

}  // namespace dori_launcher::screens::instance::install
