// The window tree description as exact JSON: paths, records, rounding,
// text as shown, button bars, controls without their inner parts, layers
// and the debug figures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "css/styled_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

struct Described : testing::Styled {
  NodeId root;
  std::size_t window = 0;

  Described() {
    root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {"root"});
    window = testing::add_window(ui, root);
    ui.windows()[window].width = 200;
    ui.windows()[window].height = 100;
  }
  NodeId add(NodeId parent, NodeId child) {
    ui.insert_child(parent, Ui::kEnd, child);
    return child;
  }
};

TEST(DescribeWindow, ASmallTreeAsExactJson) {
  Described d;
  const NodeId title = d.add(d.root, d.ui.label(node::kLabel, "Label", {"label"}, "Settings"));
  d.ui.set_id(title, "title");
  d.ui.set_style(title, "-fx-font-family: Geist; -fx-font-size: 13;");
  d.ui.set_pref_size(title, 40, 20);
  d.ui.relocate(title, 12.34567, -3.4567);
  const NodeId box = d.add(d.root, d.ui.hbox({}, 0));
  d.ui.relocate(box, 0, 50);
  d.add(box, d.ui.combo_box({"One", "Two"}));
  const NodeId layer = d.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {"popup"});
  d.ui.relocate(layer, 5, 6);
  d.ui.resize(layer, 30, 20);
  d.add(layer, d.ui.region());
  d.ui.windows()[d.window].layers.push_back(layer);

  // The label's text placed in its box, as its control layout does.
  d.ui.layout();
  d.ui.layout_labelled(title, css::Pos::CenterLeft, 0, 0, 40, 20);
  const nlohmann::ordered_json info = d.ui.window_info(d.window);
  // Rounded to three decimals; the text origin 2 below the label's top
  // (17 of 20 centred, snapped); the ComboBox without its inner parts.
  EXPECT_EQ(info.dump(),
            R"([{"p":"0","t":"Pane","c":["root"],"x":0.0,"y":0.0,"w":200.0,"h":100.0,"v":true},)"
            R"({"p":"0/0","t":"Label","c":["label"],"id":"title","x":12.346,"y":-3.457,"w":40.0,"h":20.0,"v":true,)"
            R"("text":"Settings","tx":12.346,"ty":-1.457,"tw":37.0,"th":17.0,"shown":"Setti..."},)"
            R"({"p":"0/1","t":"HBox","c":[],"x":0.0,"y":50.0,"w":59.0,"h":0.0,"v":true},)"
            R"({"p":"0/1/0","t":"ComboBox","c":["combo-box-base","combo-box"],"x":0.0,"y":50.0,"w":59.0,"h":0.0,)"
            R"("v":true},)"
            R"({"p":"o0","t":"Pane","c":["popup"],"x":5.0,"y":6.0,"w":30.0,"h":20.0,"v":true},)"
            R"({"p":"o0/0","t":"Region","c":[],"x":5.0,"y":6.0,"w":0.0,"h":0.0,"v":true}])");
  const auto [records, nodes] = d.ui.describe_window(d.window);
  ASSERT_EQ(records.size(), nodes.size());
  EXPECT_EQ(nodes.front(), d.root);
  EXPECT_EQ(nodes[1], title);
}

TEST(DescribeWindow, ButtonBarsListTheirLiveButtonsAndDebugFiguresFollowTheVariable) {
  Described d;
  const NodeId bar = d.add(d.root, d.ui.hbox({}, 0));
  d.ui.add_class(bar, "button-bar");
  const NodeId holder = d.add(bar, d.ui.hbox({}, 0));
  const NodeId ok = d.add(holder, d.ui.button("OK"));
  d.add(holder, d.ui.region());
  d.ui.remove(d.add(holder, d.ui.button("Gone")));  // freed, not detached: the box keeps a stale handle
  const NodeId cancel = d.add(d.add(bar, d.ui.hbox({}, 0)), d.ui.button("Cancel"));
  d.ui.set_style(d.root, "-fx-padding: 1 2 3 4; -fx-border-color: red; -fx-border-width: 0.5;");

  ::unsetenv("DUMP_DEBUG");
  auto [records, nodes] = d.ui.describe_window(d.window);
  ASSERT_EQ(nodes, (std::vector<NodeId>{d.root, bar, ok, cancel}));
  EXPECT_EQ(records[2]["p"], "0/0/0");
  EXPECT_EQ(records[3]["p"], "0/0/1");
  for (const auto& record : records) EXPECT_FALSE(record.contains("dbg"));

  ::setenv("DUMP_DEBUG", "", 1);
  records = d.ui.describe_window(d.window).first;
  ::unsetenv("DUMP_DEBUG");
  for (const auto& record : records) EXPECT_TRUE(record.contains("dbg"));
  // Sizes from compute_size (snapped insets); the insets unrounded and unsnapped.
  EXPECT_EQ(records[0]["dbg"], "pw=73 ph=24 mh=5 ins=[1.5, 2.5, 3.5, 4.5]");
  EXPECT_TRUE(d.ui.describe_window(7).first.empty());
}

}  // namespace
}  // namespace dori_ui::ui
