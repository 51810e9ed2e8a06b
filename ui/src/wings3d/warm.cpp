// Warming the wing caches for a viewer that is about to show a wing.

#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/ui/wings3d/living.hpp"
#include "dori/ui/wings3d/presets.hpp"
#include "dori/ui/wings3d/rigs.hpp"

namespace dori_ui::wings3d {

void load_wing_model(const dori_core::Env& env, std::string_view wing_id) {
  if (!dori_core::data::wings::find(env, wing_id)) return;
  const auto model = load_wings(env, wing_id);
  if (!model) return;
  if (dori_core::settings::Settings::load(env.data_dir).performance_mode) return;
  const auto preset = wing_fx_preset(wing_id);
  if (wing_id == "tentacle") {
    load_rigs(wing_id, model->parts, 0);
  } else if (preset) {
    load_rigs(wing_id, model->parts, preset->rig_style);
  } else {
    load_living_textures(env, wing_id, model->parts);
  }
}

}  // namespace dori_ui::wings3d
