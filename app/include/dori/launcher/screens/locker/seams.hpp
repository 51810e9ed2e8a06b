#pragma once
// What the Locker's sections share with other parts of the launcher: the
// store's stages and look panels (their own headers, gathered here) and the
// page-state accessors of the skins section.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/launcher/screens/store/item_pages/aura_stage.hpp"
#include "dori/launcher/screens/store/item_pages/emote_stage.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::view {

using dori_ui::node::NodeId;

// The skins section's page-state accessors: the previewed library skin, the
// open kind, and the aura look cell the stage shows.
std::optional<std::string> selected_skin_id();
std::uint8_t current_kind();
void set_stage_aura(std::shared_ptr<dori_core::data::auras::AuraLook> look);

}  // namespace dori_launcher::screens::locker::view
