// The restyle walk restyles only the nodes a change can reach; every node
// must end with the style a whole restyle gives it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "css/style_difference.hpp"
#include "css/styled_fixture.hpp"
#include "dori/ui/css/cascade.hpp"
#include "dori/ui/css/declared.hpp"

namespace dori_ui::css {
namespace {

using node::NodeId;
using style::Style;
using testing::difference;
using testing::Styled;

// Covers the ways one node's style can depend on another: variables, a variable defined through
// another (-tint from -accent), "inherit", sizes in em, and classes or states asked of an
// ancestor. The kept sets of the cases below depend on which rule reads which name, so changing a
// rule here can change them.
constexpr const char* kSheet = R"(
.panel { -fx-background-color: -surface; -fx-padding: 4; }
.panel.dark { -fx-background-color: -glass; }
.dark .title { -fx-text-fill: -accent; }
.panel:hover > .title { -fx-underline: true; }
.panel:disabled .title { -fx-opacity: 0.5; }
.title { -fx-font-size: 1.5em; -fx-text-fill: -ink; }
.note { -fx-text-fill: inherit; }
.shade { -tint: -accent; -fx-background-color: -tint; }
.inner { -fx-border-color: -tint; }
.wide { -fx-pref-width: -width; -fx-font-family: -family; }
.part { -fx-padding: 2; }
.cell { -fx-text-fill: -ink; }
.row:odd { -fx-background-color: -accent; }
.dark .row { -fx-font-size: 2em; }
)";

// Ends with a semicolon so that further declarations can be appended; a later one for the same
// name wins.
constexpr const char* kVariables =
    "-surface: red; -glass: blue; -accent: green; -ink: black; -width: 40px; -family: \"Serif\";";

// root (the variables inline)
//   panel: title > note, plain
//   shade > inner > leaf
//   wide
//   progress > spinner
//   twin > part > cell, twice (one style each, shared)
struct Tree {
  Styled s{kSheet};
  // Names the nodes for the cases and for failure messages; the names are independent of the style
  // classes.
  std::map<std::string, NodeId> at;

  // Parents are added before their children, and the one restyle at the end gives each node its
  // style, which is the starting point for every case.
  Tree() {
    // The root is the one node without a parent; the variables set on it next are seen by the
    // whole tree.
    const NodeId root = add("root", "Pane", {}, std::nullopt);
    s.ui.set_style(root, kVariables);
    const NodeId panel = add("panel", "VBox", {"panel"}, root);
    const NodeId title = add("title", "Label", {"title"}, panel);
    add("note", "Label", {"note"}, title);
    add("plain", "Region", {"plain"}, panel);
    const NodeId shade = add("shade", "Region", {"shade"}, root);
    const NodeId inner = add("inner", "Region", {"inner"}, shade);
    add("leaf", "Region", {}, inner);
    add("wide", "Region", {"wide"}, root);
    const NodeId progress = add("progress", "ProgressIndicator", {}, root, node::Kind(node::ProgressData{}));
    add("spinner", "Region", {}, progress);
    // Both twins get the same types, classes and surroundings, so their parts and cells can share
    // style records; a case below then changes one twin alone.
    for (const char* n : {"1", "2"}) {
      const NodeId twin = add(std::string("twin") + n, "Region", {"twin"}, root);
      const NodeId part = add(std::string("part") + n, "Region", {"part"}, twin);
      add(std::string("cell") + n, "Label", {"cell"}, part);
    }
    s.restyle(root);
  }

  NodeId add(const std::string& name, std::string_view type, std::vector<std::string> classes,
             std::optional<NodeId> parent, node::Kind kind = node::Kind()) {
    const NodeId id = s.add(type, std::move(classes), parent, std::move(kind));
    at[name] = id;
    return id;
  }
  // Throws on an unknown name, so a misspelt node in a case fails at once instead of yielding an
  // empty id.
  NodeId operator[](const std::string& name) const { return at.at(name); }

