/*
 * Holds one thread's wing pictures within a byte limit, and drops them and reloads the page when a
 * catalog refresh brought changes.
 */
#include "dori/launcher/screens/store/catalog_refresh.hpp"

namespace dori_launcher::screens::store::art {

dori::LruBytes<std::string, dori_ui::image::Image>& wing_pictures() {
  thread_local dori::LruBytes<std::string, dori_ui::image::Image> pictures(kWingPictureBytes);
  return pictures;
}

void after_catalog_refresh(dori_ui::ui::Ui& ui, const app::UiAction& page, bool changed) {
  if (!changed) return;
  // Cleared before the reload, so the rebuilt page can't pick up pictures made for the old
  // catalog.
  wing_pictures().clear();
  if (page) app::app()->reload_page_if(ui, page);
}

}  // namespace dori_launcher::screens::store::art
