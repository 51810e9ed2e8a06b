#pragma once

namespace dori_ui::paint {

// The paint-cache decision for a value of DORI_NO_PAINT_CACHE (null when
// the variable is not set).
bool cache_enabled_by(const char* no_paint_cache);

}  // namespace dori_ui::paint
