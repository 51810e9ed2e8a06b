/*
 * Works out which installed mod files are forbidden by the profiles of the saved servers. All
 * profile data comes through a ServerRuleSource, a set of callbacks that is either the thread's
 * own or built over the stored profiles. forbidden_files goes through the files and asks
 * forbidding_profiles about each one.
 */
#include "dori/launcher/screens/profile/packs/server_rules.hpp"

#include <set>

#include "dori/core/server.hpp"

namespace dori_launcher::screens::instance::packs {

namespace profiles = dori_core::data::server_profiles;

// The callbacks hold copies of the environment and data directory, so the source may outlive the
// argument.
ServerRuleSource profiles_source(const dori_core::Env& env) {
  ServerRuleSource source;
  source.profile_for = [env](const std::string& address) { return profiles::load(env, address); };
  source.warnings_hidden = [dir = env.data_dir](const std::string& id) { return profiles::hidden_warnings(dir, id); };
  source.names_file = [](const ModRule& rule, const std::filesystem::path& path,
                         const dori_core::instance::InstalledAsset& record, const dori_core::modinfo::QuickModIds& ids) {
    return profiles::evaluate(rule, path, record, ids);
  };
  return source;
}

ServerRuleSource& server_rule_source() {
  thread_local ServerRuleSource source;
  return source;
}

// The thread's source is used as a whole once it has profile_for; its other callbacks are not
// filled in from the default.
ServerRuleSource listing_rule_source(const dori_core::Env& env) {
  const ServerRuleSource& own = server_rule_source();
  return own.profile_for ? own : profiles_source(env);
}

// The port appears only when it is not the default: host "lan" on port 4000 gives "lan:4000".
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
    // Servers that share a profile name it once. The id is noted before the hidden test, so a
    // hidden profile is not tested again either.
    if (!profile || !handled.insert(profile->id).second) continue;
    if (source.warnings_hidden && source.warnings_hidden(profile->id)) continue;
    for (const ModRule& rule : profile->forbid) {
      // Read from the file at the first rule that needs it, then reused for all later rules and
      // servers.
      if (!ids) ids = dori_core::modinfo::quick_mod_ids(path);
      if (source.names_file && source.names_file(rule, path, record, *ids)) {
        names.push_back(profile->name);
        // One matching rule is enough; going on would list the profile twice.
        break;
      }
    }
  }
  return names;
}

// Only forbidden files get an entry, so a path that is absent has no warning. Record pointers must
// not be null.
std::map<std::filesystem::path, std::vector<std::string>> forbidden_files(
    dori_core::instance::ContentKind kind, const std::filesystem::path& data_dir, const ServerRuleSource& source,
    const std::vector<std::pair<std::filesystem::path, const dori_core::instance::InstalledAsset*>>& files) {
  std::map<std::filesystem::path, std::vector<std::string>> out;
  // These cheap tests come first, so the saved servers are not loaded for nothing.
  if (kind != dori_core::instance::ContentKind::Mod || files.empty() || !source.profile_for) return out;
  const auto servers = dori_core::settings::SavedServer::load_all(data_dir);
  if (servers.empty()) return out;
  for (const auto& [path, record] : files) {
    std::vector<std::string> names = forbidding_profiles(servers, source, path, *record);
    if (!names.empty()) out.emplace(path, std::move(names));
  }
  return out;
}

}  // namespace dori_launcher::screens::instance::packs
