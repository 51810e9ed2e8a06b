// Labels, texts and text inputs, list and combo selection, and the
// disabled and visible states.

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/textinput/editing.hpp"

namespace dori_ui::ui {

namespace {

// Reads and changes the text, selection and state of labels, texts, inputs, lists and combo boxes.
// Setters return early when the node is gone or of another kind, and most also when the value is
// unchanged; otherwise they store the value, mark the node for layout, restyle or paint, and fire
// an event where one exists for the change. Handlers and cell factories run inside these calls and
// may change the tree, so a node pointer held from before such a call must be looked up again.
node::SharedText shared(std::string_view text) { return std::make_shared<const std::string>(text); }

}  // namespace

NodeId Ui::label(std::uint8_t flavour, std::string_view type_name, std::vector<std::string> classes,
                 std::string_view text) {
  node::LabelData data;
  data.text = shared(text);
  data.flavour = flavour;
  return create(node::Kind(std::move(data)), type_name, std::move(classes));
}

std::string Ui::label_display_text(NodeId id) const {
  const node::Node* n = node(id);
  const auto* label = n ? n->kind.get<node::LabelData>() : nullptr;
  if (!label) return {};
  const std::string& text = *label->text;
  // Plain labels and labels without mnemonic parsing keep their underscores.
  if (!label->mnemonic_parsing || label->flavour == node::kLabel || text.find('_') == std::string::npos) return text;
  // "__" shows one underscore, "_x" shows x, a final "_" is dropped.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') {
      out += text[i];
    } else if (i + 1 < text.size()) {
      // The character after an underscore is taken unexamined, which is how a pair yields one:
      // "_Save" gives "Save", "a__b" gives "a_b" and "___x" gives "_x".
      out += text[++i];
    }
  }
  return out;
}

// Nullopt means the node is no text input; an input without a prompt gives an empty string.
std::optional<std::string> Ui::input_prompt(NodeId id) const {
  const node::Node* n = node(id);
  const node::TextInputData* input = n ? n->kind.get<node::TextInputData>() : nullptr;
  if (!input) return std::nullopt;
  return input->prompt ? *input->prompt : std::string();
}

// Null unless the node is a text directly inside a TextFlow. The result is shared, so it outlives
// a later layout that replaces it.
std::shared_ptr<const text::FlowText> Ui::flow_layout(NodeId id) const {
  const node::Node* n = node(id);
  if (!n || !n->parent) return nullptr;
  const node::Node* parent = node(*n->parent);
  const node::TextData* text = n->kind.get<node::TextData>();
  if (!parent || parent->kind.tag() != node::KindTag::TextFlow || !text) return nullptr;
  return text->laid_out;
}

// Takes an index in code points and turns it into the byte offset the input stores. An index past
// the end lands at the end.
void Ui::set_caret(NodeId id, std::uint64_t index) {
  const node::Node* n = node(id);
  const node::TextInputData* input = n ? n->kind.get<node::TextInputData>() : nullptr;
  if (!input) return;
  const std::string& text = input->text;
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < index && at < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length of the UTF-8 sequence: in "aé€", index 2 steps over 1 and
    // then 2 bytes and stops at offset 3.
    at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  // A sequence cut short at the end of the text can step past it, hence the bound.
  textinput::set_caret(*this, id, std::min<std::uint64_t>(at, text.size()), false);
}

std::string Ui::text(NodeId id) const {
  const node::Node* n = node(labelled_target(id));
  if (!n) return {};
  if (const auto* label = n->kind.get<node::LabelData>()) return *label->text;
  if (const auto* text = n->kind.get<node::TextData>()) return *text->text;
  if (const auto* input = n->kind.get<node::TextInputData>()) return input->text;
  return {};
}

void Ui::set_text(NodeId id, std::string_view text) {
  const NodeId target = labelled_target(id);
  node::Node* n = node(target);
  if (!n) return;
  // Inputs take their own path, because their caret and undo history must change along with the
  // text.
  if (n->kind.get<node::TextInputData>()) {
    set_input_text(target, text);
    return;
  }
  node::SharedText* slot = nullptr;
  if (auto* label = n->kind.get<node::LabelData>()) slot = &label->text;
  if (auto* t = n->kind.get<node::TextData>()) slot = &t->text;
  if (!slot || **slot == text) return;
  // Must come before the swap, while the node still has the old text's bounds.
  add_dirty_bounds(target);  // the text it had
  *slot = shared(text);
  request_layout(target);
  fire(target, event::kTextChanged);
}

