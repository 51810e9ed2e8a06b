#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// The fetch comes with the own-skin prefetch; nothing is fetched until then.
void App::prefetch_own_skin() {}

}  // namespace dori_launcher::app
