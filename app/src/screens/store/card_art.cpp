// Effect card stills: the key names the kind, the look and the whole size,
// so every screen asking for one effect, look and size shares one picture.

#include "dori/launcher/screens/store/card_art.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/cache.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/effects/still.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::art {

namespace {

using dori_ui::aura_fx::Settings;
using dori_ui::ui::Ui;

// Beyond any card: a larger ask gets a placeholder of this side.
constexpr double kLargestSide = 4096;

// The whole pixels of a side: at least 1, not-a-number counts as 0.
std::uint32_t whole_side(double side) {
  // The negated test also catches not-a-number, which a plain "side < 1" would let through to the
  // cast. So 0.4 gives 1, 212.7 gives 212 and 9000 gives 4096.
  if (!(side >= 1)) return 1;
  return static_cast<std::uint32_t>(std::min(side, kLargestSide));
}

// The side as the renderers get it: rounded down, not-a-number as 0.
double rounded_down(double side) { return std::isnan(side) ? 0 : std::floor(side); }

using Renderer = std::function<std::optional<dori_ui::effects::CachedPicture>(double, double)>;

// The cached picture under the key into the view at once, else the
// renderer's picture once the picture thread made it (the view keeps what
// it shows until then).
void show_effect_still(Ui& ui, NodeId view, const std::string& key, double width, double height, Renderer render) {
  // The key has to name all that the renderer's picture depends on, because a hit is shown without
  // asking the renderer.
  if (std::optional<dori_ui::effects::CachedPicture> hit = dori_ui::effects::cache_get(key)) {
    ui.set_image(view, std::move(hit->picture));
    return;
  }
  // The task owns the renderer and the rounded sides, since it runs after this call has returned.
  // A renderer that yields nothing is passed on as no picture.
  widgets::art_task(
      ui,
      [render = std::move(render), w = rounded_down(width), h = rounded_down(height)]()
          -> std::optional<dori_ui::image::Image> {
        std::optional<dori_ui::effects::CachedPicture> made = render(w, h);
        if (!made) return std::nullopt;
        return std::move(made->picture);
      },
      widgets::show_in(view));
}

// The transparent picture of that size, made once and shared by every
// placeholder of the size (a grid of cards asks for the same few sizes).
std::optional<dori_ui::image::Image> transparent_picture(std::uint32_t w, std::uint32_t h) {
  // When a seventeenth size is asked for, the map is emptied and starts again with that size. The
  // map belongs to one thread, so it needs no lock.
  constexpr std::size_t kKeptSizes = 16;
  thread_local std::map<std::pair<std::uint32_t, std::uint32_t>, dori_ui::image::Image> made;
  if (const auto it = made.find({w, h}); it != made.end()) return it->second;
  // A pixel of 0 has zero alpha and is fully transparent. The product is taken in size_t, and
  // whole_side has already held both sides to 4096 at most.
  std::optional<dori_ui::image::Image> picture =
      dori_ui::image::Image::from_argb(w, h, std::vector<std::uint32_t>(std::size_t{w} * h, 0u));
  if (!picture) return std::nullopt;
  if (made.size() >= kKeptSizes) made.clear();
  made.emplace(std::pair{w, h}, *picture);
  return picture;
}

// Lets the mouse reach what lies behind the picture, such as the card itself; a view that no
// longer exists is ignored.
void make_mouse_transparent(Ui& ui, NodeId view) {
  if (dori_ui::node::Node* n = ui.node(view)) n->mouse_transparent = true;
}

}  // namespace

// Several kinds go by another file name: both "cape" and "cloak" load kinds/cloak.png, and "wear"
// loads kinds/bodywear.png. A kind not in the table gets kinds/cosmetic.png.
std::optional<dori_ui::image::Image> kind_picture(std::string_view kind, double width, double height) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"wings", "wings"}, {"cape", "cloak"},   {"cloak", "cloak"}, {"headwear", "headwear"}, {"wear", "bodywear"},
      {"shield", "shield"}, {"pet", "pet"},     {"emote", "emote"}, {"aura", "aura"},         {"killfx", "killfx"}};
  std::string_view name = "cosmetic";
  for (const auto& [key, picture] : kNames) {
    // The keys are unique, so at most one entry replaces the default and the loop needs no early
    // exit.
    if (key == kind) name = picture;
  }
  return res::image("kinds/" + std::string(name) + ".png", width, height);
}

