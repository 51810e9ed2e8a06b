#include <algorithm>
#include <string>

#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {
namespace {

bool same_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<PlayTarget> App::sync_play_target() {
  // The list is oldest first: the newest profile is the last one.
  const auto profiles = dori_core::instance::load_all(env_.data_dir);
  std::optional<PlayTarget> target;
  if (!profiles.empty()) target = PlayTarget{profiles.back(), std::nullopt};
  state_.borrow_mut()->selected_target = target;
  return target;
}

void App::relaunch_running(dori_ui::ui::Ui&, const std::shared_ptr<dori_system::game::RunningGame>&) {}

std::string server_address(const dori_core::settings::SavedServer& server) {
  return server.port == 25565 ? server.host : server.host + ":" + std::to_string(server.port);
}

std::string server_for_target(const std::filesystem::path& data_dir, std::string_view address) {
  for (const auto& s : dori_core::settings::SavedServer::load_all(data_dir)) {
    if (!same_ascii_case(server_address(s), address)) continue;
    return s.name && !s.name->empty() ? *s.name : std::string(address);
  }
  return std::string(address);
}

}  // namespace dori_launcher::app
