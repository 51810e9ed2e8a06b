#pragma once
// The aura effect renderer's process-wide caches of 3-D data.

namespace dori_ui::effects::aura {

// Empties the 3-D texture cache and the model caches, each under its lock.
void clear_caches();

}  // namespace dori_ui::effects::aura
