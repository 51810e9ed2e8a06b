#pragma once

namespace dori_launcher {

// Runs the program in the mode its arguments ask for; returns the exit code.
int run(int argc, char** argv);

}  // namespace dori_launcher
