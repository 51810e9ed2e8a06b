#pragma once
// The stage of one emote: the emote's flat figure first, then the signed-in
// player's own 3-D figure performing it once the skin is known. The stage
// keeps the emote's animation in a cell of its own that the process-wide
// animation store fills; the 3-D figure reads the cell on every frame, so
// an animation that arrives later starts playing then. UI thread.

#include <memory>
#include <optional>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/launcher/screens/store/item_pages/account.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;
// The stage's animation: one parsed animation or none, under its own lock.
using EmoteAnimationCell = dori_ui::emote_figure::EmoteSlot;

// What the stage keeps as its node's data.
struct EmoteStageState {
  EmoteAnimationCell cell;
  NodeId flat;                   // the flat figure, until the 3-D one takes its place
  std::optional<NodeId> viewer;  // once the 3-D figure shows
};

// Replaces the cell's animation (from any thread).
void set_stage_animation(const EmoteAnimationCell& cell, std::shared_ptr<const dori_core::data::emotes::Emote> emote);

// The stage: a StackPane of exactly W x H with "cape-stage" and
// "showcase-stage" holding the emote's flat figure of (W - 40) x (H - 40);
// with an account, the player's 3-D figure takes the figure's place on the
// frame after the skin is known (at once for the cached skin).
NodeId emote_stage(dori_ui::ui::Ui& ui, const Account& account, const dori_core::data::emotes::EmoteOffer& emote,
                   double width, double height);

}  // namespace dori_launcher::screens::store::item_pages
