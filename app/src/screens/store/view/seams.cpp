// The stand-ins of pictures and strips still to come, under their final
// names.

#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/pictures.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {

NodeId wing_card_view(dori_ui::ui::Ui& ui, const dori_core::data::wings::Wing& wing, double size) {
  return art::wing_image_view(ui, wing.id, size);
}

}  // namespace dori_launcher::screens::store::view
