// The tester's own reports: one card per report with its state, what the
// state means, the conversation with the staff and a reply box; a sent
// reply or Refresh loads the whole page again.

#include <memory>
#include <string>
#include <vector>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::lists {
namespace {

using advent::json_str;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

constexpr std::string_view kSmallStyle = "-fx-text-fill: -dori-text-3; -fx-font-size: 11px;";

// What a card's reply send holds.
struct ReplyNodes {
  // The whole struct is copied into both handlers and the answer's callback. The ids are plain
  // values, while the sending flag is shared by all copies, which is what lets the button and
  // Enter see each other's send.
  std::string id;
  NodeId field;
  NodeId button;
  NodeId status;
  // The page's container, not the card: a sent reply reloads all the reports.
  NodeId container;
  // Set while the reply is on its way: Enter in the field sends no second.
  std::shared_ptr<bool> sending = std::make_shared<bool>(false);
};

void send(Ui& ui, const ReplyNodes& n) {
  // Comes before the text is read, as the card may have been replaced by a reload.
  if (!ui.live(n.field)) return;
  const std::string text(dori::unicode_space::trim(ui.text(n.field)));
  // An empty or all-space text is dropped without a message, and so is a second send while the
  // first is out.
  if (text.empty() || *n.sending) return;
  *n.sending = true;
  // Only the button is disabled. The field stays usable, so it is the flag that stops Enter.
  ui.set_disable(n.button, true);
  ui.set_text(n.status, "Sending...");
  // The text is copied at the press; typing on in the field during the send doesn't change what
  // goes out.
  widgets::background(
      ui, [client = client_of_app(), id = n.id, text] { return send_reply(client, id, text); },
      [n](Ui& u, std::optional<std::string> failure) {
        *n.sending = false;
        // The flag is cleared first in either case. If Refresh has replaced the card meanwhile,
        // there is nothing left to update and no reload is started from here.
        if (!u.live(n.status)) return;
        // No value means success. The card isn't updated by hand: the reload builds a new one with
        // an empty field.
        if (!failure) {
          load_mine(u, n.container);
          return;
        }
        // The typed text stays in the field, so the tester can simply press Reply again.
        u.set_text(n.status, "Couldn't send: " + *failure);
        u.set_disable(n.button, false);
      });
}

// The tester's own comments sit on the right in the accent colour under "You"; all others sit on
// the left under their author's name.
NodeId comment_block(Ui& ui, const Json& comment) {
  const bool own = flag_of(comment, "tester");
  const std::string author = own ? "You" : json_str(comment, "author");
  const NodeId meta = styled_label(ui, author + "  ·  " + format_time(number_of(comment, "at")),
                                   "-fx-text-fill: -dori-text-3; -fx-font-size: 10.5px;");
  const NodeId bubble = styled_label(
      ui, json_str(comment, "text"),
      std::string("-fx-text-fill: ") + (own ? "-dori-on-accent" : "-dori-text") +
          "; -fx-font-size: 12.5px; -fx-padding: 8 11; -fx-background-radius: 10; -fx-background-color: " +
          (own ? "-dori-accent" : "rgba(255,255,255,0.07)") + ";",
      true);
  // Long texts wrap at this width instead of filling the row, which keeps the left and right sides
  // apart.
  ui.set_max_width(bubble, 560);
  const NodeId block = ui.vbox({meta, bubble}, 3);
  ui.set_alignment(block, own ? Pos::CenterRight : Pos::CenterLeft);
  return block;
}

}  // namespace

// Changes nothing on the page until the answer is there, so the old cards stay visible during a
// reload. Only the container's id is captured; mine_built checks that it still exists.
void load_mine(Ui& ui, NodeId container) {
  widgets::background(
      ui, [client = client_of_app()] { return fetch_my_reports(client); },
      [container](Ui& u, const Listed& result) { mine_built(u, container, result); });
}

// Builds the whole page from one result, for the first load and for reloads alike. Nothing is
// carried over from the cards before, so text typed in another card's reply field is lost.
void mine_built(Ui& ui, NodeId container, const Listed& result) {
  if (!ui.live(container)) return;
  if (result.error) {
    show_failure(ui, container, "My reports", *result.error);
    return;
  }
  const NodeId refresh = classed_button(ui, "Refresh", {"button", "ghost-button"});
  widgets::on_action(ui, refresh, [container](Ui& u) { load_mine(u, container); });
  const NodeId header = ui.hbox({title_label(ui, "My reports"), spacer(ui), refresh}, 10);
  ui.set_alignment(header, Pos::CenterLeft);
  // Collected first and put in with one replace_children at the end, so the container goes from
  // the old page to the new one in a single step.
  std::vector<NodeId> children{header};
  // A result that isn't an array is shown like an empty one.
  if (!result.items.is_array() || result.items.empty()) {
    const NodeId card = ui.vbox({muted_line(ui, "Nothing reported yet")}, 8);
    ui.add_class(card, "tw-card");
    children.push_back(card);
  } else {
    for (const Json& report : result.items) children.push_back(mine_card(ui, report, container));
  }
  ui.replace_children(container, children);
}

