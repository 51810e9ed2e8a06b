#pragma once
// The nodes the tester list pages share: a label with an inline style, the
// muted sentence line, a page title, a growing spacer, a button of classes.

#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::tester::lists {

using dori_ui::node::NodeId;

inline constexpr std::string_view kMutedStyle = "-fx-text-fill: -dori-text-2; -fx-font-size: 13px;";

// A Label with the inline style; wrapping when asked.
NodeId styled_label(dori_ui::ui::Ui& ui, std::string_view text, std::string_view style, bool wrap = false);
// The muted, wrapping sentence of the list pages ("Loading...", failures).
NodeId muted_line(dori_ui::ui::Ui& ui, std::string_view text);
// A page title (class tw-title).
NodeId title_label(dori_ui::ui::Ui& ui, std::string_view text);
// A Region that takes the row's spare width.
NodeId spacer(dori_ui::ui::Ui& ui);
// A button of exactly these classes.
NodeId classed_button(dori_ui::ui::Ui& ui, std::string_view text, std::vector<std::string> classes);
// The container's children become the title and "Couldn't load: {}".
void show_failure(dori_ui::ui::Ui& ui, NodeId container, std::string_view title, std::string_view error);

}  // namespace dori_launcher::screens::tester::lists
