#pragma once
// The server's mod rules before a start that joins it: the mods its server
// profile forbids (which may get the player banned) and the ones it
// recommends, shown in the "{} - mod rules" dialog.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/server_profiles.hpp"
#include "dori/core/env.hpp"
#include "dori/core/modinfo/quick_mod_ids.hpp"
#include "dori/launcher/launch/launch.hpp"

namespace dori_launcher::launch {

// One forbidden mod of the profile.
struct ModRuleHit {
  std::filesystem::path path;
  std::string display;  // installed title, else fabric.mod.json name, else the file's stem
  std::string rule;     // the forbid rule's label
};

struct ModRuleFindings {
  std::vector<ModRuleHit> hits;
  std::vector<dori_core::data::server_profiles::ModRule> missing;  // recommendations nothing matched, in order
};

// Where the check learns of server profiles; tests put their own in.
struct ModRuleSource {
  std::function<std::optional<dori_core::data::server_profiles::ServerProfile>(const dori_core::Env& env,
                                                                                std::string_view address)>
      load;
  std::function<bool(const dori_core::data::server_profiles::ModRule& rule, const std::filesystem::path& file,
                     const std::optional<dori_core::instance::InstalledAsset>& record,
                     const dori_core::modinfo::QuickModIds& ids)>
      evaluate;
};

// The UI thread's source: the server profiles of the core.
ModRuleSource& mod_rule_source();

// The profile's ".jar" mods against the rules (reads every jar: worker
// threads only).
ModRuleFindings find_mod_rule_hits(const std::filesystem::path& data_dir, const std::string& profile_id,
                                   const dori_core::data::server_profiles::ServerProfile& server,
                                   const ModRuleSource& source);

// The dialog's content: heading, the forbidden and recommended lists, the
// note and the "Don't warn me" check box (returned in `check`).
NodeId mod_rules_content(dori_ui::ui::Ui& ui, const dori_core::data::server_profiles::ServerProfile& server,
                         const ModRuleFindings& findings, NodeId* check);

}  // namespace dori_launcher::launch
