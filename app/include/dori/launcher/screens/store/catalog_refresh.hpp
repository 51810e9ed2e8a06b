#pragma once
// What a finished catalogue refresh does on the UI thread: a changed
// catalogue drops the wing pictures and opens the page that started the
// refresh again, while it is still the page shown.

#include <cstdint>
#include <string>

#include "dori/launcher/app/app.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/ui/image.hpp"

namespace dori_launcher::screens::store::art {

// The wings' preview pictures drawn for the store and the Locker, by wing
// id, up to kWingPictureBytes of pixels (the least recently shown out);
// filled only by loads that worked. UI thread.
inline constexpr std::uint64_t kWingPictureBytes = std::uint64_t{32} << 20;
dori::LruBytes<std::string, dori_ui::image::Image>& wing_pictures();

// The refresh task's completion: nothing when the catalogue is the same;
// else the wing pictures are emptied and `page` runs again only while it is
// still the App's page action (none runs nothing).
void after_catalog_refresh(dori_ui::ui::Ui& ui, const app::UiAction& page, bool changed);

}  // namespace dori_launcher::screens::store::art
