#pragma once
// A text field as the player left it, carried into the field a rebuild puts
// in its place: the typed text, its selection and whether the field had its
// window's focus. UI thread.

#include <cstdint>
#include <string>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

struct FieldDraft {
  std::string text;
  std::uint64_t anchor = 0;
  std::uint64_t caret = 0;
  bool focused = false;
};

// The field's text and selection into the draft, and whether it holds its
// window's focus; out of a window the draft's word on the focus stands. A
// gone field (or another kind of node) leaves the draft as it is: false.
bool keep_draft(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId field, FieldDraft& draft);

// A single-line text field ("text-field") with the draft's text and
// selection; the focus is the caller's to give.
dori_ui::node::NodeId draft_field(dori_ui::ui::Ui& ui, const FieldDraft& draft);

// The field takes its window's focus once it is in one: at once when it is
// already, else when a move of its tree first puts it there.
void focus_when_shown(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field);

}  // namespace dori_launcher::widgets
