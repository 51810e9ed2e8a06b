// The heart's tab: the wings, cloaks, auras and emotes the player wished for
// and does not own, with the count and the price of every wished id.

#include <set>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace data = dori_core::data;
using dori_ui::ui::Ui;

// Appends the icon, heading and hint to box as one centred column. wishlist_tab calls it in place
// of the sections, not alongside them.
void empty_state(Ui& ui, NodeId box) {
  const NodeId icon = ui.stack_pane({ui.icon("heart", dori_ui::color::Color::parse("#C9C9D1"), 22, 1.9)});
  dori_ui::layout::set_fixed_size(ui, icon, 52, 52);
  ui.set_style(icon, "-fx-background-color: -dori-surface-2; -fx-background-radius: 14;");
  const NodeId state = ui.vbox(
      {icon, widgets::text_label(ui, "section-title", "Your wishlist is empty"),
       widgets::text_label(ui, "t-muted",
                           "Press Wishlist on any wings, cloak, aura or emote to keep it here - and to show friends "
                           "what to gift you.")},
      8);
  ui.set_alignment(state, dori_ui::css::Pos::Center);
  ui.set_padding(state, {80, 0, 0, 0});
  ui.insert_child(box, Ui::kEnd, state);
}

// The items of a kind whose store id ("aura_" + id ...) is wished for.
template <class Record>
std::vector<Record> wished(const std::vector<Record>& list, const std::set<std::string>& ids, const char* prefix) {
  std::vector<Record> out;
  for (const Record& r : list) {
    // Wished ids carry a kind prefix that the records lack, so it is put in front before the
    // lookup: an aura with id "x" matches only "aura_x". Matches keep the order of list, not the
    // order in which they were wished for.
    if (ids.contains(prefix + r.id)) out.push_back(r);
  }
  return out;
}

}  // namespace

void wishlist_tab(Ui& ui, NodeId box) {
  const std::vector<std::string> listed = unowned_wishlist();
  // Past this point listed has at least one id, so the summary never reads "0 items".
  if (listed.empty()) return empty_state(ui, box);
  KindLists lists;
  std::int64_t total = 0;
  // The same lists object prices the ids here and supplies the records for the sections below.
  for (const std::string& id : listed) total += price_of(id, lists);
  const std::string summary = std::to_string(listed.size()) + (listed.size() == 1 ? " item" : " items") + " \u00b7 " +
                              format_thousands(total) + " coins together";

  // The set is for membership tests only. Count and total come from listed, so they also cover an
  // id that no section below finds.
  const std::set<std::string> ids(listed.begin(), listed.end());
  bool first = true;
  // The first section added takes the "Wishlist" heading and the overall summary, whatever its
  // kind. With only auras and emotes wished for, the auras appear under "Wishlist" and the emotes
  // under "Emotes" with their own count.
  const auto add = [&](std::string_view title, const std::string& subtitle, NodeId grid) {
    const bool lead = std::exchange(first, false);
    ui.insert_child(box, Ui::kEnd, section(ui, lead ? "Wishlist" : title, lead ? summary : subtitle, std::nullopt, grid));
  };
  // The wings list may be null. Its section is then skipped and first stays true, so the next kind
  // with a match leads the tab.
  if (const auto* all_wings = lists.wings()) {
    if (auto wings = wished(*all_wings, ids, "wings_"); !wings.empty()) {
      add("Wishlist", summary, wings_grid(ui, std::move(wings)));
    }
  }
  if (auto capes = wished(lists.capes(), ids, ""); !capes.empty()) {
    // The count is taken before the grid call, because that call moves the vector away. Auras and
    // emotes below follow the same order.
    const std::string count = std::to_string(capes.size()) + " cloaks";
    add("Cloaks", count, cloak_grid(ui, std::move(capes), kTileWidth));
  }
  if (auto auras = wished(lists.auras(), ids, "aura_"); !auras.empty()) {
    const std::string count = std::to_string(auras.size()) + " auras";
    add("Auras", count, aura_grid(ui, std::move(auras), kTileWidth));
  }
  if (auto emotes = wished(lists.emotes(), ids, "emote_"); !emotes.empty()) {
    const std::string count = std::to_string(emotes.size()) + " emotes";
    add("Emotes", count, emote_row(ui, std::move(emotes), kTileWidth));
  }
}

}  // namespace dori_launcher::screens::store::view
