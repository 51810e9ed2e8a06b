// A store cloak's card picture, through the cosmetics screens' card
// pictures under the "store:" key.

#include "dori/launcher/screens/store/view/pictures.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {

namespace {
// The spinner's side, and the picture's margin inside the holder.
constexpr double kSpinner = 24;
constexpr double kInset = 8;
}  // namespace

std::string texture_name(const dori_core::Env& env, const std::string& cloak_id) {
  return dori_core::data::catalog::item_file(env, cloak_id).value_or("null");
}

NodeId card_picture(dori_ui::ui::Ui& ui, const dori_core::data::catalog::CatalogItem& item,
                    std::optional<NodeId> hover, double size) {
  const NodeId holder = ui.stack_pane({widgets::spinner(ui, kSpinner)});
  ui.set_min_width(holder, size);
  ui.set_min_height(holder, size);
  const std::string id = dori_core::data::catalog::text(item, "id").value_or("");
  cosmetic_ui::CardRequest request;
  request.holder = holder;
  request.target = hover.value_or(holder);
  request.key = "store:" + id;
  request.width = size;
  request.height = size;
  request.inner = size - kInset;
  request.frames = std::make_shared<const std::function<void(dori_ui::ui::Ui&, cosmetic_ui::FramesDone)>>(
      [id](dori_ui::ui::Ui& u, cosmetic_ui::FramesDone done) { cosmetic_ui::item_frames_async(u, id, std::move(done)); });
  request.animated = true;
  if (cosmetic_ui::cache().cards.contains(cosmetic_ui::memory_key(request.key, size, size))) {
    cosmetic_ui::card_picture(ui, std::move(request));
    return holder;
  }
  // The catalogue is read on a picture worker: the texture's name tells the
  // card's thumbnail apart from one of an older texture.
  widgets::pooled(
      ui, art::picture_pool(), [env = app::app()->env(), id] { return texture_name(env, id); },
      [request = std::move(request)](dori_ui::ui::Ui& u, std::string texture) mutable {
        if (!u.live(request.holder)) return;
        request.variant = std::move(texture);
        cosmetic_ui::card_picture(u, std::move(request));
      });
  return holder;
}

}  // namespace dori_launcher::screens::store::view
