/*
 * Builds the bug report dialog and carries a report from the form to the worker and back. show
 * lays out the nodes and keeps their ids in one shared SendAction, which the button and the Enter
 * key both hand to send. send copies the form into a ReportInput, and build_report turns that into
 * an upload in the background. show_result then writes the outcome into the dialog if it is still
 * there. The shared Sending value ties these steps together: it blocks a second send and keeps
 * typing from enabling the button again.
 */
#include "dori/launcher/screens/tester/bug_report.hpp"

#include <memory>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/platform.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::bug_report {
namespace {

using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

constexpr std::uint8_t kGrow = 2;
// Counted in code points and without the "..." that title_of adds, so a cut title has 83
// characters.
constexpr std::size_t kTitleChars = 80;
constexpr const char* kSend = "Send report";

// The button is enabled only while nothing is on its way or sent and at least one field has text.
// Both conditions are worked out anew on each call, so the order of events doesn't matter.
void apply(Ui& ui, NodeId summary, NodeId description, NodeId send, Sending sending) {
  ui.set_disable(send, sending != Sending::kNotYet || (ui.text(summary).empty() && ui.text(description).empty()));
}

// What the Send action reads; made once per dialog.
struct SendAction {
  // Each chip with the area key it stands for in the report. The order is that of kAreas, and the
  // first one is selected at the start.
  std::vector<std::pair<NodeId, const char*>> chips;
  // Handed in by the caller of show and copied into each attempt, because a failed send can be
  // repeated from the same dialog.
  std::optional<dori_core::Json> context;
  std::optional<dori_core::Json> doctor;
  NodeId summary;
  NodeId description;
  NodeId attach;
  NodeId send;
  NodeId status;
  // Held by pointer because send_rule's handlers and the callback of the background work share it.
  // What show_result writes is seen at the next keystroke, and the value outlives a closed dialog.
  std::shared_ptr<Sending> sending = std::make_shared<Sending>(Sending::kNotYet);
};

NodeId label(Ui& ui, std::string_view cls, std::string_view text, bool wrap = false) {
  return widgets::text_label(ui, cls, text, wrap);
}

// The six area chips, one toggle group, "Launcher" selected.
NodeId area_chips(Ui& ui, SendAction& action) {
  const std::uint32_t group = ui.new_toggle_group();
  const NodeId pane = ui.flow_pane({}, 6, 6);
  for (const Area& area : kAreas) {
    const NodeId chip = ui.label(dori_ui::node::kToggleButton, "ToggleButton", {"button", "fchip"}, area.label);
    ui.set_toggle_group(chip, group);
    ui.on(chip, dori_ui::event::kSelectedChanged,
          [](Ui& u, NodeId c) { u.toggle_class(c, "fchip-active", widgets::is_selected(u, c)); });
    ui.insert_child(pane, Ui::kEnd, chip);
    action.chips.emplace_back(chip, area.key);
  }
  // front() needs at least one entry in kAreas. The class is set by hand too, so the first chip's
  // look doesn't depend on whether set_selected raises the event.
  ui.set_selected(action.chips.front().first, true);
  ui.toggle_class(action.chips.front().first, "fchip-active", true);
  return pane;
}

// The box listing what goes along; shown while `attach` is ticked.
NodeId attached_list(Ui& ui, NodeId attach) {
  const NodeId list = ui.vbox({}, 7);
  ui.add_class(list, "report-attached");
  for (const char* line : {"Launcher log (this run and the one before)",
                           "Game log, newest crash report and mod list of the last profile you played",
                           "System info: OS, Java, launcher version"}) {
    const NodeId row = label(ui, "report-attached-line", line, true);
    ui.set_graphic(row, ui.icon("check", dori_ui::color::Color::parse("#7FEBBE"), 12, 2.6));
    ui.set_graphic_text_gap(row, 10);
    ui.insert_child(list, Ui::kEnd, row);
  }
  // Only a change of the box moves the list's visibility, so the caller has to start with the box
  // ticked to match a visible list.
  ui.on(attach, dori_ui::event::kSelectedChanged,
        [list](Ui& u, NodeId box) { u.set_visible(list, widgets::is_selected(u, box)); });
  return list;
}

// Runs on the Ui's side: it reads the nodes, marks the report as on its way and leaves the slow
// part to the worker. Nothing is sent if the button is gone, disabled or the state is past
// kNotYet. The Enter key comes here without passing the button, so the disabled check also covers
// an empty form.
void send(Ui& ui, const SendAction& a) {
  const dori_ui::node::Node* button = ui.node(a.send);
  // One report a dialog: a second press (Enter, a click) meets a disabled
  // button, and typing leaves it so.
  if (!button || button->disabled || *a.sending != Sending::kNotYet) return;
  // Stays in force when no chip is selected.
  const char* area = "launcher";
  for (const auto& [chip, key] : a.chips) {
    if (widgets::is_selected(ui, chip)) {
      area = key;
      break;
    }
  }
  // Everything taken from the nodes and the app is gathered before the work starts, since
  // build_report gets no Ui and must not need one.
  ReportInput input;
  input.body = form_body(ui.text(a.summary), ui.text(a.description), area);
  input.context = a.context;
  input.doctor = a.doctor;
  input.attach = widgets::is_selected(ui, a.attach);
  const app::AppPtr current = app::app();
  input.env = current->env();
  input.client = app::news_client(*current);
  *a.sending = Sending::kOnItsWay;
  ui.set_disable(a.send, true);
  ui.set_text(a.status, "Sending...");
  // The second function gets node ids and the shared state, not the SendAction. The ids may be
  // dead by then, which show_result checks.
  widgets::background(
      ui, [input = std::move(input)]() mutable { return build_report(std::move(input)); },
      [status = a.status, button = a.send, sending = a.sending](Ui& u, dori::Result<std::string> result) {
        show_result(u, status, button, *sending, result);
      });
}

// The aside: "YOUR REPORTS" over the list, three skeleton cards until the
// earlier reports come.
NodeId aside(Ui& ui) {
  const NodeId list = ui.vbox({skeleton::list(ui, 3)}, 8);
  const NodeId scroll = ui.scroll_pane(list);
  ui.set_hbar_policy(scroll);
  ui.set_fit_to_width(scroll);
  ui.set_vgrow(scroll, kGrow);
  ui.set_style(scroll, "-fx-background-color: transparent; -fx-background: transparent; -fx-padding: 0;");
  const NodeId box = ui.vbox({label(ui, "aside-title", "YOUR REPORTS"), scroll}, 10);
  ui.add_class(box, "report-aside");
  ui.set_min_width(box, 280);
  ui.set_pref_width(box, 280);
  ui.set_max_width(box, 280);
  const app::AppPtr current = app::app();
  your_reports(ui, list, app::news_client(*current), current->scripted());
  return box;
}

}  // namespace

