// The page-state accessors the skins section and the stage share.

#include "dori/launcher/screens/locker/seams.hpp"

#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {

// Small accessors over the Locker's shared state record, each holding it for a single expression;
// the reads return copies, and the aura look is moved in, so the record shares its ownership and a
// null pointer clears it.
std::optional<std::string> selected_skin_id() { return state()->picked_skin; }
std::uint8_t current_kind() { return state()->selected_kind; }
void set_stage_aura(std::shared_ptr<dori_core::data::auras::AuraLook> look) { state()->live_aura = std::move(look); }

}  // namespace dori_launcher::screens::locker::view
