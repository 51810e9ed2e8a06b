// The Owner page's frame: header, stat row, section column and body, the
// page state, the section column and the load of the admin catalogue.

#include <memory>
#include <string>

#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::owner::view {
namespace {

using dori_ui::ui::Ui;

// Blank while the catalogue is not loaded and for a section without a count key. A key that is
// missing from a loaded catalogue, or holds no array, gives "0".
std::string count_text(const std::optional<Json>& catalog, std::string_view key) {
  if (!catalog || key.empty()) return "";
  return std::to_string(array_of(*catalog, key).size());
}

// Builds one entry of the section column. Its icon, label and count are laid out in a box that
// serves as the button's graphic, with a growing region pushing the count to the right.
NodeId nav_row(Ui& ui, const SectionRow& row, bool current, const std::optional<Json>& catalog,
               const Rerender& rerender) {
  const NodeId count = widgets::text_label(ui, "snav-count", count_text(catalog, row.count_key));
  const NodeId spring = ui.region();
  ui.set_hgrow(spring, dori_ui::layout::kGrowAlways);
  const NodeId icon =
      ui.icon(row.icon, dori_ui::color::Color::parse(current ? "#FFFFFF" : "#A9A9B3"), 16, 1.9);
  const NodeId label = widgets::text_label(ui, current ? "t-strong" : "t-muted", row.label);
  const NodeId content = ui.hbox({icon, label, spring, count}, 10);
  ui.set_alignment(content, dori_ui::css::Pos::CenterLeft);
  ui.set_max_width(content, dori_ui::layout::kUnbounded);

  const NodeId button = ui.button("");
  ui.set_graphic(button, content);
  std::vector<std::string> classes = {"button", "snav", "no-motion"};
  if (current) classes.emplace_back("snav-active");
  ui.set_classes(button, std::move(classes));
  ui.set_max_width(button, dori_ui::layout::kUnbounded);
  // The box follows the button's width, less 26, so that the region inside it has room to grow. A
  // button 210 wide gives content of 184.
  ui.on(button, dori_ui::event::kWidthChanged, [content](Ui& u, NodeId b) {
    const auto* n = u.node(b);
    if (n) u.set_pref_width(content, n->width - 26);
  });
  const Section section = row.section;
  // The section is stored before the rebuild, which reads it back to mark the current entry. The
  // borrow ends with its statement, so the rebuild is free to borrow again. Since build also
  // starts a load, each change of section fetches the catalogue anew.
  widgets::on_action(ui, button, [section, rerender](Ui& u) {
    state().borrow_mut()->section = section;
    (*rerender)(u);
  });
  return button;
}

// Fetches the catalogue and passes it to render, or shows the error in the body. In the first
// function a returned string means failure and a Json means success.
void start_load(Ui& ui, LoadCaptures captures) {
  kit::run(
      ui,
      [store = store::coins::store_of_app()]() -> kit::Outcome<Json> {
        if (!store) return std::string();
        auto reply = fetch_catalog(*store);
        if (!reply) return std::move(reply.error().message);
        return std::move(*reply);
      },
      [captures](Ui& u, Json catalog) { render(captures, u, catalog); },
      [body = captures.body](Ui& u, std::string message) {
        show_load_error(body, u, store::coins::or_went_wrong(std::move(message)));
      });
}

}  // namespace

dori_net::social::StoreResult<Json> fetch_catalog(dori_net::social::store::StoreState& store) {
  return dori_net::social::api::get(store, "/v1/admin/cosmetics", dori_net::social::api::kCatalogLimit);
}

// Keeps the chosen section, the status filter and the search outside the widgets, so they survive
// a rebuild of the page. The cell is per thread: code on another thread would see a separate,
// fresh state.
app::BorrowCell<OwnerState>& state() {
  thread_local app::BorrowCell<OwnerState> cell;
  return cell;
}

// Lets callers loop without checking first: a value that is no object, a missing key and a value
// that is no array all give the same empty array. The result is a reference, often into the value
// passed in, so that value must outlive its use.
const Json& array_of(const Json& value, std::string_view key) {
  static const Json kEmpty = Json::array();
  if (!value.is_object()) return kEmpty;
  const auto it = value.find(std::string(key));
  return it != value.end() && it->is_array() ? *it : kEmpty;
}

// Replaces all the entries, so it can be called again with the catalogue to fill in the counts
// that were blank before.
void section_nav(Ui& ui, NodeId nav, const std::optional<Json>& catalog, const Rerender& rerender) {
  const Section current = state().borrow()->section;
  std::vector<NodeId> rows;
  for (const SectionRow& row : kSections) rows.push_back(nav_row(ui, row, row.section == current, catalog, rerender));
  ui.replace_children(nav, rows);
}

// The reply may come after the page was rebuilt or left, when the body no longer exists; the
// message is then dropped.
void show_load_error(NodeId body, Ui& ui, std::string_view message) {
  if (!ui.live(body)) return;
  ui.replace_children(body, {widgets::text_label(ui, "t-muted", message, true)});
}

// Sets up the frame at once and leaves the body to the load. It registers itself as the page
// function, and the rerender handle calls it again from the start, so nothing typed into a widget
// outlives a rebuild unless it is kept in the state.
void build(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&build);
  // The handle is shared by the handlers, which copy it. It asks for the app when it runs instead
  // of holding on to the one passed in.
  const Rerender rerender = std::make_shared<const std::function<void(Ui&)>>(
      [](Ui& u) { build(app::app(), u); });

  const NodeId header = ui.vbox({widgets::text_label(ui, "t-overline", "OWNER"),
                                 widgets::text_label(ui, "t-title", "Owner panel"),
                                 widgets::text_label(ui, "t-muted",
                                                     "Release cosmetics, build bundles, run drops and look after "
                                                     "players.")},
                                4);
  const NodeId stats = ui.hbox({}, 12);
  const NodeId nav = ui.vbox({}, 2);
  ui.set_min_width(nav, 200);
  ui.set_pref_width(nav, 210);
  const NodeId body = ui.vbox({}, 14);
  ui.set_hgrow(body, dori_ui::layout::kGrowAlways);
  // The skeleton fills the body until the load's result or its error takes its place.
  ui.replace_children(body, {skeleton::list(ui, 5)});

  // Drawn without a catalogue, so the sections can already be chosen while the load is running;
  // the counts stay blank for now.
  section_nav(ui, nav, std::nullopt, rerender);
  start_load(ui, LoadCaptures{rerender, body, nav, stats});

  const NodeId content = ui.vbox({header, stats, ui.hbox({nav, body}, 28)}, 20);
  ui.set_padding(content, {4, 24, 24, 4});
  const NodeId root = widgets::scrolling_page(ui, content, "owner-page");
  ui.set_vgrow(root, dori_ui::layout::kGrowAlways);

  app->set_content(ui, root);
  // The rail marks the store entry as active while this page is open.
  shell::nav_rail::set_active(app, ui, "store");
}

}  // namespace dori_launcher::screens::owner::view
