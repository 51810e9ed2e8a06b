#include "dori/launcher/app/play_target.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/server.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;
using dori_core::settings::SavedServer;

// Two targets are the same: the same profile id and the same server.
bool same_target(const PlayTarget& a, const PlayTarget& b) {
  return a.profile.id.value_or("") == b.profile.id.value_or("") && a.server == b.server;
}

// config/servers.json as saved; a missing file is an empty list and is not
// created.
std::vector<SavedServer> read_saved_servers(const fs::path& data_root) {
  const dori::thread::AllowBlocking small_config_record;
  const auto bytes = dori_core::files::read_file(dori_core::settings::servers_path(data_root));
  if (!bytes) return {};
  auto servers = SavedServer::parse_all(*bytes);
  for (auto& s : servers) dori_core::server::parse_address(s);
  return servers;
}

std::string name_or_address(const SavedServer* server, std::string_view address) {
  return server && server->name && !server->name->empty() ? *server->name : std::string(address);
}

}  // namespace

std::vector<PlayTarget> play_targets(const std::vector<dori_core::instance::Instance>& profiles,
                                     const std::vector<dori_core::settings::QuickLaunch>& records) {
  std::vector<PlayTarget> targets;
  std::set<std::string> used;
  for (const auto& record : records) {
    if (!record.instance_id) continue;
    const auto profile = std::find_if(profiles.begin(), profiles.end(),
                                      [&](const auto& p) { return p.id == record.instance_id; });
    if (profile == profiles.end()) continue;
    std::optional<std::string> server = record.server_address;
    // An address of white space alone is no server.
    if (server && dori_core::unicode_space::is_blank(*server)) server.reset();
    if (!server) used.insert(*record.instance_id);
    targets.push_back(PlayTarget{*profile, std::move(server)});
  }
  std::vector<dori_core::instance::Instance> rest;
  std::copy_if(profiles.begin(), profiles.end(), std::back_inserter(rest),
               [&](const auto& p) { return !p.id || !used.contains(*p.id); });
  std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) {
    return a.created_at_epoch_millis > b.created_at_epoch_millis;
  });
  for (auto& profile : rest) targets.push_back(PlayTarget{std::move(profile), std::nullopt});
  return targets;
}

std::vector<PlayTarget> play_targets(const fs::path& data_root) {
  return play_targets(dori_core::instance::load_all(data_root), dori_core::settings::QuickLaunch::load(data_root));
}

PlayLists read_play_lists(const fs::path& data_root) {
  PlayLists lists;
  lists.profiles = dori_core::instance::load_all(data_root);
  lists.history = dori_core::settings::QuickLaunch::load(data_root);
  lists.targets = play_targets(lists.profiles, lists.history);
  lists.servers = read_saved_servers(data_root);
  return lists;
}

PlayData read_play_data(const dori_core::Env& env) {
  PlayData data;
  static_cast<PlayLists&>(data) = read_play_lists(env.data_dir);
  for (const auto& profile : data.profiles) {
    const std::string id = profile.id.value_or("");
    if (data.facts.contains(id)) continue;
    data.facts[id] = ProfileFacts{profile_mod_count(env.data_dir, id),
                                  dori_core::launch::chosen_renderer(env, id, profile.mc_version.value_or(""))};
  }
  return data;
}

std::string server_key(const SavedServer& server) {
  return server.port == dori_core::server::kDefaultPort ? server.host
                                                        : server.host + ":" + std::to_string(server.port);
}

const SavedServer* find_server(const std::vector<SavedServer>& servers, std::string_view address) {
  const auto it = std::find_if(servers.begin(), servers.end(), [&](const SavedServer& s) {
    return dori::ascii::equal_ignoring_case(server_key(s), address);
  });
  return it == servers.end() ? nullptr : &*it;
}

std::string server_for_target(const std::vector<SavedServer>& servers, std::string_view address) {
  return name_or_address(find_server(servers, address), address);
}

std::string server_for_target(const fs::path& data_dir, std::string_view address) {
  return server_for_target(read_saved_servers(data_dir), address);
}

std::string server_display_name(const std::vector<SavedServer>& servers, std::string_view address) {
  const auto it = std::find_if(servers.begin(), servers.end(),
                               [&](const SavedServer& s) { return server_key(s) == address; });
  return name_or_address(it == servers.end() ? nullptr : &*it, address);
}

std::size_t profile_mod_count(const fs::path& data_root, const std::string& id) {
  return dori_core::mods::player_mod_count(dori_core::instance::mods_dir(data_root, id));
}

std::shared_ptr<const PlayData> App::play_data() const {
  static const auto empty = std::make_shared<const PlayData>();
  const auto data = state_.borrow()->play_data;
  return data ? data : empty;
}

void App::set_play_data(PlayData data) {
  state_.borrow_mut()->play_data = std::make_shared<const PlayData>(std::move(data));
}

void App::refresh_play_data(dori_ui::ui::Ui& ui) {
  {
    auto state = state_.borrow_mut();
    if (state->play_data_loading) {
      state->play_data_again = true;
      return;
    }
    state->play_data_loading = true;
  }
  widgets::background(
      ui, [env = env_] { return read_play_data(env); },
      [weak = weak_from_this()](dori_ui::ui::Ui& u, PlayData data) {
        const AppPtr self = weak.lock();
        if (!self) return;
        self->set_play_data(std::move(data));
        bool again = false;
        {
          auto state = self->state_.borrow_mut();
          state->play_data_loading = false;
          again = std::exchange(state->play_data_again, false);
        }
        shell::launch_bar::update(*self, u);
        pages::table().home.fill_late_parts(self, u);
        if (again) self->refresh_play_data(u);
      });
}

std::optional<PlayTarget> App::sync_play_target() {
  const auto data = play_data();
  const std::vector<PlayTarget>& list = data->targets;
  auto state = state_.borrow_mut();
  if (!state->reselect_by_index && state->selected_target && !list.empty()) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const PlayTarget& t) { return same_target(t, *state->selected_target); });
    if (it != list.end()) state->target_index = static_cast<std::size_t>(it - list.begin());
  }
  state->reselect_by_index = false;
  state->target_index = list.empty() ? 0 : std::min(state->target_index, list.size() - 1);
  state->selected_target = list.empty() ? std::nullopt : std::optional<PlayTarget>(list[state->target_index]);
  return state->selected_target;
}

std::optional<std::string> App::selected_server(const PlayTarget& target) const {
  const auto state = state_.borrow();
  if (state->play_into) {
    if (state->play_into->empty()) return std::nullopt;
    return state->play_into;
  }
  return target.server;
}

void App::select_profile_target(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile) {
  const auto current = sync_play_target();
  if (current && current->profile.id == profile.id) return;
  const auto data = play_data();
  const auto& list = data->targets;
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const PlayTarget& t) { return !t.server && t.profile.id == profile.id; });
  if (it == list.end()) return;
  {
    auto state = state_.borrow_mut();
    state->target_index = static_cast<std::size_t>(it - list.begin());
    state->reselect_by_index = true;
  }
  shell::launch_bar::update(*this, ui);
}

void App::play_selected_into(dori_ui::ui::Ui& ui, const std::string& address) {
  const auto target = sync_play_target();
  if (!target) return;
  launch::play_selected(shared_from_this(), ui, target->profile, address);
}

}  // namespace dori_launcher::app
