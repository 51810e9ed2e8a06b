#pragma once
// Switches a test sets in the environment of the program it starts; the
// program reads each once at its start. Without them it runs as a player's.

#include <chrono>

namespace dori::test_aid {

// The span a text of whole milliseconds asks for: 1 to `standard` shortens
// it; none, an empty text or anything else keeps `standard`.
std::chrono::milliseconds shortened(const char* text, std::chrono::milliseconds standard);

}  // namespace dori::test_aid
