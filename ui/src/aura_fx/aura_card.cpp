// Stand-ins under the aura renderer's names until it comes.

#include "dori/ui/aura_fx/aura_card.hpp"

namespace dori_ui::aura_fx {

void draw_panel(ui::Ui&, node::NodeId, double, double, double) {}
void card(ui::Ui&, node::NodeId, const AuraCardSpec&) {}

}  // namespace dori_ui::aura_fx
