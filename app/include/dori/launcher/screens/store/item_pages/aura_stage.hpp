#pragma once
// The stage of one aura: the aura's card first, then the signed-in
// player's 3-D figure wearing it once the skin is known. The look cell it
// is given is read on every frame, so a look panel's change shows at once.
// UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/data/auras.hpp"
#include "dori/launcher/screens/store/item_pages/account.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;
using AuraLookCell = std::shared_ptr<dori_core::data::auras::AuraLook>;

// Where the card draws: its size, the centre x and floor y in pixels, the
// camera distance and the pixels per scene unit.
struct AuraFraming {
  double width = 0;
  double height = 0;
  double centre_x = 0;
  double floor_y = 0;
  double distance = 0;
  double scale = 0;
};
// The card framing of an effect kind on a stage of W x H: a card of W - 20
// by H - 20 under a 30 degree field of view; kinds from 29 on seen from
// closer up and standing lower.
AuraFraming aura_framing(std::uint32_t kind, double stage_width, double stage_height);

// What the stage keeps as its node's data.
struct AuraStageState {
  std::string aura_id;
  AuraLookCell look;
  std::optional<std::uint32_t> kind;
  std::optional<AuraFraming> framing;
  std::optional<NodeId> card;    // while the card shows
  std::optional<NodeId> viewer;  // once the figure shows
  bool aura_on_figure = false;
};

// The stage: a StackPane of exactly W x H with "cape-stage" and
// "showcase-stage"; the card of a built-in aura, replaced by the figure
// once the account's skin arrives (built on a worker; with the
// performance mode on the figure goes without the aura).
NodeId aura_stage(dori_ui::ui::Ui& ui, const Account& account, std::string_view aura_id, AuraLookCell look,
                  double width, double height);

}  // namespace dori_launcher::screens::store::item_pages
