// The tab switcher: each tab's content node by its name, and the pieces the
// tab frames share.
#include "dori/launcher/screens/profile/tabs.hpp"

#include <utility>

#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/tab.hpp"
#include "dori/launcher/screens/profile/modpacks_tab/modpacks_tab.hpp"
#include "dori/launcher/screens/profile/packs/add_panel.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance {

using dori_core::instance::ContentKind;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

NodeId glass_button(Ui& ui, std::string_view text) {
  const NodeId button = ui.button(text);
  ui.add_class(button, "glass-button");
  return button;
}

NodeId spacer(Ui& ui) {
  const NodeId region = ui.region();
  // Takes up the free width of its row, which pushes whatever follows it to the right end, as in
  // the Worlds tab's header.
  ui.set_hgrow(region, kGrowAlways);
  return region;
}

NodeId search_field(Ui& ui, std::string_view prompt) {
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(field, prompt);
  return field;
}

NodeId toolbar(Ui& ui, const std::vector<NodeId>& children) {
  const NodeId bar = ui.hbox(children, 8);
  ui.set_alignment(bar, dori_ui::css::Pos::CenterLeft);
  return bar;
}

// A scroll pane fitting the box to its width, growing with its column.
NodeId list_pane(Ui& ui, NodeId box) {
  const NodeId pane = ui.scroll_pane(box);
  ui.add_class(pane, "scroll-pane");
  ui.set_fit_to_width(pane);
  ui.set_vgrow(pane, kGrowAlways);
  return pane;
}

namespace {

// The doctor's verdict on the profile, checked again whenever its files
// change.
NodeId doctor_page(Ui& ui, const dori_core::instance::Instance& profile) {
  // The page starts with a headline for this profile and is then kept current by the poll started
  // below, so it need not be rebuilt to show a new verdict.
  const doctor_panel::DoctorPanelPtr doctor =
      doctor_panel::headline(ui, profile, doctor_panel::kProfilePage, std::nullopt,
                             crash_report::recheck_action(profile), {});
  (void)doctor_panel::start_poll(ui, doctor);
  const NodeId panel = ui.vbox({doctor->root}, 0);
  ui.set_padding(panel, {14, 6, 18, 4});
  const NodeId pane = ui.scroll_pane(panel);
  ui.add_class(pane, "scroll-pane");
  ui.set_fit_to_width(pane);
  return pane;
}

}  // namespace

// Frames a tab's content in a glass panel. The host grows with the section's height, while the
// caller sets the top padding, as tabs differ in what they put there.
NodeId content_section(Ui& ui, NodeId host, double top) {
  const NodeId section = ui.vbox({host}, 0);
  ui.set_vgrow(host, kGrowAlways);
  ui.add_class(section, "profile-section-panel");
  ui.set_padding(section, {top, 14, 14, 14});
  dori_ui::glass::glass_panel(ui, section, 24);
  ui.set_hgrow(section, kGrowAlways);
  // Lets the section become narrower than its content's natural width instead of forcing the row
  // wider than the window.
  ui.set_min_width(section, 0);
  return section;
}

// The counterpart to content_section with a bounded width: it may shrink from width to min_width
// but does not grow past width, and it takes no horizontal grow.
NodeId add_column(Ui& ui, const std::vector<NodeId>& children, double min_width, double width) {
  const NodeId column = ui.vbox(children, 10);
  ui.add_class(column, "profile-section-panel");
  ui.add_class(column, "add-panel");
  ui.set_padding(column, {24, 14, 14, 14});
  ui.set_min_width(column, min_width);
  ui.set_pref_width(column, width);
  ui.set_max_width(column, width);
  dori_ui::glass::glass_panel(ui, column, 24);
  return column;
}

// Builds the content afresh at each call and keeps nothing; reuse is up to the holder of the
// cache. Names are compared exactly, case included, and a name that matches none of the tabs gets
// the doctor page, which is also how "Doctor" itself is reached.
NodeId show_tab(Ui& ui, const TabSource& source, std::string_view name) {
  // Mods, resource packs and shaders share one panel builder and differ just in the kind passed to
  // it.
  const auto section = [&](ContentKind kind) { return packs::add_panel(ui, source.profile, kind, source.overlay); };
  if (name == "Mods") return section(ContentKind::Mod);
  if (name == "Resource packs") return section(ContentKind::ResourcePack);
  if (name == "Shaders") return section(ContentKind::ShaderPack);
  if (name == "Worlds") return worlds_tab::build(ui, source.profile);
  if (name == "Datapacks") return datapacks_tab::build(ui, source.profile);
  if (name == "Schematics") return schematics_tab::build(ui, source.profile, source.overlay);
  if (name == "Modpacks") return modpacks_tab::build(ui, source.profile, source.overlay);
  return doctor_page(ui, source.profile);
}

void forget_other_tabs(const TabCache& cache) {
  // Removes the cached entries, so the other tabs are built again when next shown. The doctor page
  // stays, as its own poll keeps it up to date. Names here must match those show_tab is called
  // with.
  std::erase_if(*cache, [](const auto& entry) { return entry.first != "Doctor"; });
}

// Returns an action that can run many times: it keeps the items and passes them on at each
// opening. The anchor is looked up when the action runs, so the menu follows a button that has
// moved since.
packs::UiAction show_menu_below(std::vector<dori_ui::ui::MenuItem> items, NodeId anchor) {
  return std::make_shared<const std::function<void(Ui&)>>([items = std::move(items), anchor](Ui& ui) {
    // An anchor that is gone, or that is in no window, gives nothing to place the menu by, and the
    // action does nothing.
    const std::optional<std::size_t> window = ui.live(anchor) ? ui.window_of(anchor) : std::nullopt;
    if (!window) return;
    const dori_ui::ui::Bounds at = ui.bounds_in_window(anchor);
    // Opens 4 below the anchor's lower edge: a button at y 100 with height 30 puts the menu at y
    // 134.
    ui.show_context_menu(*window, items, at.x, at.y + at.height + 4);
  });
}

}  // namespace dori_launcher::screens::instance
