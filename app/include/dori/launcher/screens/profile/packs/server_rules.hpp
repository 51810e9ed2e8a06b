#pragma once
// The "Not allowed on {}" badges of a mod: the server profiles of the saved
// servers whose forbidden-mod rules name the file. They read files (the saved
// servers, the cached profiles, the jar): the installed list works them out
// on its listing's worker and hands the rows the names.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/server_profiles.hpp"
#include "dori/core/env.hpp"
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

// The files' source: the server profiles cached in the data folder (a
// lookup may start their hourly refresh), the warnings the user hid and the
// mod rule test.
ServerRuleSource profiles_source(const dori_core::Env& env);
// This thread's own source, empty unless a test puts one in.
ServerRuleSource& server_rule_source();
// The source an installed list hands its listing's worker: this thread's
// own when it has one, else the files' source of `env`.
ServerRuleSource listing_rule_source(const dori_core::Env& env);

// The server's address: the host, with ":{port}" unless the port is 25565.
std::string server_address(const dori_core::settings::SavedServer& server);

// The names of the profiles whose rules forbid the file, in server order,
// at most one per profile. The jar's mod ids are read only when a rule is
// asked about.
std::vector<std::string> forbidding_profiles(const std::vector<dori_core::settings::SavedServer>& servers,
                                             const ServerRuleSource& source, const std::filesystem::path& path,
                                             const dori_core::instance::InstalledAsset& record);

// The badges' names of each recorded file (by its path; files no rule
// forbids are left out) over the source and the saved servers of
// `data_dir`; none outside the Mods tab. Blocks: workers.
std::map<std::filesystem::path, std::vector<std::string>> forbidden_files(
    dori_core::instance::ContentKind kind, const std::filesystem::path& data_dir, const ServerRuleSource& source,
    const std::vector<std::pair<std::filesystem::path, const dori_core::instance::InstalledAsset*>>& files);

}  // namespace dori_launcher::screens::instance::packs
