#include "dori/launcher/screens/social/party/mod_list.hpp"

#include <mutex>
#include <utility>

#include "../friends/parts.hpp"
#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/social/party/actions.hpp"
#include "dori/launcher/screens/social/party/column.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/net/catalogue/lookup.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::social::party {
namespace {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_ui::ui::Ui;

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// The jars the leader shares: ".jar" only (a switched-off mod stays home).
std::vector<std::string> shared_jars(int folder) {
  std::vector<std::string> jars;
  for (std::string& name : dori_net::party::mod_sync::list_mod_jars(folder)) {
    if (dori::ascii::lower(name).ends_with(".jar")) jars.push_back(std::move(name));
  }
  return jars;
}

void add_catalogue_keys(Json& entry, const dori_core::modrinth::ProjectVersion& version, const std::string& sha1) {
  entry["projectId"] = version.project_id;
  entry["versionId"] = version.id;
  for (const dori_core::modrinth::VersionFile& file : version.files) {
    if (file.hashes && file.hashes->sha1 && dori::ascii::equal_ignoring_case(*file.hashes->sha1, sha1)) {
      entry["url"] = file.url;
    }
  }
}

}  // namespace

dori::Result<Json> shared_mod_list(const fs::path& data_dir, const dori_core::instance::Instance& profile,
                                   const dori_net::modrinth::Lookup* lookup,
                                   const std::function<void(const std::string&)>& progress) {
  const fs::path folder = dori_core::instance::mods_dir(data_dir, profile.id.value_or(""));
  auto opened = dori_core::folder_io::open(folder);
  const std::vector<std::string> jars = opened ? shared_jars(opened->get()) : std::vector<std::string>{};
  Json mods = Json::array();
  for (std::size_t i = 0; i < jars.size(); ++i) {
    const std::string name = dori_net::party::file_name_text(folder / jars[i]);
    if (progress) {
      progress("Looking up " + name + " (" + std::to_string(i + 1) + "/" + std::to_string(jars.size()) + ")");
    }
    // The game owns the folder: a link (to a file outside it, say) or a
    // FIFO in it is no mod to share, and is never read.
    auto file = dori_core::folder_io::open_regular_at(opened->get(), jars[i]);
    if (!file) continue;
    const std::uint64_t size = file->size();
    auto sha1 = dori_core::download::sha1_opened(std::move(file->fd));
    if (!sha1) return sha1.error();
    Json entry{{"name", name}, {"file", name}, {"sha1", *sha1}, {"size", size}};
    if (lookup) {
      if (const auto version = lookup->version_by_hash(*sha1)) add_catalogue_keys(entry, *version, *sha1);
    }
    mods.push_back(std::move(entry));
  }
  return Json{{"profile", optional_text(profile.name)}, {"mcVersion", optional_text(profile.mc_version)},
              {"mods", std::move(mods)}};
}

void build_sync(Ui& ui, const ViewPtr& view, NodeId box) {
  if (!widgets::is_selected(ui, box)) {
    act(ui, view, "Stopped sharing your mods", "/v1/party/sync", Json{{"sync", nullptr}});
    return;
  }
  const app::AppPtr app = app::app();
  std::optional<dori_core::instance::Instance> profile;
  if (const auto target = app->state().borrow()->selected_target) profile = target->profile;
  if (!profile) {
    ui.set_selected(box, false);
    set_status(ui, view, "Pick a profile on Home first");
    return;
  }
  ui.set_disable(box, true);
  set_status(ui, view, "Preparing your mod list...");
  widgets::background(
      ui,
      [data = app->env().data_dir, profile = *profile, lookup = app->net() ? app->net()->catalogue : nullptr,
       sink = status_sink(ui, view->status_line)]() -> dori::Result<Json> {
        return shared_mod_list(data, profile, lookup.get(), sink);
      },
      [view, box, name = profile->name.value_or("")](Ui& u, dori::Result<Json> list) {
        u.set_disable(box, false);
        if (!list) {
          u.set_selected(box, false);
          set_status(u, view, "Couldn't read your mods: " + list.error().text());
          return;
        }
        act(u, view, "Shared \"" + name + "\" with the party", "/v1/party/sync", Json{{"sync", std::move(*list)}});
      });
}

void restore_mods(Ui& ui, const ViewPtr& view, NodeId button, dori_core::instance::Instance profile) {
  ui.set_disable(button, true);
  const app::AppPtr app = app::app();
  widgets::background(
      ui,
      [context = app->net() ? app->net()->mod_sync : nullptr, profile = std::move(profile),
       sink = status_sink(ui, view->status_line)]() -> Outcome {
        if (!context) return "Restore failed: " + std::string(kNotConnected);
        const std::lock_guard lock(context->lock);
        const dori::Status restored = dori_net::party::mod_sync::restore(*context, profile, sink);
        // The failure, with its paths, goes to the log; the party-sync record
        // stays until a restore ends, so another try goes on from here.
        if (!restored) {
          log_warn("Restoring the own mods of " + profile.name.value_or("") + " failed", restored.error());
          return std::string("Couldn't put your own mods back - try again");
        }
        return std::nullopt;
      },
      [view, button](Ui& u, Outcome outcome) {
        if (outcome) {
          set_status(u, view, *outcome);
          if (u.live(button)) u.set_disable(button, false);
          return;
        }
        set_status(u, view, "Your mods are back");
        rebuild(u, view);
      });
}

}  // namespace dori_launcher::screens::social::party
