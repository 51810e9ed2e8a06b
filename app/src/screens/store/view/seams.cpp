// The Store's content builders that later Store screens fill: for now each
// adds nothing, so the page shows its header, the banner and the rewards
// holder.

#include "dori/launcher/screens/store/view/page.hpp"

namespace dori_launcher::screens::store::view {

void build_featured(dori_ui::ui::Ui&, NodeId) {}

void tab_content(dori_ui::ui::Ui&, NodeId, std::uint8_t) {}

void bundle_page(dori_ui::ui::Ui&, NodeId, const StoreBundle&) {}

void wishlist_tab(dori_ui::ui::Ui&, NodeId) {}

}  // namespace dori_launcher::screens::store::view

namespace dori_launcher::screens::store::rewards_strip {

void load(dori_ui::ui::Ui&, dori_ui::node::NodeId) {}

}  // namespace dori_launcher::screens::store::rewards_strip
