#include "dori/ui/effects/aura.hpp"

namespace dori_ui::effects::aura {

// The 3-D caches come with the aura renderer; until then there is nothing to empty.
void clear_caches() {}

}  // namespace dori_ui::effects::aura
