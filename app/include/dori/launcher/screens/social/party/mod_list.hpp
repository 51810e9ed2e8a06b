#pragma once
// The leader's shared mod list: "Everyone uses my mods" describes the jars
// of the profile selected on Home (names, sizes, SHA-1 digests and, where
// the catalogue knows the file, its project, version and address) and
// stores it with the party; switching it off withdraws it. And "Restore my
// own mods" for a member whose profile carries the party's mods.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party/view.hpp"
#include "dori/result.hpp"

namespace dori_net::modrinth {
class Lookup;
}

namespace dori_launcher::screens::social::party {

// The check box's action.
void build_sync(dori_ui::ui::Ui& ui, const ViewPtr& view, NodeId box);

// {"profile", "mcVersion", "mods"} for the profile's mods folder: its jars
// (".jar" in any case, the launcher's own left out) in name order, each
// looked up in the catalogue by its SHA-1 (with a progress line before
// each). A folder that cannot be listed shares no mods; a jar that cannot
// be read fails it all. Blocks.
dori::Result<dori_core::Json> shared_mod_list(const std::filesystem::path& data_dir,
                                              const dori_core::instance::Instance& profile,
                                              const dori_net::modrinth::Lookup* lookup,
                                              const std::function<void(const std::string&)>& progress);

// The "Restore my own mods" button's action for the profile.
void restore_mods(dori_ui::ui::Ui& ui, const ViewPtr& view, NodeId button, dori_core::instance::Instance profile);

}  // namespace dori_launcher::screens::social::party
