// The TextFlow of a marked-up text and the link rule its links follow.

#include "dori/launcher/screens/news/news_ui/rich_text.hpp"

#include <limits>

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::news_ui {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

const char* kind_class(RunKind kind) {
  switch (kind) {
    case RunKind::Bold: return "news-run-bold";
    case RunKind::Italic: return "news-run-italic";
    case RunKind::Code: return "news-run-code";
    case RunKind::Link: return "news-run-link";
    case RunKind::Plain: break;
  }
  // Plain runs have no class of their own, and run_node adds only the shared one for them.
  return nullptr;
}

NodeId run_node(Ui& ui, const Run& run) {
  const NodeId node = ui.text_node(run.text);
  ui.add_class(node, "news-run");
  if (const char* cls = kind_class(run.kind)) ui.add_class(node, cls);
  if (run.kind == RunKind::Link) {
    if (dori_ui::node::Node* n = ui.node(node)) n->style.edit().cursor = dori_ui::css::Cursor::Hand;
    // The address is copied into the handler because the run belongs to a list that is gone once
    // rich_text returns.
    ui.set_event_handler(node, dori_ui::event::EventType::Clicked,
                         [url = std::optional(run.url)](Ui&, dori_ui::event::InputEvent&) { follow_link(url); });
  }
  return node;
}

}  // namespace

// Turns the runs into text nodes in reading order, inside one flow that wraps them together. The
// flow is returned even without text, so callers can place it without a check.
NodeId rich_text(Ui& ui, const std::optional<std::string>& text, std::string_view cls) {
  const NodeId flow =
      ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::TextFlow), "TextFlow", {std::string(cls)});
  ui.set_max_width(flow, std::numeric_limits<double>::max());
  if (!text) return flow;
  for (const Run& run : runs(*text)) ui.insert_child(flow, Ui::kEnd, run_node(ui, run));
  return flow;
}

void follow_link(const std::optional<std::string>& url) {
  if (opens(url)) widgets::open_or_log(*url);
}

}  // namespace dori_launcher::screens::news::news_ui
