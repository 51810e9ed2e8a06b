#pragma once
// The laid-out state of a text input (a text field, password field or text
// area): the text it shows (masked for passwords), its content box, where
// its text starts with scrolling applied, and where its caret stands.
// Computed on demand; the text layout inside comes from the layout cache.

#include <cstdint>
#include <string>

#include "dori/result.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/text/layout.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::node {
struct TextInputData;
}

namespace dori_ui::textinput {

using node::NodeId;

struct InputLayout {
  std::string display;  // the text, or one U+25CF per character when masked
  text::TextLayoutPtr layout;
  double origin_x = 0;  // the layout's top-left corner, node-local, scrolled
  double origin_y = 0;
  double content_left = 0;  // the content box, not scrolled
  double content_top = 0;
  double content_width = 0;
  double content_height = 0;
};

struct CaretPosition {
  double x = 0;
  double top = 0;
  double height = 0;
};

// An error for a stale handle or a node that is no text input.
dori::Result<InputLayout> layout(const ui::Ui& ui, NodeId input);
dori::Result<CaretPosition> caret_position(const ui::Ui& ui, NodeId input);
// The padding of a text area's content node, snapped when the input snaps
// to pixels; zeros for anything else.
css::Insets content_padding(const ui::Ui& ui, NodeId input);

// The display offset of a byte offset of the text.
std::uint64_t display_offset(const node::TextInputData& input, std::uint64_t offset);
// The byte offset of the text behind a display offset.
std::uint64_t text_offset(const node::TextInputData& input, std::uint64_t display);

}  // namespace dori_ui::textinput
