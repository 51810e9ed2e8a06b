#include "dori/launcher/screens/locker/view.hpp"

namespace dori_launcher::screens::locker::view {

void install_data_listeners(const app::AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::locker::view
