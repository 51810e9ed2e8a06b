#include "dori/launcher/widgets/visibility_handlers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct Field {
  Ui ui;
  NodeId input = ui.text_field("", false, "text-field", "TextField");
  NodeId a = ui.region();
  NodeId b = ui.region();

  void set(bool focused, const std::string& text) {
    dori_ui::node::Node* n = ui.node(input);
    n->state = focused ? (n->state | dori_ui::node::kFocused) : (n->state & ~dori_ui::node::kFocused);
    ui.set_input_text(input, text);
  }
  bool shown(NodeId n) { return ui.node(n)->visible; }
};

TEST(VisibilityHandlers, PlaceholderAndCloseWhenLeftBlank) {
  const struct {
    bool focused;
    const char* text;
    bool placeholder;  // the placeholder's visibility
    bool kept;         // the closing node, shown before, still shown
  } cases[] = {
      {false, "", true, false},      {true, "", false, true},     {false, "sur", false, true},
      {true, "sur", false, true},    {false, "  \t", false, false}, {false, "\xC2\xA0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.focused ? " focused" : ""));
    Field f;
    f.ui.set_visible(f.a, !c.placeholder);
    f.ui.set_visible(f.b, true);
    f.set(c.focused, c.text);
    placeholder(f.a)(f.ui, f.input);
    close_when_left_blank(f.b)(f.ui, f.input);
    EXPECT_EQ(f.shown(f.a), c.placeholder);
    EXPECT_EQ(f.shown(f.b), c.kept);
  }
  // Left blank never shows a hidden node.
  Field f;
  f.ui.set_visible(f.b, false);
  f.set(false, "text");
  close_when_left_blank(f.b)(f.ui, f.input);
  EXPECT_FALSE(f.shown(f.b));
}

TEST(VisibilityHandlers, FollowersRunOnTheirEvents) {
  Field f;
  follow_text(f.ui, f.input, {f.a, f.b});
  EXPECT_FALSE(f.shown(f.a)) << "decided at once: empty";
  EXPECT_FALSE(f.shown(f.b));
  f.ui.set_input_text(f.input, "x");
  f.ui.fire(f.input, dori_ui::event::kTextChanged);
  EXPECT_TRUE(f.shown(f.a));
  EXPECT_TRUE(f.shown(f.b));

  Field p;
  follow_placeholder(p.ui, p.input, p.a);
  p.set(true, "");
  p.ui.fire(p.input, dori_ui::event::kFocusChanged);
  EXPECT_FALSE(p.shown(p.a)) << "focused";
  p.set(false, "");
  p.ui.fire(p.input, dori_ui::event::kFocusChanged);
  EXPECT_TRUE(p.shown(p.a));
  p.ui.set_input_text(p.input, "y");
  p.ui.fire(p.input, dori_ui::event::kTextChanged);
  EXPECT_FALSE(p.shown(p.a)) << "filled";
}

TEST(VisibilityHandlers, TheMirrorGivesOneNodeTheVisibilityAndTheOtherItsOpposite) {
  Field f;
  const NodeId source = f.ui.region();
  f.ui.on(source, dori_ui::event::kVisibilityChanged, visibility_mirror(f.a, f.b));
  for (const bool shown : {false, true, false}) {
    f.ui.set_visible(source, shown);
    f.ui.fire(source, dori_ui::event::kVisibilityChanged);
    EXPECT_EQ(f.shown(f.a), shown);
    EXPECT_EQ(f.shown(f.b), !shown);
  }
}

}  // namespace
}  // namespace dori_launcher::widgets
