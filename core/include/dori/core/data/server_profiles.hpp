#pragma once
// Server profiles: what the launcher knows about a server's mod rules (mods
// it forbids and mods it recommends), and the servers whose rule warnings
// the player dismissed (config/server-warnings-hidden.json). The profiles
// themselves come with the server catalogue; until it exists none is known.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"

namespace dori_core::data::server_profiles {

// One rule: how it matches ("match"), what ("value"), and the mod's name.
struct Rule {
  std::string match;
  std::string value;
  std::string name;
};

struct ServerProfile {
  std::string name;  // also the key of dismissed warnings
  std::optional<std::string> note;
  std::vector<Rule> forbid;
  std::vector<Rule> recommend;
};

// The server profile whose addresses match `address`; none while the
// launcher has no server catalogue.
std::optional<ServerProfile> load(const std::filesystem::path& data_dir, const std::string& address);

// Whether the rule names this mod file (its installed record and its
// fabric.mod.json id and name, when known). Rules match nothing until the
// server catalogue defines their kinds.
bool evaluate(const Rule& rule, const std::filesystem::path& file, const dori_core::instance::InstalledAsset* record,
              const std::optional<std::string>& mod_id, const std::optional<std::string>& mod_name);

// Whether config/server-warnings-hidden.json lists the profile name. A
// missing or unreadable file lists none.
bool hidden_warnings(const std::filesystem::path& data_dir, const std::string& name);
// Adds the name to the file (once); a failure is logged
// "Server warnings: couldn't save: {}".
void hide_warnings(const std::filesystem::path& data_dir, const std::string& name);

}  // namespace dori_core::data::server_profiles
