#include "dori/launcher/app/play_target.hpp"

#include <algorithm>
#include <set>

#include "dori/ascii.hpp"
#include "dori/core/server.hpp"
#include "dori/core/unicode_space.hpp"

namespace dori_launcher::app {
std::vector<PlayTarget> play_targets(const std::vector<dori_core::instance::Instance>& profiles,
                                     const std::vector<dori_core::settings::QuickLaunch>& records) {
  std::vector<PlayTarget> targets;
  std::set<std::string> used;
  for (const auto& record : records) {
    if (!record.instance_id) continue;
    const auto profile = std::find_if(profiles.begin(), profiles.end(),
                                      [&](const auto& p) { return p.id == record.instance_id; });
    if (profile == profiles.end()) continue;
    if (!record.server_address || dori_core::unicode_space::is_blank(*record.server_address)) {
      used.insert(*record.instance_id);
    }
    targets.push_back(PlayTarget{*profile, record.server_address});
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

std::vector<PlayTarget> play_targets(const std::filesystem::path& data_root) {
  return play_targets(dori_core::instance::load_all(data_root), dori_core::settings::QuickLaunch::load(data_root));
}

std::string server_key(const dori_core::settings::SavedServer& server) {
  return server.port == dori_core::server::kDefaultPort ? server.host
                                                        : server.host + ":" + std::to_string(server.port);
}

std::optional<PlayTarget> App::sync_play_target() {
  // The list is oldest first: the newest profile is the last one.
  const auto profiles = dori_core::instance::load_all(env_.data_dir);
  std::optional<PlayTarget> target;
  if (!profiles.empty()) target = PlayTarget{profiles.back(), std::nullopt};
  state_.borrow_mut()->selected_target = target;
  return target;
}

void App::relaunch_running(dori_ui::ui::Ui&, const std::shared_ptr<dori_system::game::RunningGame>&) {}

std::string server_for_target(const std::filesystem::path& data_dir, std::string_view address) {
  for (const auto& s : dori_core::settings::SavedServer::load_all(data_dir)) {
    if (!dori::ascii::equal_ignoring_case(server_key(s), address)) continue;
    return s.name && !s.name->empty() ? *s.name : std::string(address);
  }
  return std::string(address);
}

}  // namespace dori_launcher::app
