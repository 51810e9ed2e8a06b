// The texts typed into a tree built again: each goes back into the field of
// the new tree of the same kind, prompt and place among those, when that
// field was built empty or the player had typed into the old one; a
// password field, or a field built with a value the player left alone,
// keeps what the new tree gives it.

#include "dori/launcher/widgets/typed_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;

struct Fields {
  dori_ui::testing::Laid t;

  NodeId field(const std::string& prompt, const std::string& text) {
    const NodeId f = t.ui.text_field(text, false, "text-field", "TextField");
    t.ui.set_input_prompt(f, prompt);
    return f;
  }
  // Two search fields (the second under a row), a name field and a password.
  NodeId tree(const std::vector<std::string>& texts) {
    const NodeId row = t.ui.hbox({field("Search", texts.at(1))}, 4);
    const NodeId password = t.ui.text_field(texts.at(3), false, "text-field", "PasswordField");
    t.ui.node(password)->kind.get<dori_ui::node::TextInputData>()->masked = true;
    return t.ui.vbox({field("Search", texts.at(0)), row, field("Name", texts.at(2)), password}, 8);
  }
  std::vector<NodeId> inputs(NodeId root) {
    std::vector<NodeId> out{t.ui.children(root).at(0), t.ui.children(t.ui.children(root).at(1)).at(0),
                            t.ui.children(root).at(2), t.ui.children(root).at(3)};
    return out;
  }
  std::vector<std::string> texts(NodeId root) {
    std::vector<std::string> out;
    for (const NodeId f : inputs(root)) out.push_back(t.ui.text(f));
    return out;
  }
};

TEST(TypedText, EachTextGoesBackIntoItsFieldOfTheTreeBuiltAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> old_built;   // what the old tree's fields were built with
    bool typed_name;                      // "Ann" typed into the old name field
    std::vector<std::string> new_built;   // what the new tree's fields are built with
    std::vector<std::string> shown;       // what they show once the texts are back
  };
  const Case cases[] = {
      {"into fields built empty", {"maps", "mods", "", "secret"}, true, {"", "", "", ""}, {"maps", "mods", "Ann", ""}},
      {"a value left alone stays the new one",
       {"maps", "", "Bob", ""},
       false,
       {"", "", "Bea", ""},
       {"maps", "", "Bea", ""}},
      {"a value typed over wins", {"", "", "Bob", ""}, true, {"", "", "Bea", ""}, {"", "", "Ann", ""}},
  };
  for (const Case& c : cases) {
    Fields w;
    const NodeId old = w.tree(c.old_built);
    if (c.typed_name) {
      const NodeId name = w.inputs(old).at(2);
      dori_ui::textinput::select_all(w.t.ui, name);
      dori_ui::textinput::insert_text(w.t.ui, name, "Ann");
    }
    const std::vector<TypedText> kept = typed_texts(w.t.ui, old);
    const NodeId again = w.tree(c.new_built);
    int heard = 0;
    w.t.ui.on(w.inputs(again).at(0), dori_ui::event::kTextChanged, [&heard](dori_ui::ui::Ui&, NodeId) { ++heard; });
    put_back(w.t.ui, again, kept);
    EXPECT_EQ(w.texts(again), c.shown) << c.name;
    EXPECT_EQ(heard, c.shown.at(0) != c.new_built.at(0) ? 1 : 0) << c.name << ": the field's listener hears it";
  }
}

TEST(TypedText, TheSelectionComesBackWithTheText) {
  Fields w;
  const NodeId old = w.tree({"", "", "", ""});
  const NodeId name = w.inputs(old).at(2);
  dori_ui::textinput::insert_text(w.t.ui, name, "Annabel");
  dori_ui::textinput::set_selection(w.t.ui, name, 1, 4);
  const std::vector<TypedText> kept = typed_texts(w.t.ui, old);
  const NodeId again = w.tree({"", "", "", ""});
  put_back(w.t.ui, again, kept);
  const auto* input = w.t.ui.node(w.inputs(again).at(2))->kind.get<dori_ui::node::TextInputData>();
  EXPECT_EQ(input->text, "Annabel");
  EXPECT_EQ(input->anchor, 1u);
  EXPECT_EQ(input->caret, 4u);
}

}  // namespace
}  // namespace dori_launcher::widgets
