// The poll editor's dialog: the form built from the poll, the buttons'
// handler, and the save and delete requests.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/news_ui/scroll.hpp"
#include "dori/launcher/screens/news/poll_editor.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/news/poll_editor/status.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::poll_editor {

using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

namespace {

// These texts identify the buttons as well as caption them: sending_buttons() and on_button() find
// a button by its label and code. The dialog's button list must use the same constants, or a press
// would no longer be matched.
constexpr const char* kCreate = "Create poll";
constexpr const char* kSave = "Save";
constexpr const char* kCancel = "Cancel";
constexpr const char* kDelete = "Delete poll";
// Milliseconds, the unit of clock::now_millis(), so a choice's length can be added to the current
// time as it is.
constexpr std::int64_t kDay = 86'400'000;

// The end choices after "Keep current end date", with their length from
// now (0: never ends).
struct EndChoice {
  const char* item;
  std::int64_t after;
};
// The order matters: open() adds the items to the combo box in this sequence, and chosen_end()
// turns the selected index back into an entry here. A month counts as 30 days.
constexpr EndChoice kEnds[] = {{"Never ends", 0},        {"1 day", kDay},          {"3 days", 3 * kDay},
                               {"1 week", 7 * kDay},     {"2 weeks", 14 * kDay},   {"1 month", 30 * kDay}};
// An index into kEnds. It is also the combo box's index for a new poll, since that list has no
// "Keep current end date" in front.
constexpr std::size_t kNewPollEnd = 3;  // "1 week"

constexpr double kFormWidth = 460;
constexpr double kViewportWidth = 480;
constexpr double kViewportHeight = 560;
constexpr double kViewportShare = 0.62;

NodeId single_line(Ui& ui, const std::string& text) { return ui.text_field(text, false, "text-field", "TextField"); }

NodeId look_button(Ui& ui, const char* text, const char* cls, std::function<void(Ui&)> action) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  widgets::on_action(ui, button, std::move(action));
  return button;
}

// The poll's end when it has one: an integer above 0.
std::int64_t kept_end(const std::optional<Json>& poll) {
  // No poll, no end and a negative end all give 0, which open() and chosen_end() read as having no
  // end to keep.
  return poll ? std::max<std::int64_t>(news_ui::integer_key(*poll, "closesAt"), 0) : 0;
}

// One text per option, in the poll's order, filled up with empty ones to at least two: a new poll
// starts with two empty fields. An option without a text keeps its place as an empty field.
std::vector<std::string> answer_texts(const std::optional<Json>& poll) {
  std::vector<std::string> texts;
  if (const Json* options = poll ? news_ui::array_key(*poll, "options") : nullptr) {
    for (const Json& option : *options) texts.push_back(news_ui::text_key(option, "text").value_or(""));
  }
  while (texts.size() < 2) texts.emplace_back();
  return texts;
}

// Enter in the details adds a line and Enter in a field that adds an
// answer adds one: neither also presses the dialog's default button.
void keep_enter_in_form(Ui& ui, NodeId form_box, const Form& form) {
  // The handler sits on the box around the fields, so it needs no wiring per field. It holds the
  // shared form and searches the adders at each key press, so it sees the list as it is then.
  ui.add_event_handler(form_box, dori_ui::event::EventType::KeyPressed,
                       [form](Ui& u, dori_ui::event::InputEvent& e) {
                         if (e.key != dori_ui::event::key::kEnter) return;
                         const dori_ui::node::Node* n = u.node(e.target);
                         const auto* input = n ? n->kind.get<dori_ui::node::TextInputData>() : nullptr;
                         if (!input) return;
                         const bool adds = std::find(form->adders.begin(), form->adders.end(), e.target) !=
                                           form->adders.end();
                         // A single-line field that isn't among the adders leaves the key
                         // unconsumed, so Enter there still gets through to the dialog.
                         if (input->multiline || adds) e.consumed = true;
                       });
}

// A window 800 high gives 496; one 1000 high would give 620 and is capped at 560. The cap is also
// the answer when the shell's window isn't in the list.
double viewport_height(const Ui& ui) {
  const std::size_t window = app::app()->shell_handles().window;
  if (window >= ui.windows().size()) return kViewportHeight;
  return std::min(kViewportShare * ui.windows()[window].height, kViewportHeight);
}

