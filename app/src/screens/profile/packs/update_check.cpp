/*
 * Looks for a newer version of an installed file and arms the update button of its row.
 * check_for_update uses a cached answer while it is fresh and otherwise asks in a pooled task;
 * both ways end in on_update_found, which records the pending update and shows the button. A click
 * takes the update off the pending list and opens the install dialog.
 */
#include "dori/launcher/screens/profile/packs/update_check.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "dori/launcher/screens/profile/install/dialog.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/profile/packs/lookups.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {

namespace {

using dori_core::instance::ContentKind;
using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

const char* kind_name(ContentKind kind) {
  switch (kind) {
    case ContentKind::ResourcePack:
      return "ResourcePack";
    case ContentKind::ShaderPack:
      return "ShaderPack";
    case ContentKind::Mod:
      break;
  }
  return "Mod";
}

// The key is the installed file's name, as set in on_update_found.
void drop_pending(PendingUpdates& pending, const std::string& key) {
  std::erase_if(pending.entries, [&](const PendingUpdate& p) { return p.key == key; });
}

// The install dialog for the newer version; installing it replaces the
// row's file and refreshes the list.
void offer_update(Ui& ui, const UpdateRow& row, const ProjectVersion& version) {
  const PackTabPtr& tab = row.tab;
  // The dialog is offered just this one version. The callback holds its own copies, since it runs
  // after the row reference has ended.
  install::open_dialog(
      ui, tab->overlay, tab->profile, row.record.title.value_or(""), {version}, row.record.version_id,
      std::string(install::project_type(tab->kind)),
      [tab, replaced = row.record.filename, progress = row.progress, refresh = row.refresh](
          Ui& u, const install::Picked& picked) {
        install::install_with_dependencies(u, tab->profile, tab->kind, tab->folder, picked, replaced, progress,
                                           refresh);
      });
}

}  // namespace

std::map<std::string, UpdateAnswer>& update_answers() {
  thread_local std::map<std::string, UpdateAnswer> answers;
  return answers;
}

// Gives, for example, "p1|1.20.1|Mod|abc|v5". The installed version is part of the key, so an
// updated file is asked about afresh. Missing parts stay empty but keep their bars.
std::string update_check_key(const dori_core::instance::Instance& profile, ContentKind kind,
                             const dori_core::instance::InstalledAsset& record) {
  return profile.id.value_or("") + "|" + profile.mc_version.value_or("") + "|" + kind_name(kind) + "|" +
         record.project_id.value_or("") + "|" + record.version_id.value_or("");
}

// nullopt means that nothing fresh is known, while an answer without a version means the check ran
// and found none. An answer exactly kUpdateCheckFresh old is already stale; it stays in the map
// until a new one replaces it.
std::optional<UpdateAnswer> fresh_update_answer(const std::string& key, dori::clock::SteadyTime now) {
  const auto& answers = update_answers();
  const auto it = answers.find(key);
  if (it == answers.end() || now - it->second.stored >= kUpdateCheckFresh) return std::nullopt;
  return it->second;
}

void notify_pending_changed(Ui& ui, const PendingUpdatesPtr& pending) {
  if (!pending) return;
  // The hook may change the pending updates: call a copy.
  if (const UiAction hook = pending->on_change) (*hook)(ui);
}

void check_for_update(Ui& ui, const UpdateRow& row) {
  const std::string key = update_check_key(row.tab->profile, row.tab->kind, row.record);
  if (auto cached = fresh_update_answer(key, dori::clock::steady_now())) {
    on_update_found(ui, row, cached->version);
    return;
  }
  // The task gets only the values it needs; the row goes to the completion callback, which touches
  // the widgets.
  widgets::pooled(
      ui,
      [project = row.record.project_id.value_or(""), game_version = row.tab->profile.mc_version.value_or(""),
       installed = row.record.version_id, kind = row.tab->kind] {
        return find_update(project, game_version, installed, kind);
      },
      [row, key](Ui& u, std::optional<ProjectVersion> answer) { apply_update_check(u, row, key, std::move(answer)); });
}

// Stores the answer before looking at the row, so it is kept even if the row is gone by now. An
// empty answer is stored too, which avoids asking again while it is fresh.
void apply_update_check(Ui& ui, const UpdateRow& row, const std::string& key, std::optional<ProjectVersion> answer) {
  update_answers().insert_or_assign(key, UpdateAnswer{answer, dori::clock::steady_now()});
  on_update_found(ui, row, answer);
}

void on_update_found(Ui& ui, const UpdateRow& row, const std::optional<ProjectVersion>& answer) {
  if (!answer || answer->id == row.record.version_id || !ui.live(row.update_button)) return;
  const std::string key = row.record.filename.value_or("");
  // Dropping the old entry first keeps one pending update per file name when a row is checked
  // again.
  drop_pending(*row.pending, key);
  row.pending->entries.push_back(PendingUpdate{key, row.record, *answer});
  notify_pending_changed(ui, row.pending);

  ui.set_tooltip(row.update_button, dori_ui::ui::Tooltip::make("Update to " + answer->version_number.value_or("")));
  ui.set_visible(row.update_button, true);
  // Row and version are captured by value because the click comes after this call has ended.
  widgets::set_action(ui, row.update_button,
                      std::make_shared<const std::function<void(Ui&)>>([row, key, version = *answer](Ui& u) {
                        // Button and pending entry go before the dialog opens, so the same update
                        // is not offered twice meanwhile.
                        u.set_visible(row.update_button, false);
                        drop_pending(*row.pending, key);
                        notify_pending_changed(u, row.pending);
                        offer_update(u, row, version);
                      }));
}

}  // namespace dori_launcher::screens::instance::packs
