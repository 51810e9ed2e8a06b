#pragma once
// A text input's visuals over its background: the text or the prompt
// inside the content box, the selection with its own text colour, the
// blinking caret and the input method's composition text.

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/textinput/model.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::paint {

// Where the text input model put the input's text and caret, node-local.
struct InputView : textinput::InputLayout {
  double caret_x = 0;
  double caret_top = 0;
  double caret_height = 0;
};

// Whether the caret shows now: always without a blink start or on the
// fixed clock, else in the even 500 ms periods since the blink start.
bool caret_visible(const ui::Ui& ui);

// Paints the input's text, selection and caret as laid out in `view`.
void paint_text_input(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId input, const InputView& view);
// The same where the text input model lays the input out now.
void paint_text_input(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId input);

}  // namespace dori_ui::paint
