#pragma once
// A text field or text area in the embedded Geist at 13 px (lines 17 px
// high), sized and styled, ready for the text input tests.

#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

struct TextInput {
  ui::Ui ui;
  node::NodeId input;
  node::NodeId content;
  node::NodeId bar;
  int text_events = 0;

  explicit TextInput(std::string_view text, bool multiline = false, bool masked = false, double width = 200,
                     double height = 30) {
    node::TextInputData data;
    data.text = std::string(text);
    data.caret = data.anchor = data.text.size();
    data.multiline = multiline;
    data.masked = masked;
    input = ui.create(node::Kind(std::move(data)), multiline ? "TextArea" : "TextField", {"text-input"});
    if (multiline) {
      content = ui.region();
      ui.add_class(content, "content");
      node::ScrollBarData scroll;
      scroll.vertical = true;
      bar = ui.create(node::Kind(std::move(scroll)), "ScrollBar", {"scroll-bar"});
      ui.set_pref_width(bar, 12);
      ui.insert_child(input, ui::Ui::kEnd, content);
      ui.insert_child(input, ui::Ui::kEnd, bar);
      ui.node(bar)->visible = false;
      data_of().content = content;
    }
    ui.set_font(input, css::Font::make("Geist", 13.0));
    ui.apply_css(input);
    ui.resize(input, width, height);
    ui.on(input, event::kTextChanged, [this](ui::Ui&, node::NodeId) { ++text_events; });
  }

  node::TextInputData& data_of() { return *ui.node(input)->kind.get<node::TextInputData>(); }
  const std::string& text() { return data_of().text; }
  void select(std::uint64_t anchor, std::uint64_t caret) {
    data_of().anchor = anchor;
    data_of().caret = caret;
  }
};

}  // namespace dori_ui::testing
