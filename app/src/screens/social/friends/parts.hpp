#pragma once
// Small pieces the Friends page's builders share: labels, buttons and their
// handlers, the theme's text colour and the App's social client.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/color.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_net::social {
class Social;
}

namespace dori_launcher::screens::social::friends::parts {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Never narrower than the preferred width.
using dori_ui::layout::kUsePref;
using dori_ui::layout::kUnbounded;
inline constexpr std::uint8_t kAlways = 2;
inline constexpr std::uint8_t kNever = 0;

// A Label with the class "label" and the others; its text is shown as it is.
NodeId label(Ui& ui, std::vector<std::string> classes, std::string_view text);
NodeId wrapped_label(Ui& ui, std::vector<std::string> classes, std::string_view text);
// A Button never narrower than its text, with the classes added; its text
// is shown as it is (no mnemonic underscores).
NodeId button(Ui& ui, std::string_view text, const std::vector<std::string>& classes);
// The built-in line icon in a colour written "#rrggbb".
NodeId icon(Ui& ui, std::string_view name, std::string_view colour, double size, double stroke);
// The node's one action handler (a press, or Enter in a text field).
void on_action(Ui& ui, NodeId node, std::function<void(Ui&)> action);
// Clicks on the node stop there: the row under a button keeps still.
void keep_clicks(Ui& ui, NodeId node);
// The node's one click handler.
void on_click(Ui& ui, NodeId node, std::function<void(Ui&)> action);
void set_tooltip(Ui& ui, NodeId node, std::string text);
void hand_cursor(Ui& ui, NodeId node);
// The gap after the node inside its box (top only).
void top_margin(Ui& ui, NodeId node, double top);

// The scroll pane's vertical value; 0 for any other node.
double scroll_value(const Ui& ui, NodeId pane);

// After the current event: the input gets the focus with the caret after
// its text, if it still exists.
void focus_at_end_later(Ui& ui, NodeId input, const char* task_name);

// The current theme's text colour.
dori_ui::color::Color theme_text();
// The App's social client; none before the services exist.
std::shared_ptr<dori_net::social::Social> social_client();

}  // namespace dori_launcher::screens::social::friends::parts
