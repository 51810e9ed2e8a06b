// The ComboBox: its display cell, arrow button and hidden sizer, its items
// and its value; the selection of lists and list choices.

#include <algorithm>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

std::vector<node::SharedText> shared_texts(const std::vector<std::string>& texts) {
  std::vector<node::SharedText> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(std::make_shared<const std::string>(t));
  return out;
}

// The first item of that text.
std::optional<std::size_t> item_index(const std::vector<node::SharedText>& items, std::string_view text) {
  // Null entries are skipped and never match. Among equal texts the first wins, so looking a later
  // duplicate up by its text gives the earlier index.
  const auto it = std::find_if(items.begin(), items.end(), [text](const node::SharedText& item) { return item && *item == text; });
  if (it == items.end()) return std::nullopt;
  return static_cast<std::size_t>(it - items.begin());
}

}  // namespace

// The parts come first, because the ComboBox record stores their ids and create takes them as
// children. The sizer is added afterwards and is not kept in the record.
NodeId Ui::combo_box(const std::vector<std::string>& items) {
  const NodeId cell = label(node::kLabel, "Label", {}, "");
  set_classes(cell, {"list-cell", "indexed-cell", "cell"});
  node(cell)->internal = true;
  const NodeId arrow = stack_part("arrow-button", {arrow_region()});
  node::ComboBoxData data;
  data.items = shared_texts(items);
  data.prompt = std::make_shared<const std::string>();
  data.display_cell = cell;
  data.arrow_button = arrow;
  const NodeId id = create(node::Kind(std::move(data)), "ComboBox", {"combo-box-base", "combo-box"}, {cell, arrow});
  node(id)->focus_traversable = true;

  // A hidden copy of the popup list's cell structure, styled like it, to
  // measure the popup's cells.
  NodeId sizer = label(node::kLabel, "Label", {"list-cell", "indexed-cell", "cell"}, "");
  node(sizer)->internal = true;
  // Each pass wraps the box of the pass before, so the classes run from inside out: "sheet"
  // directly holds the cell and "list-view" is outermost. Rules that depend on these ancestors
  // therefore apply to the measured cell too.
  for (const char* cls : {"sheet", "clipped-container", "virtual-flow", "list-view"}) {
    sizer = create_part(node::Kind::vbox(true), "VBox", {cls}, {sizer});
  }
  // By now sizer names the outermost box, so these flags sit at the top of the whole chain.
  node(sizer)->managed = false;
  node(sizer)->visible = false;
  insert_child(id, kEnd, sizer);
  refresh_combo_display(id);
  return id;
}

// The selection follows the text, not the index: with b selected in {a, b, c}, new items {b, d}
// move it from 1 to 0. If the text is gone nothing is selected. This method itself fires no value
// event.
void Ui::set_items(NodeId combo, const std::vector<std::string>& items) {
  node::Node* n = node(combo);
  auto* data = n ? n->kind.get<node::ComboBoxData>() : nullptr;
  if (!data) return;
  node::SharedText kept;
  // Shares ownership of the text, which therefore outlives the old item list.
  if (data->selected && *data->selected < data->items.size()) kept = data->items[*data->selected];
  data->items = shared_texts(items);
  data->selected.reset();
  if (kept) data->selected = item_index(data->items, *kept);
  refresh_combo_display(combo);
  request_layout(combo);
}

void Ui::set_prompt_text(NodeId combo, std::string_view text) {
  node::Node* n = node(combo);
  auto* data = n ? n->kind.get<node::ComboBoxData>() : nullptr;
  if (!data) return;
  data->prompt = std::make_shared<const std::string>(text);
  refresh_combo_display(combo);
}

// A selected item comes before typed text, and typed text counts only while the ComboBox is
// editable. Null stands for no value, for a node that is not a ComboBox and for an index past the
// items.
node::SharedText Ui::combo_value(NodeId combo) const {
  const node::Node* n = node(combo);
  const auto* data = n ? n->kind.get<node::ComboBoxData>() : nullptr;
  if (!data) return nullptr;
  if (data->selected) {
    // select stores a ComboBox index without a range check, so it is checked here.
    if (*data->selected >= data->items.size()) return nullptr;
    return std::make_shared<const std::string>(*data->items[*data->selected]);
  }
  if (data->edited_value && data->editable) return std::make_shared<const std::string>(*data->edited_value);
  return nullptr;
}

