#include "dori/launcher/app/news.hpp"

namespace dori_launcher::app {

void refresh_news(const AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
