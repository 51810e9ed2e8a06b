#include "dori/ui/effects/aura.hpp"

#include "dori/core/data/auras.hpp"

namespace dori_ui::effects {

std::optional<std::uint32_t> effect_index(std::string_view aura_id) {
  return dori_core::data::auras::builtin_index(aura_id);
}

}  // namespace dori_ui::effects

namespace dori_ui::effects::aura {

// The 3-D caches come with the aura renderer; until then there is nothing to empty.
void clear_caches() {}

}  // namespace dori_ui::effects::aura