// Text that matches an item becomes a selection, with select doing all the work. Other text first
// clears the selection and is then kept as the edited value if the ComboBox is editable; if not,
// the clearing is all that happens.
void Ui::set_combo_value(NodeId id, std::string_view text) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::ComboBoxData>() : nullptr;
  const std::optional<std::size_t> found = data ? item_index(data->items, text) : std::nullopt;
  select(id, found);
  // select fires events whose handlers may destroy the node, so the record is looked up again.
  data = live(id) ? node(id)->kind.get<node::ComboBoxData>() : nullptr;
  if (found || !data || !data->editable) return;
  const NodeId editor = data->editor;
  node(id)->kind.get<node::ComboBoxData>()->edited_value = std::make_shared<const std::string>(text);
  set_input_text(editor, text);
  fire(id, event::kValueChanged);
}

// Puts a text field in place of the display cell, which is hidden but stays a child. A second call
// does nothing, so there is one editor and one set of handlers.
void Ui::set_combo_editable(NodeId id) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::ComboBoxData>() : nullptr;
  if (!data || data->editable) return;
  set_pseudo_class(id, "editable", true);
  const NodeId cell = data->display_cell;
  set_managed(cell, false);
  set_visible(cell, false);
  const node::SharedText value = combo_value(id);
  const NodeId editor = text_field(value ? *value : std::string(), false, "text-field", "TextField");
  node(editor)->internal = true;
  insert_child(id, kEnd, editor);
  // Fetched again instead of using the earlier pointer, since nodes have been created and inserted
  // in between.
  auto* record = node(id)->kind.get<node::ComboBoxData>();
  record->editable = true;
  record->editor = editor;
  set_event_handler(editor, event::EventType::Action,
                    [id](Ui& ui, event::InputEvent&) { ui.commit_combo_edit(id); });
  on(editor, event::kFocusChanged, [id](Ui& ui, NodeId field) {
    const node::Node* f = ui.node(field);
    // The event comes on gaining focus as well; the flag singles out the loss, which commits like
    // the Action event.
    if (f && !(f->state & node::kFocused)) ui.commit_combo_edit(id);
  });
  request_layout(id);
}

// Takes the editor's text as the value. With items {red, blue} and red selected, typing "blue"
// selects index 1 and clears the edited value, while "green" clears the selection and becomes the
// edited value.
void Ui::commit_combo_edit(NodeId id) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::ComboBoxData>() : nullptr;
  if (!data || !data->editable) return;
  const std::string typed = text(data->editor);
  node::SharedText current = data->edited_value;
  if (!current && data->selected && *data->selected < data->items.size()) current = data->items[*data->selected];
  // Without a current value, empty text is no change. The test also keeps a commit on Action
  // followed by one on focus loss from firing the events twice.
  if (current ? *current == typed : typed.empty()) return;
  auto* record = node(id)->kind.get<node::ComboBoxData>();
  record->selected = item_index(record->items, typed);
  if (record->selected) {
    record->edited_value.reset();
  } else {
    record->edited_value = std::make_shared<const std::string>(typed);
  }
  fire(id, event::kValueChanged);
  fire_action(id);
}

// For a ComboBox, no index can also mean that the value is typed text; combo_value tells the two
// apart.
std::optional<std::size_t> Ui::selected_index(NodeId id) const {
  const node::Node* n = node(id);
  if (!n) return std::nullopt;
  if (const auto* list = n->kind.get<node::ListViewData>()) return list->selected;
  if (const auto* combo = n->kind.get<node::ComboBoxData>()) return combo->selected;
  if (const auto* choice = n->kind.get<node::ChoiceListData>()) return choice->selected;
  return std::nullopt;
}

void Ui::refresh_choice(NodeId id) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::ChoiceListData>() : nullptr;
  if (!data) return;
  // Works on a copy, so the loop and the lookups do not depend on the record while the calls below
  // change nodes.
  const node::ChoiceListData state = *data;
  for (std::size_t i = 0; i < state.buttons.size(); ++i) set_pseudo_class(state.buttons[i], "selected", i == state.selected);
  std::optional<NodeId> content;
  if (state.selected < state.items.size()) content = state.items[state.selected].content;
  const node::Node* holder = node(state.holder);
  // If the content is already the holder's first child, it is left alone instead of being taken
  // out and put back.
  const bool shown = content && holder && !holder->children.empty() && holder->children.front() == *content;
  if (!shown) set_children(state.holder, content ? std::vector<NodeId>{*content} : std::vector<NodeId>{});
  request_layout(id);
}

}  // namespace dori_ui::ui
