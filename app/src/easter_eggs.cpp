/*
 * Does nothing: installing the confetti leaves the interface unchanged.
 */
#include "dori/launcher/easter_eggs.hpp"

namespace dori_launcher::easter_eggs {

void install_confetti(dori_ui::ui::Ui&, dori_ui::node::NodeId) {}

}  // namespace dori_launcher::easter_eggs
