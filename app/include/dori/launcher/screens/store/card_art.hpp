#pragma once
// The pictures of kill-effect, aura and wings cards: effect stills from the
// effect image cache or rendered on the picture thread, a wing's preview
// picture, and the live 3-D wings that take a card's picture's place while
// the pointer rests on the card. Every view is returned at once and filled
// in when its picture is ready. UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::art {

using dori_ui::node::NodeId;

// How long the pointer rests on a wings card before its live view loads.
inline constexpr double kLiveWingsDelayMs = 160;

// An image view of the picture, or of a transparent picture of
// max(1, width) x max(1, height) (whole pixels) while there is none yet,
// fitted to width x height.
NodeId picture_node(dori_ui::ui::Ui& ui, std::optional<dori_ui::image::Image> picture, double width, double height);

// The look a card still of the kill effect has: the saved colour choice of
// an owned effect (read as an effect colour code), else colour 0.
dori_ui::aura_fx::Settings kill_fx_card_look(std::string_view effect_id);
// The look a card still of the aura has: the saved look of an owned aura
// as the last read of the equip files off the UI thread found it (and the
// saves made here since), else the default look.
dori_ui::aura_fx::Settings aura_card_look(std::string_view aura_id);

// The still of the kill effect's kind (the aura's kind) with the look at
// width x height into the image view: from the effect image cache at once,
// else once the picture thread made it; the view keeps what it shows until
// then.
void show_kill_fx_still(dori_ui::ui::Ui& ui, NodeId view, dori_ui::effects::kill::Kind kind,
                        const dori_ui::aura_fx::Settings& look, double width, double height);
void show_aura_still(dori_ui::ui::Ui& ui, NodeId view, std::uint32_t kind, const dori_ui::aura_fx::Settings& look,
                     double width, double height);

// A mouse-transparent still of the kill effect at width x height; an id
// without an effect kind shows the picture of kill effects.
NodeId kill_fx_art(dori_ui::ui::Ui& ui, std::string_view effect_id, double width, double height);
// The still of the aura; an id without an effect kind shows the picture of
// auras.
NodeId aura_art(dori_ui::ui::Ui& ui, std::string_view aura_id, double width, double height);

// The wing's preview picture at `height` with its ratio kept, from the wing
// picture cache or loaded on the picture thread (a failed load leaves the
// view empty and caches nothing).
NodeId wing_image_view(dori_ui::ui::Ui& ui, std::string_view wing_id, double height);
// The wing's preview picture read and decoded within a wing picture's
// bound; without one here the wings drawn from their model, and without
// a model the picture of wings. Worker threads.
std::optional<dori_ui::image::Image> wing_preview(const dori_core::Env& env, const std::string& wing_id);

// The picture of a cosmetic kind, drawn at build time (tools/pictures),
// fitted to width x height: what an item shows while it has no picture of
// its own. `kind` is a catalogue or reward kind ("wings", "cape",
// "headwear", "wear", "shield", "pet", "emote", "aura", "killfx"); any
// other gets the gift.
// Any thread.
std::optional<dori_ui::image::Image> kind_picture(std::string_view kind, double width, double height);
// An image view fitted to width x height that shows the kind's picture once
// the picture thread read it.
NodeId kind_picture_view(dori_ui::ui::Ui& ui, std::string_view kind, double width, double height);

// While the pointer rests on `card` for kLiveWingsDelayMs, the wing's model
// loads on the picture thread and a live 3-D view of it, the holder's size,
// is appended to `holder` with `still` hidden; leaving the card destroys the
// live view and shows `still` again. A holder under 8 x 8 never gets one.
void wings_on_hover(dori_ui::ui::Ui& ui, NodeId holder, NodeId still, NodeId card, std::string_view wing_id);

// The start delay of a wing card's float, 0 to 1023 ms: the low 10 bits of
// the id's string hash.
double float_phase_ms(std::string_view wing_id);

}  // namespace dori_launcher::screens::store::art
