#pragma once
// The messages the launcher shows without its own window: why the window
// could not open, why the data folder could not be made.

#include <string_view>

namespace dori_launcher {

// Shows a blocking system alert titled "Dori Client Launcher" and returns
// when it was dismissed: SDL's message box, else `zenity --error`, else the
// text on standard error. Failures are ignored.
void show_native_alert(std::string_view text);

}  // namespace dori_launcher
