// The Featured tab: the Daily picks at once, the featured rows once the
// frame holding them was shown. The hero card, the Browse grid and the
// welcome gift come with the tab's own screen.

#include <algorithm>

#include "dori/clock.hpp"
#include "dori/launcher/screens/store/view/daily_picks.hpp"
#include "dori/launcher/screens/store/view/featured_rows.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {

void build_featured(dori_ui::ui::Ui& ui, NodeId box) {
  ui.insert_child(box, dori_ui::ui::Ui::kEnd, daily_picks(ui, std::max<std::int64_t>(dori::clock::now_millis(), 0)));
  dori_ui::anim::after_first_frame(ui, [box](dori_ui::ui::Ui& u) { featured_rows(u, box); });
}

}  // namespace dori_launcher::screens::store::view