// The dialog's Save (or Create) and Delete poll.
std::vector<NodeId> sending_buttons(const Editor& editor) {
  // The caption depends on whether the editor was opened with a poll, as in open(). Cancel is not
  // collected, so it stays usable while a request runs.
  const char* save = editor.poll ? kSave : kCreate;
  std::vector<NodeId> out;
  for (const dialog::BarButton& b : *editor.buttons) {
    if ((b.code == 'O' && b.label == save) || (b.code == 'L' && b.label == kDelete)) out.push_back(b.node);
  }
  return out;
}

// Holds Save and Delete while one of them is on its way, so the poll never
// gets a second delete nor a save while it is being deleted; false when one
// is on its way already.
bool hold_sends(Ui& ui, const Editor& editor) {
  const std::vector<NodeId> buttons = sending_buttons(editor);
  // The buttons are checked before one is disabled, so a refused call changes nothing. A button
  // that is gone counts as held, which stops a request from a dialog that has closed.
  if (std::any_of(buttons.begin(), buttons.end(), [&ui](NodeId b) { return !ui.live(b) || ui.node(b)->disabled; })) {
    return false;
  }
  for (const NodeId b : buttons) ui.set_disable(b, true);
  return true;
}

// Undoes hold_sends() after a failure so that the request can be tried again. A success doesn't
// come here, as the dialog closes then.
void let_sends_go(Ui& ui, const Editor& editor) {
  for (const NodeId b : sending_buttons(editor)) widgets::let_go(ui, b);
}

void close_and_show_news(Ui& ui, const Editor& editor) {
  // on_button() returned false for Save and Delete and left the dialog open, so it is closed from
  // here once the service has accepted the request.
  dialog::Dialog::close(editor.popup, editor.on_result, ui, std::nullopt);
  show(app::app(), ui);
}

// Sends the body to the path, Save and Delete held meanwhile; a success
// closes the editor and reopens News.
void send(Ui& ui, const Editor& editor, const char* path, Json body) {
  // The client, path and body are captured up front, so the task reads nothing from the form. Of
  // the path just the pointer is kept: callers must pass text that outlives the request, as the
  // string literals in save() and delete_poll() do.
  kit::run(
      ui,
      [client = app::news_client(*app::app()), path, body = std::move(body)]() -> kit::Outcome<Json> {
        // A string returned from the task reaches the failure handler, a Json the success handler.
        // Having no client takes the same way as a failed request, so the held buttons are let go
        // then too.
        if (!client) return std::string(view::kUnreachable);
        dori_net::social::StoreResult<Json> reply = dori_net::social::news_api::post_json(*client, path, body);
        if (!reply) return std::move(reply.error().message);
        return std::move(*reply);
      },
      [editor](Ui& u, const Json&) { close_and_show_news(u, editor); },
      [editor](Ui& u, const std::string& failure) {
        let_sends_go(u, editor);
        show_failure(u, editor.form, failure);
      });
}

void save(Ui& ui, const Editor& editor) {
  if (!hold_sends(ui, editor)) return;
  ui.set_text(editor.form->status, "Saving...");
  // The body is built now, from the fields and the current time, so typing while the request runs
  // doesn't change what is sent.
  send(ui, editor, "/v1/admin/news/poll", save_body(ui, editor, dori::clock::now_millis()));
}

// The buttons aren't held while the question is open. delete_poll() holds them once the answer is
// yes, so turning the question down leaves the editor as it was.
void confirm_delete(Ui& ui, const Editor& editor) {
  app::confirm(ui, "Delete this poll?", "Delete this poll?", "Its votes are deleted too.",
               [editor](Ui& u) { delete_poll(u, editor); });
}

}  // namespace

