#pragma once
// The cloak page's stage: a placeholder until the cloak's frames and the
// skin answer are both there, then the player's figure wearing the cloak,
// else the cloak's card picture; and the page's own purchase job. UI thread
// unless said.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;

// The card picture's size on the stage.
inline constexpr double kCloakCardWidth = 300;
inline constexpr double kCloakCardHeight = 340;

// What the stage keeps as its node's data.
struct CloakStage {
  std::string key;  // "store:{id}"
  NodeId stage;
  std::optional<std::optional<figure::Skin>> skin;  // outer none: not known yet
  cosmetic_ui::FrameList frames;                    // null: not there yet
  std::uint64_t draws = 0;                          // a figure built for an older draw is dropped
  std::optional<NodeId> viewer;                     // once the figure shows
  std::optional<NodeId> picture;                    // once the card picture shows
};

// The id of the last animated wearable cloak named exactly `name`; none
// when there is none. Reads small files.
std::optional<std::string> wearable_cloak_id(const dori_core::Env& env, std::string_view name);

// The page's purchase: a job that refuses a cloak the wallet owns ("You
// already own this cloak."), else buys it through the service backend and
// then brings the cloak library in step. The job runs on a background task.
std::function<PurchaseJob()> buy_cloak(dori_core::data::catalog::CapeOffer cape, dori_core::Env env);

// The stage's two deliveries, each followed by a draw.
void cloak_frames_arrived(dori_ui::ui::Ui& ui, const std::shared_ptr<CloakStage>& state, cosmetic_ui::FrameList frames);
void cloak_skin_arrived(dori_ui::ui::Ui& ui, const std::shared_ptr<CloakStage>& state,
                        std::optional<figure::Skin> skin);
// Draws what the state allows: nothing before both answers, then the
// figure (built on a worker) or the card picture (rendered on the picture
// thread unless cached), or an empty stage.
void render_cloak_stage(dori_ui::ui::Ui& ui, const std::shared_ptr<CloakStage>& state);

}  // namespace dori_launcher::screens::store::item_pages
