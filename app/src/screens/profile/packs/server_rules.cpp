#include "dori/launcher/screens/profile/packs/server_rules.hpp"

#include <set>

#include "dori/core/server.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::instance::packs {

namespace {

namespace profiles = dori_core::data::server_profiles;

ServerRuleSource profiles_source() {
  ServerRuleSource source;
  source.profile_for = [](const std::string& address) { return profiles::load(app::app()->env(), address); };
  source.warnings_hidden = [](const std::string& id) { return profiles::hidden_warnings(app::data_root(), id); };
  source.names_file = [](const ModRule& rule, const std::filesystem::path& path,
                         const dori_core::instance::InstalledAsset& record, const dori_core::modinfo::QuickModIds& ids) {
    return profiles::evaluate(rule, path, record, ids);
  };
  return source;
}

}  // namespace

ServerRuleSource& server_rule_source() {
  thread_local ServerRuleSource source = profiles_source();
  return source;
}

std::string server_address(const dori_core::settings::SavedServer& server) {
  if (server.port == dori_core::server::kDefaultPort) return server.host;
  return server.host + ":" + std::to_string(server.port);
}

std::vector<std::string> forbidding_profiles(const std::vector<dori_core::settings::SavedServer>& servers,
                                             const ServerRuleSource& source, const std::filesystem::path& path,
                                             const dori_core::instance::InstalledAsset& record) {
  std::vector<std::string> names;
  if (!source.profile_for) return names;
  std::optional<dori_core::modinfo::QuickModIds> ids;
  std::set<std::string> handled;
  for (const auto& server : servers) {
    const std::optional<ServerProfile> profile = source.profile_for(server_address(server));
    if (!profile || !handled.insert(profile->id).second) continue;
    if (source.warnings_hidden && source.warnings_hidden(profile->id)) continue;
    for (const ModRule& rule : profile->forbid) {
      if (!ids) ids = dori_core::modinfo::quick_mod_ids(path);
      if (source.names_file && source.names_file(rule, path, record, *ids)) {
        names.push_back(profile->name);
        break;
      }
    }
  }
  return names;
}

}  // namespace dori_launcher::screens::instance::packs
