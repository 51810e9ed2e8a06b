#pragma once
// The store's item pages, one per kind, each called with the App, the Ui
// and a copy of the item's record; each opens in place of the Store. UI
// thread.

#include <optional>
#include <string>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

void show_pet(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::pets::Pet& pet);
void show_wear(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::wear::WearItem& item);
// The emote page: the emote performed on its stage, by the player's own
// figure once signed in, and the purchase card that buys it into the wheel.
void show_emote(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::emotes::EmoteOffer& emote);
// The kill-effect page: the effect playing over and over on a card stage,
// "Play with sound", the volume and the colour, and the purchase card.
void show_kill_fx(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::kill_fx::KillEffect& effect);
void show_shield(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::shields::Shield& shield);
void show_aura(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::auras::Aura& aura);
// The cloak page: the player's figure wearing the cloak (its card picture
// when nobody is signed in) and the purchase card.
void show_cape(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::catalog::CapeOffer& cape);
// The wings page: the wings' picture, then the player's figure wearing them
// in one of six motions, and the purchase card.
void show_wings(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::data::wings::Wing& wing);

// The last page asked for: its kind ("pet", "wear", "emote", "kill_fx",
// "shield", "aura", "cape", "wings") and the record's id.
struct Shown {
  std::string page;
  std::string id;
  bool operator==(const Shown&) const = default;
};
std::optional<Shown>& last_shown();

}  // namespace dori_launcher::screens::store::item_pages