void Ui::set_input_text(NodeId id, std::string_view text) {
  node::Node* n = node(id);
  auto* input = n ? n->kind.get<node::TextInputData>() : nullptr;
  if (!input || input->text == text) return;
  input->text = std::string(text);
  // The recorded steps belong to the text just replaced, so neither history can be applied to the
  // new one.
  input->undo.clear();
  input->redo.clear();
  input->caret = input->anchor = input->text.size();
  request_layout(id);
  fire(id, event::kTextChanged);
  request_paint(id);
}

void Ui::set_input_prompt(NodeId id, std::string_view text) {
  node::Node* n = node(id);
  if (!n) return;
  if (auto* input = n->kind.get<node::TextInputData>()) input->prompt = shared(text);
  request_paint(id);
}

void Ui::set_preedit(NodeId id, std::string_view text) {
  node::Node* n = node(id);
  auto* input = n ? n->kind.get<node::TextInputData>() : nullptr;
  if (!input || input->preedit == text) return;
  input->preedit = std::string(text);
  request_paint(id);
}

void Ui::set_toggle_group(NodeId id, std::uint32_t group) {
  node::Node* n = node(id);
  if (auto* label = n ? n->kind.get<node::LabelData>() : nullptr) label->toggle_group = group;
}

void Ui::set_disable(NodeId id, bool disabled) {
  node::Node* n = node(id);
  if (!n || n->disabled == disabled) return;
  n->disabled = disabled;
  restyle(id);
  // Hover and press marks go from the node and everything below it, so that none outlasts the
  // disabling.
  if (disabled) clear_pointer_state(id);
  fire(id, event::kDisabledChanged);
}

void Ui::set_visible(NodeId id, bool visible) {
  node::Node* n = node(id);
  if (!n) return;
  if (n->visible != visible) {
    n->visible = visible;
    request_layout(id);
    if (!visible) clear_pointer_state(id);
    fire(id, event::kVisibilityChanged);
  }
  // A visibility handler may have removed the node, so it is looked up again.
  n = node(id);
  // Tested apart from visible: a node already visible but unmanaged becomes managed again here.
  // The parent is laid out because its set of managed children changed.
  if (n && n->managed != visible) {
    n->managed = visible;
    if (n->parent) request_layout(*n->parent);
  }
}

void Ui::set_list_selection(NodeId list, std::optional<std::size_t> index) {
  node::Node* n = node(list);
  auto* data = n ? n->kind.get<node::ListViewData>() : nullptr;
  if (!data || data->selected == index) return;
  data->selected = index;
  // Going from row 2 to row 5 clears the mark on one cell and sets it on the other; cells whose
  // state stays the same are not restyled. A selected row without a cell changes only the stored
  // index.
  const auto cells = data->cells;
  for (const auto& [row, cell] : cells) {
    node::Node* c = node(cell);
    if (!c) continue;
    const bool selected = index && *index == row;
    const std::uint32_t state = selected ? (c->state | node::kSelected) : (c->state & ~node::kSelected);
    if (state == c->state) continue;
    c->state = state;
    mark_restyle_in_place(cell);
  }
  fire(list, event::kValueChanged);
}

void Ui::refresh_combo_display(NodeId combo) {
  const node::Node* n = node(combo);
  const auto* data = n ? n->kind.get<node::ComboBoxData>() : nullptr;
  if (!data) return;
  // A copy, because the cell factory gets the whole Ui and may change the combo box while its
  // state is still needed below.
  const node::ComboBoxData state = *data;
  const node::SharedText item =
      state.selected && *state.selected < state.items.size() ? state.items[*state.selected] : nullptr;
  const NodeId cell = labelled_target(state.display_cell);
  // Noted before set_graphic replaces it, so that the old graphic can be destroyed at the end.
  std::optional<NodeId> previous;
  if (const node::Node* c = node(cell)) {
    if (const auto* label = c->kind.get<node::LabelData>()) previous = label->graphic;
  }
  std::optional<NodeId> graphic;
  if (state.cell_factory && state.selected && item) {
    graphic = (*state.cell_factory)(*this, *state.selected, *item);
    set_text(cell, "");
    set_graphic(cell, graphic);
  } else {
    set_graphic(cell, std::nullopt);
    // With no item to show, the prompt stands in, or an empty text if there is no prompt.
    set_text(cell, item ? *item : state.prompt ? *state.prompt : std::string());
  }
  // The old graphic goes, unless the factory handed it back.
  if (previous && previous != graphic && live(*previous)) destroy(*previous);
  set_pseudo_class(state.display_cell, "filled", state.selected.has_value());
  set_pseudo_class(state.display_cell, "empty", !state.selected.has_value());
}

}  // namespace dori_ui::ui
