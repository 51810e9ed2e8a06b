// A store cloak's card picture, through the cosmetics screens' card
// pictures under the "store:" key.

#include "dori/launcher/screens/store/view/pictures.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dori/launcher/screens/cosmetic_ui.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {

namespace {
// The picture's share of the holder's height.
constexpr double kInner = 0.8;
constexpr double kSpinner = 20;
}  // namespace

dori_ui::node::NodeId card_picture(dori_ui::ui::Ui& ui, const dori_core::data::catalog::CapeOffer& cape,
                                   std::optional<dori_ui::node::NodeId> hover, double size) {
  const dori_ui::node::NodeId holder = ui.stack_pane({widgets::spinner(ui, kSpinner)});
  cosmetic_ui::CardRequest request;
  request.holder = holder;
  request.target = hover.value_or(holder);
  request.key = "store:" + cape.id;
  request.width = size;
  request.height = size;
  request.inner = size * kInner;
  request.variant = cape.catalog_gif.value_or(cape.resource_gif.value_or(std::string()));
  request.frames = std::make_shared<const std::function<void(dori_ui::ui::Ui&, cosmetic_ui::FramesDone)>>(
      [id = cape.id](dori_ui::ui::Ui& u, cosmetic_ui::FramesDone done) {
        cosmetic_ui::item_frames_async(u, id, std::move(done));
      });
  request.animated = cape.catalog_gif || cape.resource_gif;
  cosmetic_ui::card_picture(ui, std::move(request));
  return holder;
}

}  // namespace dori_launcher::screens::store::view
