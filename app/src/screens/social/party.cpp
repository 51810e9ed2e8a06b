/*
 * Returns a fresh, empty vertical box whose children will stand 14 apart.
 */
#include "dori/launcher/screens/social/party.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::social::party {

dori_ui::node::NodeId build(dori_ui::ui::Ui& ui) { return ui.vbox({}, 14); }

}  // namespace dori_launcher::screens::social::party
