// Until the preview drawing is linked in: the preview stays empty.

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

__attribute__((weak)) void content(dori_ui::ui::Ui& ui, const PagePtr& page) {
  for (const dori_ui::node::NodeId child : ui.children(page->preview)) ui.destroy(child);
}

}  // namespace dori_launcher::screens::customize
