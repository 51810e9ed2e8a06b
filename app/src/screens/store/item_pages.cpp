// Seams of the item pages: each records the call.

#include "dori/launcher/screens/store/item_pages.hpp"

namespace dori_launcher::screens::store::item_pages {
namespace {

void record(const char* page, const std::string& id) { last_shown() = Shown{page, id}; }

}  // namespace

std::optional<Shown>& last_shown() {
  static std::optional<Shown> shown;
  return shown;
}

void show_pet(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::data::pets::Pet& r) { record("pet", r.id); }
void show_wear(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::data::wear::WearItem& r) { record("wear", r.key); }
void show_emote(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::data::emotes::EmoteOffer& r) { record("emote", r.id); }
void show_cape(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::data::catalog::CapeOffer& r) { record("cape", r.id); }
void show_wings(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::data::wings::Wing& r) { record("wings", r.id); }

}  // namespace dori_launcher::screens::store::item_pages
