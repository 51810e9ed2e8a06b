// Stand-ins for the News page's entry points until that page is built.

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/news.hpp"

namespace dori_launcher::screens::news {

void mark_seen(dori_ui::ui::Ui& ui, const dori_core::Json&) { app::app()->navigate(ui, "news"); }

}  // namespace dori_launcher::screens::news
