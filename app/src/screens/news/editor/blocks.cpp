// The post editor's blocks: one editor box per block with its type, the
// moves and the removal, and the fields of each type bound to the block.

#include <string>
#include <utility>
#include <vector>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/news/editor/fields.hpp"

namespace dori_launcher::screens::news::editor {

using dori_ui::ui::Ui;

namespace {

// These strings are stored as they stand in a callout's "style" key. "info" is also the fallback
// in style_choice and the value add_block gives a new callout, so a renamed style has to change in
// those places too.
constexpr const char* kStyles[] = {"info", "success", "warning"};

// Falls back to "Block" for a missing or unknown type, so such a block still gets a header with
// its move and remove buttons, though fields_of gives it no fields.
const char* type_label(const std::optional<std::string>& type) {
  for (const BlockType& t : BLOCK_TYPES) {
    if (type && *type == t.key) return t.label;
  }
  return "Block";
}

// The handler keeps the key as a bare pointer, so it must outlive the field; the callers here pass
// string literals. It also keeps the block's index by value, which ties the field to a position
// and not to a block: once the order changes, the boxes have to be rebuilt.
NodeId block_text_field(Ui& ui, const State& state, const Json& block, std::size_t index, const char* key,
                        std::string_view prompt) {
  const NodeId field = ui.text_field(news_ui::text_key(block, key).value_or(""), false, "text-field", "TextField");
  ui.set_input_prompt(field, prompt);
  // An edit goes straight into the post and then restarts the preview timer. The boxes are not
  // rebuilt here, so the field being typed in stays in place.
  ui.on(field, dori_ui::event::kTextChanged, [state, index, key](Ui& u, NodeId n) {
    set_block_key(*state, index, key, u.text(n));
    schedule_preview(u, state);
  });
  return field;
}

// Bound to the "text" key for both of its users: a paragraph asks for 4 rows, a callout for 2. A
// block without the key starts with an empty area.
NodeId block_text_area(Ui& ui, const State& state, const Json& block, std::size_t index, std::string_view prompt,
                       std::uint32_t rows) {
  const NodeId area = ui.text_field(news_ui::text_key(block, "text").value_or(""), true, "text-area", "TextArea");
  ui.set_input_prompt(area, prompt);
  set_rows(ui, area, rows);
  ui.on(area, dori_ui::event::kTextChanged, [state, index](Ui& u, NodeId n) {
    set_block_key(*state, index, "text", u.text(n));
    schedule_preview(u, state);
  });
  return area;
}

NodeId style_choice(Ui& ui, const State& state, const Json& block, std::size_t index) {
  const NodeId combo = ui.combo_box(std::vector<std::string>(std::begin(kStyles), std::end(kStyles)));
  // A block without a style shows "info", but this line does not write the key; it is stored when
  // the value changes.
  ui.set_combo_value(combo, news_ui::text_key(block, "style").value_or("info"));
  ui.on(combo, dori_ui::event::kValueChanged, [state, index](Ui& u, NodeId n) {
    const dori_ui::node::SharedText value = u.combo_value(n);
    // With no value chosen, the stored style stays as it was.
    if (!value) return;
    set_block_key(*state, index, "style", std::string(*value));
    schedule_preview(u, state);
  });
  return combo;
}

// Shows the items one per line and reads them back with list_items, so {"a", "b"} appears as two
// lines and an edit replaces the whole array.
NodeId list_area(Ui& ui, const State& state, const Json& block, std::size_t index) {
  std::string text;
  for (const std::string& item : news_ui::text_items(block, "items")) {
    if (!text.empty()) text += '\n';
    text += item;
  }
  const NodeId area = ui.text_field(text, true, "text-area", "TextArea");
  ui.set_input_prompt(area, "One item per line");
  set_rows(ui, area, 4);
  ui.on(area, dori_ui::event::kTextChanged, [state, index](Ui& u, NodeId n) {
    // The cleaned items go to the block, not back into the area: a typed "- a" keeps its dash on
    // screen while the block holds "a". The area shows the cleaned form the next time the boxes
    // are rebuilt.
    set_block_key(*state, index, "items", list_items(u.text(n)));
    schedule_preview(u, state);
  });
  return area;
}

// The picture, its button and the caption of an image block. A finished
// upload writes into this block only while the list kept its order and the
// block is still a picture: a block moved or removed meanwhile gets nothing.
std::vector<NodeId> image_fields(Ui& ui, const State& state, const Json& block, std::size_t index) {
  const NodeId holder = ui.stack_pane({});
  fill_block_image(ui, state, holder, block);
  // One shared callback serves both the drop on the picture and the button. It holds the editor
  // state weakly and remembers the block order of this build, to be compared when the upload ends.
  const auto uploaded = std::make_shared<const std::function<void(Ui&, const std::string&)>>(
      [weak = std::weak_ptr<EditorState>(state), index, holder, order = state->block_order](Ui& u,
                                                                                            const std::string& name) {
        const State owner = weak.lock();
        // The index means something only within the order it was taken from. If block 1 is moved
        // up during its upload, change_blocks raises the counter, the two numbers differ and the
        // result is dropped. An import raises the counter as well.
        if (!owner || owner->block_order != order) return;
        const Json& blocks = blocks_mut(*owner);
        if (index >= blocks.size() || news_ui::text_key(blocks[index], "type") != "image") return;
        // The name is stored before the picture is redrawn, since fill_block_image reads it from
        // the block.
        set_block_key(*owner, index, "image", name);
        fill_block_image(u, owner, holder, blocks_mut(*owner)[index]);
        schedule_preview(u, owner);
      });
  take_picture_drops(ui, holder, state, uploaded);
  const bool has_image = news_ui::text_key(block, "image").has_value();
  const NodeId button = ui.button(has_image ? "Replace image..." : "Upload image...");
  ui.add_class(button, "glass-button");
  widgets::on_action(ui, button, [state, uploaded](Ui& u) { pick_image(u, state, uploaded); });
  return {holder, button, block_text_field(ui, state, block, index, "caption", "Caption (optional)")};
}

// Decides by the block's "type" which editors it gets, in the order they appear. Heading, text,
// callout and button share the "text" key. An unknown or missing type gives an empty list, and the
// block keeps its data.
std::vector<NodeId> fields_of(Ui& ui, const State& state, const Json& block, std::size_t index) {
  const std::string type = news_ui::text_key(block, "type").value_or("");
  if (type == "heading") return {block_text_field(ui, state, block, index, "text", "Heading text")};
  if (type == "text") return {block_text_area(ui, state, block, index, "Write a paragraph...", 4)};
  if (type == "image") return image_fields(ui, state, block, index);
  if (type == "callout") {
    return {style_choice(ui, state, block, index), block_text_area(ui, state, block, index, "Something to highlight", 2)};
  }
  if (type == "list") return {list_area(ui, state, block, index)};
  if (type == "button") {
    return {block_text_field(ui, state, block, index, "text", "Button text"),
            block_text_field(ui, state, block, index, "url", "https://...")};
  }
  return {};
}

// Moves or removes a block; nothing outside the list's bounds.
void change_blocks(Ui& ui, const State& state, const std::function<bool(Json&)>& change) {
  // The change reports whether it did anything; on false the counter, the boxes and the preview
  // are left alone.
  if (!change(blocks_mut(*state))) return;
  // Raised before the boxes are rebuilt, because image_fields records the counter while building.
  // Raised afterwards, it would make the new upload callbacks look outdated and their results
  // would be dropped.
  ++state->block_order;
  block_editor(ui, state);
  schedule_preview(ui, state);
}

NodeId header_row(Ui& ui, const State& state, const Json& block, std::size_t i, std::size_t n) {
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
  // Builds one small button whose action passes the given change to change_blocks. The changes
  // hold the block's index by value and test it against the list as it is at the click.
  const auto mini = [&](const char* text, std::function<bool(Json&)> change) {
    const NodeId button = ui.button(text);
    ui.add_class(button, "mini-button");
    widgets::on_action(ui, button, [state, change = std::move(change)](Ui& u) { change_blocks(u, state, change); });
    return button;
  };
  const NodeId up = mini("↑", [i](Json& blocks) {
    // The index is unsigned, so 0 has to be turned away before i - 1 is formed, or it would wrap
    // to a huge number.
    if (i < 1 || i >= blocks.size()) return false;
    std::swap(blocks[i - 1], blocks[i]);
    return true;
  });
  const NodeId down = mini("↓", [i](Json& blocks) {
    // Written as i + 1 and not as size() - 1, which would wrap for an empty list.
    if (i + 1 >= blocks.size()) return false;
    std::swap(blocks[i], blocks[i + 1]);
    return true;
  });
  const NodeId remove = mini("✕", [i](Json& blocks) {
    if (i >= blocks.size()) return false;
    blocks.erase(i);
    return true;
  });
  // With three blocks, "up" is off for index 0 and "down" for index 2; a single block has both
  // off.
  ui.set_disable(up, i == 0);
  ui.set_disable(down, i + 1 == n);
  const NodeId label = widgets::text_label(
      ui, "news-block-type", dori_core::unicode_case::upper(type_label(news_ui::text_key(block, "type"))));
  const NodeId row = ui.hbox({label, gap, up, down, remove}, 6);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

}  // namespace

// Gives the post's block list for reading or writing and repairs the shape on the way: a post that
// is not an object becomes one, and a "blocks" value that is not an array is replaced by an empty
// array. The reference points into state.post, so it must not be kept across an assignment to the
// post, such as the one an import makes.
Json& blocks_mut(EditorState& state) {
  if (!state.post.is_object()) state.post = Json::object();
  Json& blocks = state.post["blocks"];
  if (!blocks.is_array()) blocks = Json::array();
  return blocks;
}

// Ignores an index past the end and a block that is not an object, so a late handler changes
// nothing there. A missing key is created. Redrawing the preview is left to the caller.
void set_block_key(EditorState& state, std::size_t index, const char* key, Json value) {
  Json& blocks = blocks_mut(state);
  if (index >= blocks.size() || !blocks[index].is_object()) return;
  blocks[index][key] = std::move(value);
}

// Turns pasted or typed text into list items, dropping leading list markers and blank lines: "-
// milk", an empty line and "• eggs" give {"milk", "eggs"}.
Json list_items(std::string_view text) {
  Json items = Json::array();
  std::size_t start = 0;
  // The test includes start == size, where the line is simply empty: empty text, or text ending in
  // a line break, makes one last pass that adds nothing.
  while (start <= text.size()) {
    // The last line has no line break, so find gives npos, which is cut down to the text's length.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    while (const std::size_t n = dori::unicode_space::space_at(line, 0)) line.remove_prefix(n);
    // Markers are taken off while they follow one another directly: "--a" becomes "a". A space
    // ends the run, so "- - a" keeps its second dash and becomes "- a".
    for (;;) {
      if (line.starts_with("*") || line.starts_with("-")) {
        line.remove_prefix(1);
      } else if (line.starts_with("\u2022")) {
        // The bullet takes three bytes in UTF-8, and remove_prefix counts bytes.
        line.remove_prefix(3);
      } else {
        break;
      }
    }
    // Trimmed after the markers, which also removes the space between marker and text. A line
    // holding just "-" ends up empty and gives no item.
    line = dori::unicode_space::trim(line);
    if (!line.empty()) items.push_back(std::string(line));
    start = end + 1;
  }
  return items;
}

// Swaps the picture inside the holder and keeps the holder itself, so the drop handlers set on it
// by image_fields go on working after an upload.
void fill_block_image(Ui& ui, const State& state, NodeId holder, const Json& block) {
  const NodeId picture = news_ui::cover(ui, news_ui::text_key(block, "image"), news_ui::text_key(state->post, "accent"),
                                        "image", 10);
  ui.set_pref_height(picture, 110);
  ui.replace_children(holder, {picture});
}

// Rebuilds all the boxes from the post. It is needed after a change to which blocks there are or
// to their order, since the handlers in the boxes carry indexes; plain edits of a field do without
// it.
void block_editor(Ui& ui, const State& state) {
  // A copy, so the block references handed to the builders hold for the whole loop, whatever
  // happens to the state's own list.
  const Json blocks = blocks_mut(*state);
  std::vector<NodeId> boxes;
  if (blocks.empty()) {
    boxes.push_back(widgets::text_label(ui, "settings-row-hint", "No content yet - add a block below."));
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::vector<NodeId> parts{header_row(ui, state, blocks[i], i, blocks.size())};
    for (const NodeId field : fields_of(ui, state, blocks[i], i)) parts.push_back(field);
    const NodeId box = ui.vbox(parts, 8);
    ui.add_class(box, "news-block-editor");
    boxes.push_back(box);
  }
  ui.replace_children(state->blocks_holder, boxes);
}

}  // namespace dori_launcher::screens::news::editor
