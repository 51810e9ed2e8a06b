#include "dori/launcher/widgets/reduced_motion.hpp"

#include "dori/launcher/app/app.hpp"
#include "dori/system/properties.hpp"

namespace dori_launcher::widgets {

bool reduced_motion() { return app::app()->scripted() && dori_system::properties::get("dori.motion") != "true"; }

}  // namespace dori_launcher::widgets
