/*
 * Builds an icon tile that shows logo.png at once and swaps in the project's own picture when a
 * worker has fetched and decoded it. The worker goes through one process-wide store, and the UI
 * callback does the swap. Where there is no address, or no picture comes back, the logo stays.
 */
#include "dori/launcher/screens/profile/packs/icon_view.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/net/icons.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::packs {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The project icons of every list, shared with the workers.
std::shared_ptr<dori_net::icons::Icons> icon_store() {
  // Built on the first call; C++ makes that initialisation thread-safe, so workers that race here
  // get the same store.
  static const auto store = std::make_shared<dori_net::icons::Icons>(
      dori_net::http::agent_with_timeouts(std::chrono::seconds(8), dori_net::http::RedirectPolicy::Normal));
  return store;
}

}  // namespace

std::optional<dori_ui::image::Image> fetch_icon(const std::string& address, const dori_ui::image::Bound& bound) {
  const auto bytes = dori_net::icons::icon(*icon_store(), address);
  if (!bytes) return std::nullopt;
  return dori_ui::image::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), bound);
}

NodeId icon_view(Ui& ui, double size, const std::optional<std::string>& icon_url) {
  const NodeId view = ui.image_view(res::image("logo.png", size, size));
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  ui.set_preserve_ratio(view, true);
  const NodeId pane = ui.stack_pane({view});
  ui.set_min_size(pane, size, size);
  ui.set_pref_size(pane, size, size);
  ui.add_class(pane, "instance-icon-custom");
  if (!icon_url || dori::unicode_space::trim(*icon_url).empty()) return pane;

  widgets::pooled(
      ui,
      [url = *icon_url] { return fetch_icon(url, kIconBound); },
      [view](Ui& u, std::optional<dori_ui::image::Image> picture) {
        // The tile may have left the scene while the worker ran, so the node is checked before it
        // is touched.
        if (picture && u.live(view)) u.set_image(view, std::move(picture));
      });
  return pane;
}

}  // namespace dori_launcher::screens::instance::packs
