// The picture of a calendar reward: a gold pixel coin, the store's picture
// of a known item, or the picture of its kind when the item is not known.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/view/pictures.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::advent {

namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace art = store::art;

// Every row is 16 characters wide, the number coin_scale divides by; a coin of another width needs
// both changed.
const std::vector<std::string_view> kCoin{
    ".....oooooo.....", "...ooYYYYYYoo...", "..oYYyyyyyyYYo..", ".oYyyYYYYYYyyYo.", ".oYyYYyyyyYYyYo.",
    "oYyYYy.oo.yYYyYo", "oYyYy..YY..yYyYo", "oYyYy..YY..yYyYo", "oYyYy..YY..yYyYo", "oYyYYy.YY.yYYyYo",
    ".oYyYYyyyyYYyYo.", ".oYyyYYYYYYyyYo.", "..oYYyyyyyyYYo..", "...ooYYYYYYoo...", ".....oooooo....."};

// Returns the first entry whose derived id equals the wanted one, or null. The pointer goes into
// the list itself, so callers keep the list in a local variable for as long as they use the entry.
template <class List, class Id>
auto first_with(const List& list, std::string_view wanted, Id id_of) -> const typename List::value_type* {
  for (const auto& entry : list) {
    if (id_of(entry) == wanted) return &entry;
  }
  return nullptr;
}

// The store's picture of the item, or none when the kind's list holds no
// such id.
std::optional<NodeId> item_picture(Ui& ui, const dori_core::Env& env, const std::string& kind, const std::string& id,
                                   double size) {
  if (kind == "cape") {
    // The catalogue is asked only whether the id exists; the picture is then built from a small
    // object that carries nothing but the id.
    if (!data::catalog::find(env, id)) return std::nullopt;
    return store::view::card_picture(ui, Json{{"id", id}}, std::nullopt, size);
  }
  if (kind == "aura") {
    const auto list = data::auras::all(env);
    // Reward ids carry the kind as a prefix and list entries do not: "aura_x" matches the entry
    // "x", and the art is asked for the bare id. Wear, wings, killfx and shield work alike, while
    // capes and pets are matched by their full id.
    if (const auto* a = first_with(list, id, [](const auto& e) { return "aura_" + e.id; })) {
      return art::aura_art(ui, a->id, size, size);
    }
    return std::nullopt;
  }
  if (kind == "wear") {
    const auto list = data::wear::catalog_items(env);
    if (const auto* w = first_with(list, id, [](const auto& e) { return "wear_" + e.key; })) {
      return art::catalog_image_view(ui, *w, size);
    }
    return std::nullopt;
  }
  if (kind == "wings") {
    const auto lists = data::wings::all(env);
    // The wings list can be absent altogether, which is treated like an unknown item.
    if (!lists.wings) return std::nullopt;
    if (const auto* w = first_with(*lists.wings, id, [](const auto& e) { return "wings_" + e.id; })) {
      return store::view::wing_card_view(ui, w->id, size);
    }
    return std::nullopt;
  }
  if (kind == "killfx") {
    const auto list = data::kill_fx::all(env);
    if (const auto* k = first_with(list, id, [](const auto& e) { return "killfx_" + e.id; })) {
      return art::kill_fx_art(ui, k->id, size, size);
    }
    return std::nullopt;
  }
  if (kind == "shield") {
    const auto list = data::shields::all(env);
    if (const auto* s = first_with(list, id, [](const auto& e) { return "shield_" + e.id; })) {
      // The view starts without an image and gets its width, ratio and smoothing first;
      // load_catalog_image is then handed the view to fill.
      const NodeId view = ui.image_view(std::nullopt);
      ui.set_fit_width(view, size);
      ui.set_preserve_ratio(view, true);
      ui.set_smooth(view, true);
      ui.node(view)->mouse_transparent = true;
      art::load_catalog_image(ui, view, data::shields::file(*s, "preview"), "shield");
      return view;
    }
    return std::nullopt;
  }
  if (kind == "pet") {
    const auto list = data::pets::all(env);
    if (const auto* p = first_with(list, id, [](const auto& e) { return e.id; })) {
      return art::pet_picture(ui, *p, size, true).view;
    }
    return std::nullopt;
  }
  // Kinds without a branch above, "emote" among them, end here and get the picture of their kind.
  return std::nullopt;
}

}  // namespace

// Rounds to whole steps so the coin's pixels stay even, with 2 as the smallest. A size of 168
// gives 10.5, rounded to 11, so the 16 columns come to 176, a little over the size asked for; 40
// gives 3, and 39 gives 2.
std::int32_t coin_scale(double size) {
  const auto scale = static_cast<std::int32_t>(std::round(size / 16));
  return scale < 3 ? 2 : scale;
}

// The reward's own accent wins. Without one, or with one that is not text, coins get gold and
// everything else light blue.
dori_ui::color::Color reward_accent(const Json& reward) {
  if (reward.is_object()) {
    const auto accent = reward.find("accent");
    // A text that is no colour gives transparent black: the icon stays invisible.
    if (accent != reward.end() && accent->is_string()) {
      // A lookup that finds nothing, so no name is resolved through it and the text has to be a
      // colour in itself.
      const auto none = [](std::string_view) -> std::optional<std::string_view> { return std::nullopt; };
      return dori_ui::color::parse_color(accent->get<std::string>(), none).value_or(dori_ui::color::Color{0, 0, 0, 0});
    }
  }
  return dori_ui::color::Color::parse(json_str(reward, "type") == "coins" ? "#FFC83A" : "#7AB8FF");
}

// Tries the most exact picture first: the coin, then the item's own picture, then the picture of
// its kind.
NodeId reward_card(Ui& ui, const Json& reward, double size) {
  if (json_str(reward, "type") == "coins") return pixel_art(ui, kCoin, coin_scale(size));
  const std::string id = json_str(reward, "id");
  const std::string kind = json_str(reward, "itemType");
  // Without an app there is no environment to look the item up in, so the card goes straight to
  // the picture of the kind.
  if (const app::AppPtr app = app::app()) {
    if (const auto picture = item_picture(ui, app->env(), kind, id, size)) return *picture;
  }
  return art::kind_picture_view(ui, kind, size, size);
}

}  // namespace dori_launcher::screens::advent
