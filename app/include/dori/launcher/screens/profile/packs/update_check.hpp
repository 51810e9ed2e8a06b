#pragma once
// A recorded row's check for a newer catalogue version: answers are kept
// 600 s in a cache of the UI thread, so a list refresh asks again only for
// stale rows. A found version shows the row's update button and files the
// row in the list's pending updates.

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "dori/clock.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"

namespace dori_launcher::screens::instance::packs {

inline constexpr std::chrono::seconds kUpdateCheckFresh{600};

// An answer of the catalogue (none: no newer version) and when it came.
struct UpdateAnswer {
  std::optional<dori_core::modrinth::ProjectVersion> version;
  dori::clock::SteadyTime stored;
};

// Check key -> answer; replaced, never removed. UI thread only.
std::map<std::string, UpdateAnswer>& update_answers();

// "{profile id}|{game version}|{kind}|{project id}|{version id}", the kind
// as "Mod", "ResourcePack" or "ShaderPack", absent texts empty.
std::string update_check_key(const dori_core::instance::Instance& profile, dori_core::instance::ContentKind kind,
                             const dori_core::instance::InstalledAsset& record);

// The cached answer stored less than 600 s before `now` (or after it).
std::optional<UpdateAnswer> fresh_update_answer(const std::string& key, dori::clock::SteadyTime now);

// What one row's check works on; copied when the row is built.
struct UpdateRow {
  PackTabPtr tab;
  dori_core::instance::InstalledAsset record;
  PendingUpdatesPtr pending;
  ListRefresh refresh;
  dori_ui::node::NodeId update_button;
  dori_ui::node::NodeId progress;
};

// Calls the pending updates' change hook, if any.
void notify_pending_changed(dori_ui::ui::Ui& ui, const PendingUpdatesPtr& pending);

// Starts the row's check: a fresh cached answer applies at once, else the
// catalogue is asked on a background task. For an enabled row whose record
// names a project.
void check_for_update(dori_ui::ui::Ui& ui, const UpdateRow& row);

// Stores the task's answer under the key, then applies it.
void apply_update_check(dori_ui::ui::Ui& ui, const UpdateRow& row, const std::string& key,
                        std::optional<dori_core::modrinth::ProjectVersion> answer);

// A newer version other than the installed one, while the row's button
// lives: files the row's pending update (one per file name), gives the
// button its tooltip and click action and shows it.
void on_update_found(dori_ui::ui::Ui& ui, const UpdateRow& row,
                     const std::optional<dori_core::modrinth::ProjectVersion>& answer);

}  // namespace dori_launcher::screens::instance::packs
