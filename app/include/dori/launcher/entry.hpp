#pragma once

namespace dori_launcher {

// Runs the program in the mode its arguments ask for; returns the exit code
// (the launcher itself ends the process when its window closes).
int run(int argc, char** argv);

// Whether the launcher opens its window: an X or Wayland display is named.
bool has_display();

}  // namespace dori_launcher
