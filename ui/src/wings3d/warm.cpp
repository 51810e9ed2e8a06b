// Warming the wing caches for a viewer that is about to show a wing.

#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/wings3d/assets.hpp"
#include "dori/ui/wings3d/rigs.hpp"

namespace dori_ui::wings3d {

void load_wing_model(const dori_core::Env& env, std::string_view wing_id) {
  if (!dori_core::data::wings::find(env, wing_id)) return;
  (void)load_assets(env, wing_id);
}

}  // namespace dori_ui::wings3d