// Gives name, version and machine in the form "name version (machine)"; complete_body sends it as
// the "OS" entry.
std::string os_description() {
  return std::string(dori_system::platform::kOsName) + " " + dori_system::platform::os_version() + " (" +
         dori_system::platform::machine() + ")";
}

// Ties the send button to both text inputs. The apply at the end is needed because no text has
// changed yet: a summary filled in by the caller enables the button at once, and an empty form
// starts disabled.
void send_rule(Ui& ui, NodeId summary, NodeId description, NodeId send, SendingPtr sending) {
  for (const NodeId input : {summary, description}) {
    ui.on(input, dori_ui::event::kTextChanged,
          [summary, description, send, sending](Ui& u, NodeId) { apply(u, summary, description, send, *sending); });
  }
  apply(ui, summary, description, send, *sending);
}

// The trimmed summary wins and is never cut. Without one, the description's first line is used:
// "\n Crash on join\r\nthen..." becomes "Crash on join". With both blank the title is "Bug
// report", so it is never empty.
std::string title_of(std::string_view summary, std::string_view description) {
  const std::string_view trimmed = dori::unicode_space::trim(summary);
  if (!trimmed.empty()) return std::string(trimmed);
  std::string_view first = dori::unicode_space::trim(description);
  if (first.empty()) return "Bug report";
  // Trimming came first, so this line can't be empty. Without a line feed, find gives npos and the
  // whole text stays.
  first = first.substr(0, first.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  if (const std::optional<std::size_t> cut = dori::utf8::code_point_cut(first, kTitleChars)) {
    return std::string(first.substr(0, *cut)) + "...";
  }
  return std::string(first);
}

// The part of the report that comes from the form alone. complete_body starts from a copy of it
// and may replace "area".
dori_core::Json form_body(std::string_view summary, std::string_view description, std::string_view area) {
  dori_core::Json body = dori_core::Json::object();
  body["kind"] = "bug";
  body["source"] = "launcher";
  body["title"] = title_of(summary, description);
  body["message"] = std::string(dori::unicode_space::trim(description));
  body["area"] = std::string(area);
  return body;
}

void show(Ui& ui, std::optional<std::string> summary, std::optional<dori_core::Json> context,
          std::optional<dori_core::Json> doctor) {
  // Shared by the two action handlers below, which keep it alive after this function returns. Its
  // node ids have to be filled in before send_rule and the handlers use them.
  auto action = std::make_shared<SendAction>();
  action->context = std::move(context);
  action->doctor = std::move(doctor);

  const NodeId chips = area_chips(ui, *action);
  action->summary = ui.text_field(summary.value_or(""), false, "text-field", "TextField");
  ui.set_input_prompt(action->summary, "In one line: what's broken?");
  action->description = ui.text_field("", true, "text-area", "TextArea");
  ui.set_input_prompt(action->description,
                      "What did you do, what happened, what did you expect? Steps to make it happen again help a lot.");
  ui.set_wrap_text(action->description, true);
  // The height in rows is set on the input's own data; both lookups can come back null and are
  // then passed over.
  if (dori_ui::node::Node* n = ui.node(action->description)) {
    if (auto* input = n->kind.get<dori_ui::node::TextInputData>()) input->rows = 5;
  }
  action->attach = ui.check_box("Attach logs and system info (recommended)");
  // Ticked before attached_list adds its handler, so the list and the box start out agreeing.
  ui.set_selected(action->attach, true);
  const NodeId attached = attached_list(ui, action->attach);
  const NodeId privacy = label(ui, "t-muted", "Passwords, tokens and your IP are never part of a report.");
  ui.set_style(privacy, "-fx-font-size: 12px;");
  action->status = label(ui, "settings-row-hint", "", true);
  ui.set_hgrow(action->status, kGrow);
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrow);
  action->send = ui.label(dori_ui::node::kButton, "Button", {"button", "primary-button"}, kSend);
  const NodeId bottom = ui.hbox({action->status, spacer, action->send}, 8);
  ui.set_alignment(bottom, dori_ui::css::Pos::CenterLeft);

  const NodeId form = ui.vbox(
      {label(ui, "error-dialog-title", "Report a bug"),
       label(ui, "t-muted", "Tell us what went wrong - it goes straight to the Dori team."),
       label(ui, "report-label", "What is it about?"), chips, label(ui, "report-label", "What happened?"),
       action->summary, action->description,
       label(ui, "t-muted",
             "A fix can only be as good as the report behind it: how to make it happen again, what you expected, "
             "and a screenshot or clip get it fixed on the first try. If something's missing, we may ask you.",
             true),
       action->attach, attached, privacy, bottom},
      12);
  ui.set_padding(form, {6, 18, 6, 6});
  ui.set_pref_width(form, 520);
  ui.set_hgrow(form, kGrow);
  const NodeId content = ui.hbox({form, aside(ui)}, 0);
  ui.add_class(content, "bug-report");

  send_rule(ui, action->summary, action->description, action->send, action->sending);
  widgets::on_action(ui, action->send, [action](Ui& u) { send(u, *action); });
  // Enter in the summary sends, as the button would.
  widgets::on_action(ui, action->summary, [action](Ui& u) { send(u, *action); });

  dialog::DialogHandle handle = dialog::build(ui, app::close_only_spec("Report a bug", content));
  app::show_over_shell(ui, handle);
  // Comes after the dialog is shown, so the summary is already part of what is on screen.
  ui.focus(action->summary);
}

// Ends an attempt. Success leaves kSent, which keeps the button disabled for the rest of the
// dialog's life; failure goes back to kNotYet, so the same form can be sent again.
void show_result(Ui& ui, NodeId status, NodeId send, Sending& sending, const dori::Result<std::string>& result) {
  sending = result ? Sending::kSent : Sending::kNotYet;
  // The dialog may have been closed while the upload ran. The state above is written first because
  // it doesn't depend on the nodes.
  if (!ui.live(status) || !ui.live(send)) return;
  if (result) {
    ui.set_text(status, "Thanks! Report #" + *result + " reached the Dori team.");
    ui.set_text(send, "Sent");
    ui.set_disable(send, true);
    return;
  }
  ui.set_disable(send, false);
  ui.set_text(status, "Couldn't send it: " + result.error().text());
}

}  // namespace dori_launcher::screens::bug_report
