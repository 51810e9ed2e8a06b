#pragma once

namespace dori_launcher::widgets {

// Motion is reduced in scripted runs, unless the launcher property
// dori.motion is exactly "true". UI thread.
bool reduced_motion();

}  // namespace dori_launcher::widgets
