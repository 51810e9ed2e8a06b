#pragma once
// The pieces the board's views share.

#include <cstdint>
#include <functional>
#include <string_view>

#include <vector>

#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/bug_reports.hpp"

namespace dori_launcher::screens::news::bug_reports {

// "CRASH" for a record whose kind is exactly "crash", else "BUG".
NodeId kind_tag(dori_ui::ui::Ui& ui, const Json& record);
// A wrapping "empty-state" label.
NodeId empty_state(dori_ui::ui::Ui& ui, std::string_view text);
// A row's head: the kind tag, a second tag, then the date at the right.
NodeId row_head(dori_ui::ui::Ui& ui, NodeId kind, NodeId second, std::int64_t created);
// A "report-row" of the head, title and meta line.
NodeId row_of(dori_ui::ui::Ui& ui, NodeId head, NodeId title, NodeId meta);
// Makes the list show the nodes, then the rows in a box of their own,
// built over as many frames as they need (a fill of a list shown before
// ends with it).
void fill_list(dori_ui::ui::Ui& ui, const BoardPtr& board, std::vector<NodeId> first,
               std::vector<kit::RowBuilder> rows);
// The node's click runs the action.
void on_click(dori_ui::ui::Ui& ui, NodeId node, std::function<void(dori_ui::ui::Ui&)> action);

}  // namespace dori_launcher::screens::news::bug_reports