// Returns at once with a transparent placeholder and lets the art task fill in the kind's picture
// later. The task holds its own copy of the kind, because the caller's view may not last that
// long.
NodeId kind_picture_view(Ui& ui, std::string_view kind, double width, double height) {
  const NodeId view = picture_node(ui, std::nullopt, width, height);
  ui.set_preserve_ratio(view, true);
  make_mouse_transparent(ui, view);
  widgets::art_task(
      ui, [kind = std::string(kind), width, height] { return kind_picture(kind, width, height); },
      widgets::show_in(view));
  return view;
}

NodeId picture_node(Ui& ui, std::optional<dori_ui::image::Image> picture, double width, double height) {
  // Without a picture the view gets a transparent one of the same whole size, so there is
  // something to show until the real art arrives.
  if (!picture) picture = transparent_picture(whole_side(width), whole_side(height));
  const NodeId view = ui.image_view(std::move(picture));
  // The view is fitted to the exact size asked for, fractions included, while the placeholder's
  // own pixels are whole.
  ui.set_fit_width(view, width);
  ui.set_fit_height(view, height);
  return view;
}

// A kill effect the player owns appears in its saved colour, and one not owned in the default
// look. The look goes into the still's key, so a change of colour leads to another picture.
Settings kill_fx_card_look(std::string_view effect_id) {
  Settings look;
  if (dori_core::data::kill_fx::is_owned(effect_id)) {
    const std::uint32_t saved = worn_state::kill_fx_colour(effect_id);
    // The saved colour is unsigned and the normalising function takes a signed value; the cast
    // keeps the same 32 bits.
    look.color = dori_core::data::auras::normalized_color(static_cast<std::int32_t>(saved));
  }
  return look;
}

// As with kill effects, saved settings count only for an owned aura; others are shown with default
// settings.
Settings aura_card_look(std::string_view aura_id) {
  if (!dori_core::data::auras::is_owned(aura_id)) return Settings{};
  return dori_ui::aura_fx::settings_of(worn_state::aura_look(aura_id));
}

void show_kill_fx_still(Ui& ui, NodeId view, dori_ui::effects::kill::Kind kind, const Settings& look, double width,
                        double height) {
  // The key and the renderer must get the same kind, look and size, or a cache hit would show a
  // different effect than a fresh render. The renderer copies the look, as it may run after the
  // caller's reference has ended.
  show_effect_still(ui, view, dori_ui::effects::still_key(kind, look, width, height), width, height,
                    [atlas = app::app()->env(), kind, look](double w, double h) {
                      return dori_ui::effects::render_frame_cached(atlas, kind, look, w, h);
                    });
}

void show_aura_still(Ui& ui, NodeId view, std::uint32_t kind, const Settings& look, double width, double height) {
  // Works like the kill effect still, but with the key and the renderer of aura cards; the two
  // pairs must not be mixed.
  show_effect_still(ui, view, dori_ui::effects::card_key(kind, look, width, height), width, height,
                    [atlas = app::app()->env(), kind, look](double w, double h) {
                      return dori_ui::effects::render_card_frame(atlas, kind, look, w, h);
                    });
}

// An effect id without a known kind falls back to the general "killfx" picture, so the caller gets
// a view either way. For a known kind the placeholder view is made first, because the still needs
// a view to land in.
NodeId kill_fx_art(Ui& ui, std::string_view effect_id, double width, double height) {
  const std::optional<dori_ui::effects::kill::Kind> kind = dori_ui::effects::kill::kind_from_id(effect_id);
  NodeId view;
  if (!kind) {
    view = kind_picture_view(ui, "killfx", width, height);
  } else {
    view = picture_node(ui, std::nullopt, width, height);
    show_kill_fx_still(ui, view, *kind, kill_fx_card_look(effect_id), width, height);
  }
  make_mouse_transparent(ui, view);
  return view;
}

NodeId aura_art(Ui& ui, std::string_view aura_id, double width, double height) {
  const std::optional<std::uint32_t> kind = dori_ui::effects::effect_index(aura_id);
  // An aura the effects don't know is shown as the general aura picture, and no still is asked
  // for.
  if (!kind) return kind_picture_view(ui, "aura", width, height);
  const NodeId view = picture_node(ui, std::nullopt, width, height);
  show_aura_still(ui, view, *kind, aura_card_look(aura_id), width, height);
  return view;
}

}  // namespace dori_launcher::screens::store::art
