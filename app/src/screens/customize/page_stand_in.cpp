/*
 * Keeps the selected screen's key, empty until a caller assigns it.
 */
#include "dori/launcher/screens/customize/page.hpp"

namespace dori_launcher::screens::customize {

// Returned by reference, so callers change the selection by assigning to it.
std::string& selected_screen() {
  thread_local std::string screen;
  return screen;
}

}  // namespace dori_launcher::screens::customize
