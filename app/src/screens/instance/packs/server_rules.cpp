/*
 * Finds which server profiles forbid a given file. Each saved server's address is looked up
 * through the callbacks of a ServerRuleSource, any of which may be empty; without profile_for the
 * answer is an empty list.
 */
#include "dori/launcher/screens/instance/packs/server_rules.hpp"

#include <set>

#include "dori/core/server.hpp"

namespace dori_launcher::screens::instance::packs {

ServerRuleSource& server_rule_source() {
  thread_local ServerRuleSource source;  // knows no profile
  return source;
}

// Host mc on port 4000 gives mc:4000, unless 4000 is the default port, which gives plain mc.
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
    // Two servers sharing a profile id are handled once, so its name is not listed twice.
    if (!profile || !handled.insert(profile->id).second) continue;
    if (source.warnings_hidden && source.warnings_hidden(profile->id)) continue;
    for (const ServerRule& rule : profile->forbidden) {
      // The file's mod ids are read at the first rule met and then reused for all later ones.
      if (!ids) ids = dori_core::modinfo::quick_mod_ids(path);
      if (source.names_file && source.names_file(rule, path, record, *ids)) {
        names.push_back(profile->name);
        // One matching rule is enough to name the profile.
        break;
      }
    }
  }
  return names;
}

}  // namespace dori_launcher::screens::instance::packs
