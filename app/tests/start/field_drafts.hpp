#pragma once
// Tables of the ways a page builds itself again over a text field the
// player has typed in: what the player leaves in the field, and what the
// field the new build shows has of it (start tests).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::testing {

// One way of building the page again: the focus left in the field or
// elsewhere, what builds the page again, and whether the new field has the
// focus then.
struct RebuildCase {
  const char* name;
  bool focus_left_in_field;
  std::function<void()> rebuild;
  bool focused;
};

// What the player typed, with the selection they left.
struct TypedDraft {
  std::string text;
  std::uint64_t anchor = 0;
  std::uint64_t caret = 0;
};

// The draft typed into the field, the focus left there or on `elsewhere`.
inline void leave_draft(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field, const TypedDraft& draft,
                        const RebuildCase& c, dori_ui::node::NodeId elsewhere) {
  ui.set_input_text(field, draft.text);
  dori_ui::textinput::set_selection(ui, field, draft.anchor, draft.caret);
  ui.focus(c.focus_left_in_field ? field : elsewhere);
}

// The new field shows the draft, and has the focus as the case says.
inline void expect_draft(const dori_ui::ui::Ui& ui, std::size_t window, dori_ui::node::NodeId old_field,
                         dori_ui::node::NodeId field, const TypedDraft& draft, const RebuildCase& c) {
  EXPECT_NE(field, old_field) << c.name << ": the field was built again";
  EXPECT_EQ(ui.text(field), draft.text) << c.name;
  const auto* input = ui.node(field)->kind.get<dori_ui::node::TextInputData>();
  ASSERT_TRUE(input) << c.name;
  EXPECT_EQ(std::pair(input->anchor, input->caret), std::pair(draft.anchor, draft.caret)) << c.name;
  EXPECT_EQ(ui.focused_node(window) == field, c.focused) << c.name;
}

}  // namespace dori_launcher::testing
