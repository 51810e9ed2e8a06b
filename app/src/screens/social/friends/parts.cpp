#include "parts.hpp"

#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::social::friends::parts {

NodeId label(Ui& ui, std::vector<std::string> classes, std::string_view text) {
  classes.insert(classes.begin(), "label");
  return ui.label(dori_ui::node::kLabel, "Label", std::move(classes), text);
}

NodeId wrapped_label(Ui& ui, std::vector<std::string> classes, std::string_view text) {
  const NodeId l = label(ui, std::move(classes), text);
  ui.set_wrap_text(l, true);
  return l;
}

NodeId button(Ui& ui, std::string_view text, const std::vector<std::string>& classes) {
  const NodeId b = ui.button(text);
  if (dori_ui::node::Node* n = ui.node(b)) {
    if (auto* data = n->kind.get<dori_ui::node::LabelData>()) data->mnemonic_parsing = false;
  }
  for (const std::string& cls : classes) ui.add_class(b, cls);
  ui.set_min_width(b, kUsePref);
  return b;
}

NodeId icon(Ui& ui, std::string_view name, std::string_view colour, double size, double stroke) {
  return ui.icon(name, dori_ui::color::Color::parse(colour), size, stroke);
}

void on_action(Ui& ui, NodeId node, std::function<void(Ui&)> action) {
  ui.set_event_handler(node, dori_ui::event::EventType::Action,
                       [action = std::move(action)](Ui& u, dori_ui::event::InputEvent& e) {
                         e.consumed = true;
                         action(u);
                       });
}

void keep_clicks(Ui& ui, NodeId node) {
  ui.set_event_handler(node, dori_ui::event::EventType::Clicked,
                       [](Ui&, dori_ui::event::InputEvent& e) { e.consumed = true; });
}

void on_click(Ui& ui, NodeId node, std::function<void(Ui&)> action) {
  ui.set_event_handler(node, dori_ui::event::EventType::Clicked,
                       [action = std::move(action)](Ui& u, dori_ui::event::InputEvent&) { action(u); });
}

void set_tooltip(Ui& ui, NodeId node, std::string text) {
  ui.set_tooltip(node, dori_ui::ui::Tooltip::make(std::move(text)));
}

void hand_cursor(Ui& ui, NodeId node) {
  if (dori_ui::node::Node* n = ui.node(node)) n->style.edit().cursor = dori_ui::css::Cursor::Hand;
  ui.restyle(node);
}

void top_margin(Ui& ui, NodeId node, double top) {
  if (dori_ui::node::Node* n = ui.node(node)) n->margin = dori_ui::css::Insets{top, 0, 0, 0};
  ui.request_layout(node);
}

double scroll_value(const Ui& ui, NodeId pane) {
  const dori_ui::node::Node* n = ui.node(pane);
  const auto* data = n ? n->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
  return data ? data->v_value : 0;
}

void focus_at_end_later(Ui& ui, NodeId input, const char* task_name) {
  ui.post_task(
      [input](Ui& u) {
        if (!u.live(input)) return;
        u.focus(input);
        const std::uint64_t end = u.text(input).size();
        dori_ui::textinput::set_selection(u, input, end, end);
      },
      task_name);
}

dori_ui::color::Color theme_text() {
  const dori_canvas::color::Color c = widgets::argb_colour(app::app()->theme().text);
  return dori_ui::color::Color{c.red, c.green, c.blue, c.opacity};
}

std::shared_ptr<dori_net::social::Social> social_client() {
  const app::AppPtr app = app::app();
  return app && app->net() ? app->net()->social : nullptr;
}

}  // namespace dori_launcher::screens::social::friends::parts