// Puts the parts in from top to bottom. The container isn't filled here; it is only handed on to
// the reply, which needs it for the reload.
NodeId mine_card(Ui& ui, const Json& report, NodeId container) {
  const NodeId card = ui.vbox({}, 8);
  ui.add_class(card, "tw-card");
  const std::string state = state_of(report);
  const std::string color = state_color(state);
  // Upper case is for display only. The state itself stays as received, because the explanation
  // and the prompt below compare its exact text.
  const NodeId badge = styled_label(ui, dori_core::unicode_case::upper(state),
                                    "-fx-text-fill: " + color +
                                        "; -fx-font-size: 10px; -fx-font-weight: bold; -fx-padding: 2 8; "
                                        "-fx-background-color: " +
                                        color + "22; -fx-background-radius: 6;");
  const NodeId issue = styled_label(ui, json_str(report, "issue"),
                                    "-fx-text-fill: -dori-text-3; -fx-font-size: 11px; -fx-font-family: 'Geist Mono';");
  const NodeId meta =
      styled_label(ui, format_time(number_of(report, "at")) + "  ·  build " + json_str(report, "version"), kSmallStyle);
  const NodeId top = ui.hbox({badge, issue, spacer(ui), meta}, 8);
  ui.set_alignment(top, Pos::CenterLeft);
  const std::string title = json_str(report, "title");
  // Trimmed only for the test: a title of spaces becomes "(no title)", while any other is shown as
  // it came.
  const NodeId title_node = styled_label(ui, dori::unicode_space::trim(title).empty() ? "(no title)" : title,
                                         "-fx-text-fill: -dori-text; -fx-font-size: 14px; -fx-font-weight: bold;", true);
  for (const NodeId n : {top, title_node, muted_line(ui, state_explanation(state))}) ui.insert_child(card, Ui::kEnd, n);
  if (flag_of(report, "unread")) {
    // Position 1 is right below the top row, so this has to follow the loop above: top, title,
    // explanation becomes top, NEW ANSWER, title, explanation.
    ui.insert_child(card, 1,
                    styled_label(ui, "NEW ANSWER",
                                 "-fx-text-fill: -dori-on-accent; -fx-background-color: -dori-accent; "
                                 "-fx-background-radius: 6; -fx-padding: 2 8; -fx-font-size: 10px; "
                                 "-fx-font-weight: bold;"));
  }
  // Refers into the report or to a shared empty array, so nothing is copied. Without comments no
  // thread box is added, which would otherwise leave a double gap in the card.
  const Json& comments = array_of(report, "comments");
  if (!comments.empty()) {
    const NodeId thread = ui.vbox({}, 6);
    for (const Json& comment : comments) ui.insert_child(thread, Ui::kEnd, comment_block(ui, comment));
    ui.insert_child(card, Ui::kEnd, thread);
  }

  ReplyNodes nodes;
  nodes.id = json_str(report, "id");
  nodes.field = ui.text_field("", false, "text-field", "TextField");
  ui.set_hgrow(nodes.field, dori_ui::layout::kGrowAlways);
  // The text has to equal the "Needs Info" entry of the state table letter for letter.
  ui.set_input_prompt(nodes.field,
                      state == "Needs Info" ? "Answer the team..." : "Add something (more details, it happened again...)");
  nodes.button = classed_button(ui, "Reply", {"button", "primary-button"});
  nodes.status = styled_label(ui, "", kSmallStyle);
  nodes.container = container;
  // The handlers copy the struct, so every member must be set before this line; a later change
  // wouldn't reach them.
  widgets::on_action(ui, nodes.button, [nodes](Ui& u) { send(u, nodes); });
  // The field's action is Enter; it takes the same path as the button.
  widgets::on_action(ui, nodes.field, [nodes](Ui& u) { send(u, nodes); });
  const NodeId reply = ui.hbox({nodes.field, nodes.button}, 8);
  ui.set_alignment(reply, Pos::CenterLeft);

  // A missing or malformed list counts as zero: "0 files", "1 file", "2 files".
  const std::size_t files = array_of(report, "files").size();
  const NodeId attached = styled_label(
      ui, std::to_string(files) + (files == 1 ? " file" : " files") + " attached (screenshots, videos, logs)",
      kSmallStyle);
  for (const NodeId n : {reply, nodes.status, attached}) ui.insert_child(card, Ui::kEnd, n);
  return card;
}

}  // namespace dori_launcher::screens::tester::lists
