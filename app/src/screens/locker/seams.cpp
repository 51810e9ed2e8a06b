// Stand-ins for the store's look panels and the effect
// renderer's prewarm and the cloak import dialog, under their owners' names (see seams.hpp).

#include "dori/launcher/screens/locker/seams.hpp"

#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store {
namespace {

// A store stage of the asked size with the store's look, showing nothing.
dori_ui::node::NodeId empty_stage(dori_ui::ui::Ui& ui, double width, double height) {
  const dori_ui::node::NodeId box = ui.stack_pane({});
  ui.add_class(box, "cape-stage");
  ui.add_class(box, "showcase-stage");
  dori_ui::layout::set_fixed_size(ui, box, width, height);
  return box;
}

}  // namespace
}  // namespace dori_launcher::screens::store

namespace dori_launcher::screens::store::item_pages {

using dori_ui::ui::Ui;

NodeId emote_stage(Ui& ui, const Account&, const dori_core::data::emotes::EmoteOffer&, double width, double height) {
  return empty_stage(ui, width, height);
}

}  // namespace dori_launcher::screens::store::item_pages

namespace dori_launcher::screens::locker::view {

std::optional<NodeId> skin_stage(dori_ui::ui::Ui&, const dori_core::data::skin_library::Skin&) { return std::nullopt; }

std::optional<std::string> selected_skin_id() { return state()->picked_skin; }
std::uint8_t current_kind() { return state()->selected_kind; }
void set_stage_aura(std::shared_ptr<dori_core::data::auras::AuraLook> look) { state()->live_aura = std::move(look); }

}  // namespace dori_launcher::screens::locker::view

namespace dori_ui::effects {

void prewarm(const dori_core::Env&, std::string_view) {}

}  // namespace dori_ui::effects
