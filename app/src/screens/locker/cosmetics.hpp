#pragma once
// The cosmetics context the Locker's stores read and write: the App's.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::locker::view {

inline const dori_core::Env& cosmetics() { return app::app()->env(); }

}  // namespace dori_launcher::screens::locker::view
