#pragma once
// A recorded entry's version chip: the menu of the project's versions for
// the profile's game version, and the switch of the installed file to the
// picked one on a background task. UI thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::packs {

// Switches the entry's file to the given version; built once per entry.
using SwitchAction = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, dori_core::modrinth::ProjectVersion)>>;

// The entry's switch action: `path` is the file now, `filename` the record's.
SwitchAction switch_version(const std::filesystem::path& path, const std::optional<std::string>& filename,
                            const PackTabPtr& tab, const ListRefresh& refresh, bool disabled);

// The chip's click: opens the versions menu anchored to the chip.
void open_version_dropdown(dori_ui::ui::Ui& ui, dori_ui::node::NodeId chip, const PackTabPtr& tab,
                           const dori_core::instance::InstalledAsset& record, const SwitchAction& switch_action);

// The toast after a switch: "Now on {}" and " (+1 dependency)" or
// " (+{} dependencies)" when it installed some.
std::string now_on_text(const std::string& version_number, std::size_t dependencies);

}  // namespace dori_launcher::screens::instance::packs
