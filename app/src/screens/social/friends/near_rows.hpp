#pragma once
// A long list's rows built as they come near its view, not all with the
// page: the rows not built yet between two built ones stand as one blank
// as tall as they are (each row as tall as the player's row was when last
// built, else as the list's usual row), so the list is as long as with
// every row in and a kept scroll position shows the same rows, and a page
// holds as many nodes with a thousand friends as with fifty. The rows in
// the view come in the layout of the frame that shows them, those within a
// view's height of it at the next frame; a row once built stays. A blank
// holds its rows' place in the Tab order: Tab onto it builds the row next
// in that order and goes on into it.

#include <memory>
#include <string>
#include <vector>

#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::friends::near_rows {

using dori_ui::node::NodeId;

// A row by the key its height is kept under (its player's and what it
// shows: a row that looks different may be of another height) and what
// builds it.
struct Row {
  std::string key;
  kit::RowBuilder build;
  bool now = false;  // built with the list, not as it nears the view
};

class List;

// The rows of one list's groups, watched once the list has its pane.
std::shared_ptr<List> start(dori_ui::ui::Ui& ui);
// Appends the rows to `group`: those marked `now` built, a blank for each
// run of the others.
void add(dori_ui::ui::Ui& ui, const std::shared_ptr<List>& list, NodeId group, std::vector<Row> rows);
// The pane the rows scroll in and the node it scrolls.
void watch(dori_ui::ui::Ui& ui, const std::shared_ptr<List>& list, NodeId pane, NodeId content);
// Keeps the height of the built row under the key while the row lives (the
// thread keeps 4,096 at most).
void keep_height(dori_ui::ui::Ui& ui, NodeId row, const std::string& key);
// Whether the node lies within a view's height of the view of the scroll
// pane it is in (a row of the build a rebuild replaces, which the rebuild
// then shows in the same place).
bool near_view(const dori_ui::ui::Ui& ui, NodeId node);

}  // namespace dori_launcher::screens::social::friends::near_rows