// Builds the fields from the poll, wraps them in a dialog and shows it. The returned Editor and
// the copy kept by the button handler point to the same form state.
Editor open(Ui& ui, const std::optional<Json>& poll) {
  Editor editor;
  editor.poll = poll;
  // Takes the place of a missing poll, so the reads below find no keys and fall back to their
  // defaults without a test for each field.
  const Json none = Json::object();
  const Json& read = poll ? *poll : none;
  editor.question = single_line(ui, news_ui::text_key(read, "question").value_or(""));
  ui.set_input_prompt(editor.question, "Question - e.g. \"What should we add next?\"");
  editor.details = ui.text_field(news_ui::text_key(read, "description").value_or(""), true, "text-area", "TextArea");
  ui.set_input_prompt(editor.details, "Details (optional)");
  if (dori_ui::node::Node* n = ui.node(editor.details)) {
    if (auto* input = n->kind.get<dori_ui::node::TextInputData>()) input->rows = 2;
  }
  ui.set_wrap_text(editor.details, true);

  // Shared by the handlers below and by the editor's copies, so a picture or answer changed by one
  // of them is what save_body() later reads.
  const Form form = std::make_shared<FormState>();
  form->picture = news_ui::text_key(read, "image");
  form->picture_holder = ui.stack_pane({});
  form->status = widgets::text_label(ui, "settings-row-hint", "");
  form->answers_box = ui.vbox({}, 6);
  form->add_button = ui.button("+ Answer");
  ui.add_class(form->add_button, "mini-button");
  editor.form = form;
  // Reads the picture and fills its holder, so both must be set by now.
  show_image(ui, form);

  const NodeId add_image = look_button(ui, "Add image...", "glass-button", [form](Ui& u) { pick_image(u, form); });
  const NodeId remove_image = look_button(ui, "Remove image", "ghost-button", [form](Ui& u) { clear_image(u, form); });

  for (const std::string& text : answer_texts(poll)) form->answers.push_back(single_line(ui, text));
  render_answers(ui, form);
  widgets::on_action(ui, form->add_button, [form](Ui& u) { add_answer(u, form); });
  // A poll that arrives with the full number of answers opens with the button already off.
  ui.set_disable(form->add_button, form->answers.size() >= kMaxAnswers);

  editor.multi = ui.check_box("Allow picking more than one answer");
  ui.set_selected(editor.multi, news_ui::flag_key(read, "multi"));
  editor.results = ui.check_box("Show results before people vote");

  editor.closes_at = kept_end(poll);
  std::vector<std::string> items;
  if (editor.closes_at > 0) items.emplace_back("Keep current end date");
  for (const EndChoice& end : kEnds) items.emplace_back(end.item);
  editor.ends = ui.combo_box(items);
  // For an existing poll, index 0 is "Keep current end date" if it has an end and "Never ends" if
  // it has none, so leaving the box alone keeps the end as it was.
  ui.select(editor.ends, poll ? 0 : kNewPollEnd);

  editor.closed = ui.check_box("Ended (no more votes)");
  ui.set_selected(editor.closed, news_ui::flag_key(read, "closed"));
  if (poll) {
    ui.insert_child(form->answers_box, Ui::kEnd,
                    widgets::text_label(ui, "settings-row-hint", "Changing the number of answers resets the votes."));
  }

  const NodeId picture_row = ui.hbox({add_image, remove_image}, 8);
  const NodeId end_row = ui.hbox({widgets::text_label(ui, "label", "Ends"), editor.ends}, 8);
  for (const NodeId row : {picture_row, end_row}) ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  const NodeId form_box = ui.vbox({editor.question, editor.details, picture_row, form->picture_holder,
                                   widgets::text_label(ui, "label", "Answers"), form->answers_box, form->add_button,
                                   editor.multi, editor.results, end_row, editor.closed, form->status},
                                  10);
  ui.set_pref_width(form_box, kFormWidth);
  ui.set_padding(form_box, {0, 10, 0, 0});
  keep_enter_in_form(ui, form_box, form);

  const NodeId scroll = news_ui::column_scroll(ui, form_box);
  if (dori_ui::node::Node* n = ui.node(scroll)) {
    if (auto* pane = n->kind.get<dori_ui::node::ScrollPaneData>()) {
      pane->pref_viewport_width = kViewportWidth;
      pane->pref_viewport_height = viewport_height(ui);
    }
  }
  // The viewport's size was written straight into the pane's data above, so the layout is
  // requested here.
  ui.request_layout(scroll);

  dialog::DialogSpec spec;
  spec.title = poll ? "Edit poll" : "New poll";
  spec.header = poll ? "Edit poll" : "Ask the community";
  spec.custom_content = scroll;
  if (poll) {
    spec.buttons = {{kSave, 'O'}, {kCancel, 'C'}, {kDelete, 'L'}};
  } else {
    spec.buttons = {{kCreate, 'O'}, {kCancel, 'C'}};
  }
  dialog::DialogHandle handle = dialog::build(ui, spec);
  if (const std::optional<NodeId> remove = handle.button(kDelete, 'L')) ui.add_class(*remove, "danger-ghost-button");
  // These must be set before the handler below copies the editor: hold_sends() needs the buttons,
  // and close_and_show_news() needs the popup and on_result.
  editor.popup = handle.popup;
  editor.on_result = handle.on_result;
  editor.buttons = handle.buttons;
  editor.pane = handle.pane;
  *handle.on_button = std::make_shared<const dialog::ButtonCallback>(
      [editor](Ui& u, const dialog::DialogButton& pressed) { return on_button(u, editor, pressed); });
  app::show_over_shell(ui, handle);
  return editor;
}

