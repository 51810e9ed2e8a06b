// The stand-ins of pictures and strips still to come, under their final
// names.

#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/pictures.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::art {

void PetSheet::play(dori_ui::ui::Ui& ui, bool playing) const {
  if (state) state->playing = playing;
  if (ui.live(view)) ui.toggle_class(view, "sheet-playing", playing);
}

}  // namespace dori_launcher::screens::store::art