  // Shares ownership of the records. A record kept here stays alive after the node gets another,
  // so equal pointers later really mean the same record and not a reused address.
  std::map<std::string, std::shared_ptr<const Style>> styles() const {
    std::map<std::string, std::shared_ptr<const Style>> out;
    for (const auto& [name, id] : at) out[name] = s.ui.node(id)->computed;
    return out;
  }
};

struct RestyleCase {
  std::string name;
  std::function<void(Tree&)> change;
  // The nodes that keep the style record they had, when the case says.
  std::optional<std::set<std::string>> kept;
};

void PrintTo(const RestyleCase& c, std::ostream* os) { *os << c.name; }

// Replaces the root's whole inline style with the standard variables plus extra, so extras from an
// earlier call do not pile up. The inner parentheses make a string first; a plain text pointer
// could not be joined to another.
void set_variables(Tree& t, const std::string& extra) { t.s.ui.set_style(t["root"], kVariables + (" " + extra)); }

class RestyleWalk : public ::testing::TestWithParam<RestyleCase> {};

// The change is followed by the limited walk and then by a whole restyle of the same tree, whose
// styles are the reference. Values are compared through difference, so the two may use different
// records. The walk's styles have to be collected before the whole restyle replaces them.
TEST_P(RestyleWalk, GivesTheStylesOfAWholeRestyle) {
  const RestyleCase& c = GetParam();
  Tree t;
  const auto before = t.styles();
  c.change(t);
  t.s.ui.restyle_subtree(t["root"], false);
  const auto walked = t.styles();
  t.s.restyle(t["root"]);
  const auto whole = t.styles();
  for (const auto& [name, style] : whole) {
    EXPECT_EQ(difference(*walked.at(name), *style), "") << name;
  }
  // Equal values are not enough here: the record itself has to be the same, which shows that the
  // walk left the node alone. A case without a set checks the values alone, while an empty set
  // demands that no node kept its record.
  if (c.kept) {
    std::set<std::string> kept;
    for (const auto& [name, style] : walked) {
      if (style == before.at(name)) kept.insert(name);
    }
    EXPECT_EQ(kept, *c.kept);
  }
}

// Has to list each name that Tree adds; a node missing here would make the kept sets wrong.
const std::set<std::string> kAll = {"root",  "panel", "title", "note",  "plain", "shade", "inner", "leaf",  "wide",
                                    "progress", "spinner", "twin1", "part1", "cell1", "twin2", "part2", "cell2"};

// Lets a case name the nodes that get a new record. An unknown name is ignored by erase, so a
// misspelt one leaves the real node among those expected to be kept.
std::set<std::string> all_but(std::initializer_list<const char*> names) {
  std::set<std::string> out = kAll;
  for (const char* n : names) out.erase(n);
  return out;
}

// The kept sets state how far a change may spread. A new -surface reaches panel, whose rule reads
// it, but not title or plain below it. A new -accent reaches shade through -tint and then inner,
// which reads -tint. The root gets a new record whenever its own text changes, and progress and
// spinner do so too in these cases, even for a variable nobody reads; the same text again leaves
// all records in place.
INSTANTIATE_TEST_SUITE_P(
    Restyle, RestyleWalk,
    ::testing::Values(
        // Variables on the root, as a theme sets them.
        RestyleCase{"a_variable_read_by_a_rule",
                    [](Tree& tree) { set_variables(tree, "-surface: yellow;"); },
                    all_but({"root", "panel", "progress", "spinner"})},
        RestyleCase{"a_variable_nobody_reads", [](Tree& tree) { set_variables(tree, "-unused: 1;"); },
                    all_but({"root", "progress", "spinner"})},
        RestyleCase{"a_variable_removed",
                    [](Tree& tree) {
                      // Leaves out -ink, -width and -family, which title, the cells and wide read,
                      // so those values lose their declaration.
                      tree.s.ui.set_style(tree["root"], "-surface: red; -glass: blue; -accent: green;");
                    },
                    std::nullopt},
        RestyleCase{"a_variable_read_through_another",
                    [](Tree& tree) { set_variables(tree, "-accent: pink;"); },
                    all_but({"root", "shade", "inner", "progress", "spinner"})},
        RestyleCase{"a_length_and_a_family", [](Tree& tree) { set_variables(tree, "-width: 8px; -family: Mono;"); },
                    all_but({"root", "wide", "progress", "spinner"})},
        RestyleCase{"the_same_text_again", [](Tree& tree) { tree.s.ui.set_style(tree["root"], kVariables); }, kAll},
        // Inherited values and "inherit".
        RestyleCase{"an_inherited_font_size", [](Tree& tree) { set_variables(tree, "-fx-font-size: 20px;"); },
                    std::set<std::string>{}},
        RestyleCase{"inherit_follows_the_parent",
                    [](Tree& tree) { tree.s.ui.set_style(tree["title"], "-fx-text-fill: blue;"); },
                    all_but({"title", "note"})},
        // The twins' cells had one style under parts with one style: a
        // name changed on one twin must not reach the other's cell.
        RestyleCase{"one_twin_of_two_shared",
                    [](Tree& tree) {
                      // cell1 now finds a nearer -ink, while part1 between them reads no variable
                      // and keeps its record. cell2 gets a new record because it is restyled by
                      // request, yet its colour has to stay the root's black.
                      tree.s.ui.set_style(tree["twin1"], "-ink: red;");
                      tree.s.ui.restyle(tree["cell2"]);
                    },
                    all_but({"twin1", "cell1", "cell2"})},
        RestyleCase{"a_name_declared_nearer",
                    [](Tree& tree) { tree.s.ui.set_style(tree["shade"], "-accent: orange;"); },
                    all_but({"shade", "inner"})},
        RestyleCase{"two_levels_restyled_at_once",
                    [](Tree& tree) {
                      // inner now declares the -tint it reads, so the pink that shade takes over
                      // from the root must not reach inner's border, although both levels are
                      // restyled in one walk.
                      tree.s.ui.set_style(tree["inner"], "-tint: gray;");
                      set_variables(tree, "-accent: pink;");
                    },
                    std::nullopt},
        // Classes, pseudo-classes and places: the nodes below match again.
        RestyleCase{"a_class_added", [](Tree& tree) { tree.s.ui.add_class(tree["panel"], "dark"); }, std::nullopt},
        RestyleCase{"a_class_removed",
                    [](Tree& tree) {
                      // The class is added and styled first; without the restyle in between,
                      // adding and removing would cancel out before any dark style existed.
                      tree.s.ui.add_class(tree["panel"], "dark");
                      tree.s.restyle(tree["root"]);
                      tree.s.ui.remove_class(tree["panel"], "dark");
                    },
                    std::nullopt},
        RestyleCase{"a_pseudo_class", [](Tree& tree) { tree.s.ui.set_pseudo_class(tree["panel"], "hover", true); },
                    std::nullopt},
        // No rule asks :focused of an ancestor: the nodes below match as
        // they did.
        RestyleCase{"a_state_no_rule_asks_of_an_ancestor",
                    [](Tree& tree) { tree.s.ui.set_pseudo_class(tree["panel"], "focused", true); }, all_but({"panel"})},
        RestyleCase{"a_state_set_without_marking_that_a_rule_asks_of_an_ancestor",
                    [](Tree& tree) {
                      // The bit is set directly, so nothing records that hover changed. The walk,
                      // started by the focus change, still has to notice it, because the title's
                      // underline depends on the panel's hover.
                      tree.s.ui.node(tree["panel"])->state |= node::kHover;
                      tree.s.ui.set_pseudo_class(tree["panel"], "focused", true);
                    },
                    std::nullopt},
        RestyleCase{"disabled_above", [](Tree& tree) { tree.s.ui.set_disable(tree["panel"], true); }, std::nullopt},
        RestyleCase{"a_class_and_a_style_together",
                    [](Tree& tree) {
                      // The panel's dark rule reads -glass, so the new class and the new value
                      // have to be taken together. The next case does the same in the other order,
                      // as neither call may overwrite what the other left to be done.
                      tree.s.ui.set_style(tree["panel"], "-glass: white;");
                      tree.s.ui.add_class(tree["panel"], "dark");
                    },
                    std::nullopt},
        RestyleCase{"a_class_then_a_style",
                    [](Tree& tree) {
                      tree.s.ui.add_class(tree["panel"], "dark");
                      tree.s.ui.set_style(tree["panel"], "-glass: white;");
                    },
                    std::nullopt},
        RestyleCase{"a_bit_set_without_marking_then_a_style",
                    [](Tree& tree) {
                      // As above, but the node is marked by a style change, which by itself would
                      // not make the nodes below match again.
                      tree.s.ui.node(tree["panel"])->state |= node::kHover;
                      tree.s.ui.set_style(tree["panel"], "-glass: white;");
                    },
                    std::nullopt},
        RestyleCase{"hidden_while_hovered_then_shown",
                    [](Tree& tree) {
                      // The walk on the next line gives panel and title their hovered styles, so
                      // that hiding and showing start from those and not from the plain ones.
                      tree.s.ui.set_pseudo_class(tree["panel"], "hover", true);
                      tree.s.ui.restyle_subtree(tree["root"], false);
                      tree.s.ui.set_visible(tree["panel"], false);
                      tree.s.ui.set_visible(tree["panel"], true);
                    },
                    std::nullopt},
        // The pointer leaves the whole window: the panel's hover look, and
        // what it gives the title, must not outlast its bit.
        RestyleCase{"pointer_state_cleared_below_the_node",
                    [](Tree& tree) {
                      // The hovered styles are computed before the state is cleared. The clearing
                      // is asked of the root while the bit sits on panel, so the change lies below
                      // the node named.
                      tree.s.ui.set_pseudo_class(tree["panel"], "hover", true);
                      tree.s.ui.restyle_subtree(tree["root"], false);
                      tree.s.ui.clear_pointer_state(tree["root"]);
                    },
                    std::nullopt},
        RestyleCase{"a_style_then_a_class_above",
                    [](Tree& tree) {
                      // The title has its own change waiting when a change above it makes it match
                      // again. Its inline blue has to win over the ".dark .title" rule, and note
                      // has to inherit that blue.
                      tree.s.ui.set_style(tree["title"], "-fx-text-fill: blue;");
                      tree.s.ui.add_class(tree["panel"], "dark");
                    },
                    std::nullopt},
        RestyleCase{"moved_under_another_parent",
                    [](Tree& tree) {
                      // Detaching keeps the node alive, so the same handle can be inserted
                      // elsewhere. Under panel, inner loses the -tint of shade and finds the one
                      // that panel gets from its new class.
                      tree.s.ui.detach(tree["inner"]);
                      tree.s.ui.insert_child(tree["panel"], ui::Ui::kEnd, tree["inner"]);
                      tree.s.ui.add_class(tree["panel"], "shade");
                    },
                    std::nullopt}),
    [](const auto& test) { return test.param.name; });

// Nodes restyled one after another as a layout makes them (a list's cells)
// share what is known of their ancestors and the styles they compute; each
// must take the style `Ui::apply_css` gives it at that point, also when an
// ancestor changed between two of them or they come under another parent.
struct MadeOneByOne {
  std::string name;
  // Makes the nodes, calling `made` after each (which keeps its style and
  // its children's).
  std::function<void(Tree&, const std::function<void(NodeId)>& made)> build;
};

void PrintTo(const MadeOneByOne& c, std::ostream* os) { *os << c.name; }

// Only attaches the node and sets its parity; its style is left to the caller, who passes it to
// made. Index 1 is odd and takes the -accent background.
NodeId row(Tree& t, NodeId parent, std::size_t index) {
  const NodeId id = t.s.add("Label", {"row"}, parent);
  t.s.ui.set_pseudo_class(id, index % 2 ? "odd" : "even", true);
  return id;
}

class ChildRestyle : public ::testing::TestWithParam<MadeOneByOne> {};

// The same steps run twice on separate trees, once with each node styled alone and once with one
// ChildRestyles for all. Both runs make nodes in the same order, so the results can be compared by
// position.
TEST_P(ChildRestyle, GivesEachNodeTheStyleApplyCssGives) {
  const auto styles_made = [&](bool together) {
    Tree t;
    // Lives for the whole build, since what it remembers from one node to the next is what is
    // being tested.
    ChildRestyles restyles(t.s.ui);
    std::vector<std::shared_ptr<const Style>> out;
    GetParam().build(t, [&](NodeId id) {
      if (together) {
        restyles.apply(id);
      } else {
        t.s.ui.apply_css(id);
      }
      // Taken right after the node is styled, because a later step may change its ancestors, and
      // the style counts as of this point.
      out.push_back(t.s.ui.node(id)->computed);
      for (NodeId child : t.s.ui.node(id)->children) out.push_back(t.s.ui.node(child)->computed);
    });
    return out;
  };
  const auto alone = styles_made(false);
  const auto together = styles_made(true);
  // Stops before the loop, which reads both lists by the same index.
  ASSERT_EQ(together.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(difference(*together[i], *alone[i]), "") << "node " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Restyle, ChildRestyle,
    ::testing::Values(
        MadeOneByOne{"odd_and_even_rows",
                     [](Tree& tree, const auto& made) {
                       // Rows of one parity have the same surroundings and can share a style; a
                       // style taken over from the row just before would have the wrong
                       // background.
                       for (std::size_t i = 0; i < 6; ++i) made(row(tree, tree["part1"], i));
                     }},
        MadeOneByOne{"a_class_added_above_between_two",
                     [](Tree& tree, const auto& made) {
                       for (std::size_t i = 0; i < 6; ++i) {
                         // From row 3 on the ".dark .row" rule gives 2em, so what was remembered
                         // about panel from rows 0 to 2 no longer holds.
                         if (i == 3) tree.s.ui.add_class(tree["panel"], "dark");
                         made(row(tree, tree["panel"], i));
                       }
                     }},
        MadeOneByOne{"variables_changed_between_two",
                     [](Tree& tree, const auto& made) {
                       for (std::size_t i = 0; i < 4; ++i) {
                         // Rows 0 and 1 take the old -ink and -accent, rows 2 and 3 the new ones,
                         // though their classes and parent are the same.
                         if (i == 2) set_variables(tree, "-accent: yellow; -ink: white;");
                         const NodeId id = row(tree, tree["part2"], i);
                         // Added before made, so that the row is styled as a cell too and reads
                         // -ink.
                         tree.s.ui.add_class(id, "cell");
                         made(id);
                       }
                     }},
        MadeOneByOne{"under_two_parents_in_turn",
                     [](Tree& tree, const auto& made) {
                       // The class is set and walked before any row is made, so that the two
                       // parents differ from the start: rows under panel get 2em, rows under inner
                       // do not. The parent changes with each row, so knowledge of one parent must
                       // not be used for the other.
                       tree.s.ui.add_class(tree["panel"], "dark");
                       tree.s.ui.restyle_subtree(tree["root"], false);
                       for (std::size_t i = 0; i < 6; ++i) made(row(tree, i % 2 ? tree["panel"] : tree["inner"], i));
                     }},
        MadeOneByOne{"some_with_an_inline_style_or_a_child",
                     [](Tree& tree, const auto& made) {
                       for (std::size_t i = 0; i < 6; ++i) {
                         const NodeId id = row(tree, tree["shade"], i);
                         // Rows 0 and 3 carry their own padding, which must not spread to the
                         // plain rows 2 and 5 through a shared style.
                         if (i % 3 == 0) tree.s.ui.set_style(id, "-fx-padding: 3;");
                         // The child inherits its text colour from the row and reads -tint from
                         // shade above it, so the row's style has to be settled before the
                         // child's.
                         if (i % 3 == 1) tree.s.add("Label", {"note", "inner"}, id);
                         made(id);
                       }
                     }}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace dori_ui::css