// Gives the end in milliseconds, 0 for a poll that never ends. No selection counts as index 0.
std::int64_t chosen_end(const Ui& ui, const Editor& editor, std::int64_t now_ms) {
  const bool keeps = editor.closes_at > 0;
  const std::size_t at = ui.selected_index(editor.ends).value_or(0);
  if (keeps && at == 0) return editor.closes_at;
  // With an end to keep, the list is shifted by one: index 4 becomes entry 3, "1 week". Index 0
  // has returned above in that case, so the subtraction can't wrap.
  const std::size_t choice = at - (keeps ? 1 : 0);
  if (choice >= std::size(kEnds) || kEnds[choice].after == 0) return 0;
  // A negative time counts as 0, so the sum stays above zero and can't be taken for "never ends".
  return std::max<std::int64_t>(now_ms, 0) + kEnds[choice].after;
}

Json save_body(const Ui& ui, const Editor& editor, std::int64_t now_ms) {
  Json body = Json::object();
  if (editor.poll) {
    // The id tells the service which poll to change; a new poll's body has none.
    if (const std::optional<std::string> id = news_ui::text_key(*editor.poll, "id")) body["id"] = *id;
  }
  body["question"] = ui.text(editor.question);
  body["description"] = ui.text(editor.details);
  // Without a picture the key is left out, which is how a picture removed by clear_image() shows
  // in the body.
  if (editor.form->picture) body["image"] = *editor.form->picture;
  Json options = Json::array();
  for (const NodeId field : editor.form->answers) {
    std::string text = ui.text(field);
    // Blank answers are dropped and the rest close up: "Red", "", "Blue" is sent as "Red", "Blue".
    // The kept texts are sent as typed, surrounding spaces included.
    if (!dori::unicode_space::is_blank(text)) options.push_back(std::move(text));
  }
  body["options"] = std::move(options);
  body["multi"] = widgets::is_selected(ui, editor.multi);
  body["showResults"] = widgets::is_selected(ui, editor.results) ? "always" : "after_vote";
  body["closesAt"] = chosen_end(ui, editor, now_ms);
  body["closed"] = widgets::is_selected(ui, editor.closed);
  return body;
}

// True lets the dialog close, false keeps it open. Save and Delete return false because their
// requests are still to be answered, and a failure is shown in the form's status line.
bool on_button(Ui& ui, const Editor& editor, const dialog::DialogButton& pressed) {
  if (pressed.label == kCancel && dialog::is_cancel_code(pressed.code)) return true;
  if (pressed.label == kDelete && pressed.code == 'L') {
    confirm_delete(ui, editor);
    return false;
  }
  save(ui, editor);
  return false;
}

void delete_poll(Ui& ui, const Editor& editor) {
  // The question was open for a while, so the buttons are tested again here: a save may have been
  // started meanwhile.
  if (!hold_sends(ui, editor)) return;
  Json body = Json::object();
  body["id"] = editor.poll ? news_ui::text_key(*editor.poll, "id").value_or("") : "";
  send(ui, editor, "/v1/admin/news/poll/delete", std::move(body));
}

}  // namespace dori_launcher::screens::news::poll_editor
