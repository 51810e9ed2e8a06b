#pragma once
// The Store page's scroll positions across its builds: each place's
// distance down the content and the tab strip's sideways offset, kept in the
// page state. UI thread.

#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

// Puts the place's remembered offset back on the content pane and the tab
// strip's on the strip, held while the content fills in over the next
// frames, and from then on remembers where they are scrolled to.
void keep_scroll(dori_ui::ui::Ui& ui, dori_ui::node::NodeId content_pane, dori_ui::node::NodeId strip,
                 const Place& place);

}  // namespace dori_launcher::screens::store::view
