#pragma once
// The event loop: hands the calling (main) thread to the interface until
// the last window closes or the quit is requested.

#include "dori/result.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

// Runs the loop over SDL's event queue with the Ui's windows. Fails when
// SDL's video cannot start or a window cannot be opened.
dori::Status run(ui::Ui& ui);

// Software presenting is forced by DORI_SOFTWARE ("true" or "1") or the
// launcher property dori.software (given bare or as "true").
bool software_forced();

}  // namespace dori_ui::app
