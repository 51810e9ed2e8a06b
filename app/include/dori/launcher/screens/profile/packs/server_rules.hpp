#pragma once
// The "Not allowed on {}" badges of a mod: the server profiles of the saved
// servers whose forbidden-mod rules name the file. UI thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/server_profiles.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modinfo/quick_mod_ids.hpp"
#include "dori/core/settings/servers.hpp"

namespace dori_launcher::screens::instance::packs {

using dori_core::data::server_profiles::ModRule;
using dori_core::data::server_profiles::ServerProfile;

// Where the badges learn of server profiles.
struct ServerRuleSource {
  // The profile for an address ("host" or "host:port"), if any; empty for
  // a source that knows none.
  std::function<std::optional<ServerProfile>(const std::string& address)> profile_for;
  // Whether the user dismissed the profile's warnings.
  std::function<bool(const std::string& profile_id)> warnings_hidden;
  // Whether the rule names the file.
  std::function<bool(const ModRule& rule, const std::filesystem::path& path,
                     const dori_core::instance::InstalledAsset& record, const dori_core::modinfo::QuickModIds& ids)>
      names_file;
};

// The UI thread's source: the server profiles of the App's data folder,
// the warnings the user hid and the mod rule test. Tests put their own in.
ServerRuleSource& server_rule_source();

// The server's address: the host, with ":{port}" unless the port is 25565.
std::string server_address(const dori_core::settings::SavedServer& server);

// The names of the profiles whose rules forbid the file, in server order,
// at most one per profile. The jar's mod ids are read only when a rule is
// asked about.
std::vector<std::string> forbidding_profiles(const std::vector<dori_core::settings::SavedServer>& servers,
                                             const ServerRuleSource& source, const std::filesystem::path& path,
                                             const dori_core::instance::InstalledAsset& record);

}  // namespace dori_launcher::screens::instance::packs
