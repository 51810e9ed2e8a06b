// A ComboBox's popup list: opening it below (or above) the ComboBox, its
// rows, choosing one, and the selection of combo boxes, lists and list
// choices.

#include <algorithm>
#include <cmath>

#include "dori/ui/combo/measure.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

constexpr double kDefaultCellHeight = 24.0;

}  // namespace

// Wrappers go to the menu code. For a ComboBox the popup's nodes are built, shown below it,
// styled, measured and perhaps moved above it, and only then is the popup's handle recorded.
void Ui::set_showing(NodeId id, bool show) {
  node::Node* n = node(id);
  if (!n) return;
  if (n->kind.get<node::WrapperData>()) {
    set_menu_showing(id, show);
    return;
  }
  auto* data = n->kind.get<node::ComboBoxData>();
  if (!data) return;
  // Everything below opens a popup, so it runs only if window_to_open names a window.
  const std::optional<std::size_t> window = window_to_open(id, data->popup, show);
  if (!window) return;
  // The steps below create nodes, so they read from this copy and fetch the record again to write
  // to it.
  const node::ComboBoxData state = *data;

  // The row is a label in either case. With a cell factory, the factory's node becomes its graphic
  // and the text is cleared, so it does not appear twice.
  node::CellFactory rows = [factory = state.cell_factory](Ui& ui, std::size_t index, std::string_view text) {
    const NodeId cell = ui.label(node::kLabel, "Label", {"label"}, text);
    if (factory) {
      const NodeId graphic = (*factory)(ui, index, text);
      ui.set_text(cell, "");
      ui.set_graphic(cell, graphic);
    }
    return cell;
  };
  const NodeId list = list_view(state.items, std::move(rows));
  auto* list_data = node(list)->kind.get<node::ListViewData>();
  list_data->selected = state.selected;
  list_data->on_select = std::make_shared<const std::function<void(Ui&, std::size_t)>>(
      [id](Ui& ui, std::size_t index) {
        // Closed before selecting, so handlers of the value change run after the popup has been
        // told to close.
        ui.set_showing(id, false);
        ui.select(id, index);
      });
  const NodeId content = create(node::Kind::vbox(true), "VBox", {"combo-box-popup"}, {list});
  node(content)->anchor = id;

  const Bounds b = bounds_in_window(id);
  popup::PopupOptions options;
  options.close_on_outside_press = true;
  options.close_on_escape = true;
  options.keep_inside = true;
  const std::uint64_t handle = show_popup(*window, content, std::move(options), b.x, b.y + b.height);
  // If no popup came of it, nothing else owns the content, so it is destroyed here; the ComboBox's
  // record is still untouched.
  if (!find_popup(handle)) {
    destroy(content);
    return;
  }
  // Insets and cell sizes come from the styles, so these must be applied before anything is
  // measured.
  apply_css(content);

  double cell_height = kDefaultCellHeight;
  if (const std::optional<NodeId> cell = combo::sizer_cell(*this, id)) {
    apply_css(*cell);
    cell_height = std::max(compute_size(*cell, 1, 1, -1), 1.0);
  }
  node(list)->kind.get<node::ListViewData>()->cell_size = cell_height;
  request_layout(list);
  // Three items with room for ten rows give 3; at 24 a row and insets of 1 and 1 the list is 74
  // high. An empty list still gets the height of one row, 26.
  const std::size_t shown = std::min<std::size_t>(state.items.size(), state.visible_rows);
  const css::Insets in = insets(list);
  const double list_height = in.top + in.bottom + static_cast<double>(shown == 0 ? 1 : shown) * cell_height;
  set_pref_height(list, list_height);
  set_max_height(list, list_height);
  const double measure = combo_items_width(id);
  // Never narrower than the ComboBox: a measure of 100 against a width of 120 gives 130, and 60
  // gives 120. NaN means there is no measure, and the ComboBox's own width is used.
  set_pref_width(list, std::isnan(measure) ? b.width : std::max(measure + 30, b.width));
  // Goes above only if it overflows below and fits above. In a window 400 high, a ComboBox at y =
  // 350 and 25 high with a list of 74 would reach 449, so the list moves to y = 276.
  if (windows_[*window].height < b.y + b.height + list_height && b.y - list_height >= 0) {
    move_popup(handle, b.x, b.y - list_height);
  }

  node(id)->kind.get<node::ComboBoxData>()->popup = handle;
  set_pseudo_class(id, "showing", true);
  fire(id, event::kShowingChanged);
  // Looked up again, because handlers of the event just fired may have closed the popup.
  if (popup::Popup* p = find_popup(handle)) {
    p->on_close = std::make_shared<const std::function<void(Ui&)>>([id, content](Ui& ui) {
      ui.set_pseudo_class(id, "showing", false);
      // Recorded for live nodes only, so a destroyed ComboBox leaves no new entry behind.
      if (ui.live(id)) ui.pointer_.popup_closed_at[id] = dori::clock::steady_now();
      ui.fire(id, event::kShowingChanged);
      ui.destroy_popup_content_later(content, "combo box popup clean-up");
    });
  }
}

// Sets or clears the selection of a list, a list choice or a ComboBox. For the latter two, an
// unchanged index fires nothing; a changed one fires the value event, and a ComboBox then fires
// its action as well.
void Ui::select(NodeId id, std::optional<std::size_t> index) {
  node::Node* n = node(id);
  if (!n) return;
  if (n->kind.get<node::ListViewData>()) {
    set_list_selection(id, index);
    return;
  }
  if (auto* choice = n->kind.get<node::ChoiceListData>()) {
    // Always an index: none selects the first.
    const std::size_t wanted = index.value_or(0);
    if (wanted == choice->selected || wanted >= choice->items.size()) return;
    choice->selected = wanted;
    refresh_choice(id);
    fire(id, event::kValueChanged);
    return;
  }
  auto* data = n->kind.get<node::ComboBoxData>();
  if (!data || data->selected == index) return;
  data->selected = index;
  // An item chosen from the list replaces typed text, so the two are not both set.
  data->edited_value.reset();
  if (data->editable) {
    // The stored index may lie past the items; the editor is then emptied instead of reading
    // beyond the list.
    const bool valid = index && *index < data->items.size();
    const std::string text = valid ? *data->items[*index] : std::string();
    const NodeId editor = data->editor;
    set_input_text(editor, text);
  }
  refresh_combo_display(id);
  request_layout(id);
  fire(id, event::kValueChanged);
  fire_action(id);
}

void Ui::fire_action(NodeId id) {
  // Callers fire the value event just before, and its handlers may have destroyed the node. A node
  // that is disabled, or lies under a disabled one, gets no action.
  if (!live(id) || event::disabled_in_chain(*this, id)) return;
  event::InputEvent action;
  action.type = event::EventType::Action;
  if (const std::optional<std::size_t> w = window_of(id)) action.window = *w;
  textinput::handle_input(*this, id, std::move(action));
}

}  // namespace dori_ui::ui
