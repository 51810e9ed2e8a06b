/*
 * Fetches the questions asked about a player's reports, keeps the last list in one per-thread
 * state and opens a dialog to answer them. check starts a background fetch whose result lands in
 * after_check, which stores the list, refreshes the bell and opens at most one dialog through
 * show. show clears the unread flag in the list and on the service, then builds the messages and
 * the answer field. send_answer posts the text on a worker and redraws the messages from the
 * reply. Workers get copies of the client, the id and the text, as the state is reachable only
 * from its own thread.
 */
#include "dori/launcher/screens/tester/report_questions.hpp"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/servers/discover/partner.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/thread.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::report_questions {

namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using Client = dori_net::social::news_api::Client;
namespace dialog = dori_ui::dialog;

constexpr const char* kUnreachable = "Couldn't reach the Dori server";
constexpr std::uint8_t kGrow = 2;

// The questions of the last check, the keys of those opened by themselves
// and whether a questions dialog is open: the UI thread's, for the run.
struct State {
  // Replaced whole by a successful check or by set_threads; show changes the unread flags in
  // place.
  std::vector<Json> questions;
  // Filled by after_check alone and never emptied, so a question opens by itself again only under
  // a new key.
  std::set<std::string> shown;
  // Raised by show and dropped by the dialog's result handler; while it is true after_check opens
  // nothing.
  bool open = false;
};

// Being thread_local, a call from a worker would give that worker its own empty state, so this is
// for UI callbacks only.
State& state() {
  thread_local State s;
  return s;
}

// The pointer leads into the question itself, which has to outlive it; null stands for a missing
// or non-array thread.
const Json* thread_of(const Json& question) {
  if (!question.is_object()) return nullptr;
  const auto it = question.find("thread");
  return it != question.end() && it->is_array() ? &*it : nullptr;
}

using screens::discover::text_of;

bool unread(const Json& question) { return screens::discover::flag_of(question, "unread"); }

// The thread's length is part of the key, so "7:2" becomes "7:3" once a message is added and the
// question counts as new again. A missing thread counts as 0.
std::string key_of(const Json& question) {
  const Json* thread = thread_of(question);
  return text_of(question, "id") + ":" + std::to_string(thread ? thread->size() : 0);
}

// The client with the session's token, none while the player is signed out
// of the service.
std::optional<Client> signed_in_client(const app::App& app) {
  // The order matters: each test guards the dereference that follows it.
  if (!app.net() || !app.net()->core || !app.net()->core->token->get()) return std::nullopt;
  return app::news_client(app);
}

dori::Result<std::vector<Json>> fetch(const std::optional<Client>& client) {
  if (!client) return dori::Error(kUnreachable);
  auto questions = bug_report::get_list(*client, "/v1/reports/questions", "questions");
  if (!questions) return questions.error();
  std::vector<Json> out;
  for (Json& q : *questions) out.push_back(std::move(q));
  return out;
}

bool main_window_active(const app::App& app, const Ui& ui) {
  if (!app.has_shell()) return false;
  // The bounds test below guards the stored index. A minimized or unfocused window counts as
  // inactive, so no dialog opens by itself while the player is elsewhere.
  const std::size_t index = app.shell_handles().window;
  if (index >= ui.windows().size()) return false;
  const auto& window = ui.windows()[index];
  return window.open && !window.minimized && window.system_focus;
}

void after_check(const app::AppPtr& app, Ui& ui, dori::Result<std::vector<Json>> result) {
  if (!result) {
    // A failed check leaves the earlier questions, and the bell, as they were.
    log_info("Report questions: " + result.error().text());
    return;
  }
  // Stored before the bell is refreshed, so that threads() already gives the new list by then.
  state().questions = std::move(*result);
  shell::refresh_bell(app, ui);
  for (const Json& question : state().questions) {
    if (!question.is_object() || !unread(question)) continue;
    const std::string key = key_of(question);
    if (state().shown.contains(key)) continue;
    // A question that can't open now isn't put into shown, so a later check considers it again.
    if (!state().open && main_window_active(*app, ui)) {
      state().shown.insert(key);
      // The question is an element of the stored list, which show edits in place; replacing the
      // list inside show would leave this reference dangling.
      show(app, ui, question);
    }
    // Only the first new one is considered.
    return;
  }
}

// The dialog's handles and the question it answers.
struct Answer {
  std::string id;
  // None when the player was signed out as the dialog opened; sending then ends in the unreachable
  // error.
  std::optional<Client> client;
  NodeId field;
  NodeId send;
  NodeId hint;
  NodeId messages;
  NodeId scroll;
  // An answer is on its way: typing leaves Send disabled until it ends.
  std::shared_ptr<bool> sending = std::make_shared<bool>(false);
};

// Posted as a task and not done in place, since show calls this before its dialog is even built.
void scroll_to_end_later(Ui& ui, NodeId scroll) {
  ui.post_task([scroll](Ui& u) { widgets::scroll_to_end(u, scroll); }, "report-questions-scroll");
}

// The raw text decides here, so blanks alone enable Send; send_answer trims them and stops.
void enable_send(Ui& ui, const Answer& a) { ui.set_disable(a.send, *a.sending || ui.text(a.field).empty()); }

// There are three outcomes: an error when nothing was sent, the updated thread when the reply
// lists this id, and an empty optional when the answer went out but the reply shows no thread for
// it.
dori::Result<std::optional<Json>> post_answer(const std::optional<Client>& client, const std::string& id,
                                              const std::string& text) {
  if (!client) return dori::Error(kUnreachable);
  Json body = Json::object();
  body["id"] = id;
  body["text"] = text;
  auto reply = dori_net::social::news_api::post_json(*client, "/v1/reports/reply", body);
  if (!reply) return dori::Error(reply.error().message);
  if (reply->is_object() && reply->contains("questions") && (*reply)["questions"].is_array()) {
    for (const Json& q : (*reply)["questions"]) {
      if (!q.is_object() || text_of(q, "id") != id) continue;
      if (const Json* thread = thread_of(q)) return std::optional<Json>(*thread);
    }
  }
  return std::optional<Json>();
}

// The Answer is const, yet the flag behind its shared pointer can still be set, and the callbacks
// all see that one flag.
void send_answer(Ui& ui, const std::shared_ptr<const Answer>& a) {
  const std::string text(dori::unicode_space::trim(ui.text(a->field)));
  const dori_ui::node::Node* button = ui.node(a->send);
  if (text.empty() || !button || button->disabled || *a->sending) return;
  *a->sending = true;
  // The flag is already up here, so a keystroke that runs enable_send can't bring the button back.
  ui.set_disable(a->send, true);
  ui.set_text(a->hint, "Sending...");
  widgets::background(
      ui, [client = a->client, id = a->id, text] { return post_answer(client, id, text); },
      [a](Ui& u, dori::Result<std::optional<Json>> result) {
        *a->sending = false;
        // The dialog may have been closed while the answer was on its way; its nodes are then left
        // alone.
        if (!u.live(a->field)) return;
        if (!result) {
          u.set_text(a->hint, "Couldn't send it: " + result.error().text());
        } else {
          // Emptied on success only, so after a failure the text is still there to send again.
          u.set_input_text(a->field, "");
          u.set_text(a->hint, "Sent - thanks! The team sees it right away.");
          if (*result) {
            fill_thread(u, a->messages, **result);
            scroll_to_end_later(u, a->scroll);
          }
        }
        // Runs last, because it reads the field as the outcome left it: empty keeps Send disabled,
        // a kept text enables it.
        enable_send(u, *a);
      });
}

// Nobody waits for this post and its result is dropped. The arguments come by value because the
// detached thread outlives the call.
void mark_read(std::optional<Client> client, std::string id) {
  if (!client) return;
  const dori::Status started = dori::thread::spawn_detached("", [client = std::move(*client), id = std::move(id)] {
    Json body = Json::object();
    body["id"] = id;
    (void)dori_net::social::news_api::post_json(client, "/v1/reports/read", body);
  });
  if (!started) throw std::runtime_error("failed to spawn thread: " + started.error().text());
}

}  // namespace

void check(const app::AppPtr& app, Ui& ui) {
  std::optional<Client> client = signed_in_client(*app);
  if (!client) return;
  // A weak pointer, so a running fetch doesn't keep the app alive; if it is gone by then, the
  // result is dropped.
  std::weak_ptr<app::App> weak = app;
  widgets::background(
      ui, [client = std::move(client)] { return fetch(client); },
      [weak](Ui& u, dori::Result<std::vector<Json>> result) {
        if (const app::AppPtr owner = weak.lock()) after_check(owner, u, std::move(result));
      });
}

// This refers to the live list, which the next check overwrites; copy it to keep it.
const std::vector<Json>& threads() { return state().questions; }

// Only stores: the bell and the dialog are left to the caller, unlike in after_check.
void set_threads(std::vector<Json> threads) { state().questions = std::move(threads); }

bool any_unread(const std::vector<Json>& threads) {
  for (const Json& thread : threads) {
    if (unread(thread)) return true;
  }
  return false;
}

bool dialog_open() { return state().open; }

// Replaces all rows of the box, so it serves both the first fill and the redraw after an answer.
void fill_thread(Ui& ui, NodeId box, const Json& messages) {
  std::vector<NodeId> rows;
  for (const Json& message : messages) {
    const bool staff = text_of(message, "from") == "team";
    std::string author = "You";
    if (staff) {
      const std::string name(dori::unicode_space::trim(text_of(message, "name")));
      author = name.empty() ? "Dori team" : text_of(message, "name") + " \u00b7 Dori team";
    }
    const NodeId from = widgets::text_label(ui, "t-muted", author);
    ui.set_style(from, "-fx-font-size: 11px;");
    const NodeId said = widgets::classed_label(ui, {"label"}, text_of(message, "text"), true);
    const NodeId bubble = ui.vbox({from, said}, 3);
    // At 380 of the dialog's 500 a bubble leaves room beside it, so its left or right place tells
    // who wrote it.
    ui.set_max_width(bubble, 380);
    ui.set_style(bubble, std::string("-fx-padding: 8 11; -fx-background-radius: 10; -fx-background-color: ") +
                             (staff ? "rgba(255,255,255,0.07)" : "rgba(229,72,77,0.28)") + ";");
    const NodeId row = ui.hbox({bubble}, 8);
    ui.set_alignment(row, staff ? dori_ui::css::Pos::CenterLeft : dori_ui::css::Pos::CenterRight);
    rows.push_back(row);
  }
  ui.replace_children(box, rows);
}

void show(const app::AppPtr& app, Ui& ui, const Json& question) {
  state().open = true;
  const std::string id = text_of(question, "id");
  // Cleared in the stored list by id, since the question passed in may be a copy from elsewhere.
  // This comes before the bell's refresh.
  for (Json& stored : state().questions) {
    if (stored.is_object() && text_of(stored, "id") == id) stored["unread"] = false;
  }
  shell::refresh_bell(app, ui);
  const std::optional<Client> client = signed_in_client(*app);
  mark_read(client, id);

  auto a = std::make_shared<Answer>();
  a->id = id;
  a->client = client;
  a->messages = ui.vbox({}, 8);
  if (const Json* thread = thread_of(question)) fill_thread(ui, a->messages, *thread);
  a->scroll = ui.scroll_pane(a->messages);
  ui.add_class(a->scroll, "edge-to-edge");
  ui.set_fit_to_width(a->scroll);
  // A preferred height, so that a long thread scrolls and doesn't stretch the dialog.
  if (auto* data = ui.node(a->scroll)->kind.get<dori_ui::node::ScrollPaneData>()) data->pref_viewport_height = 220;
  a->field = ui.text_field("", true, "text-area", "TextArea");
  ui.set_wrap_text(a->field, true);
  if (auto* input = ui.node(a->field)->kind.get<dori_ui::node::TextInputData>()) input->rows = 4;
  ui.set_input_prompt(a->field, "Your answer - every detail helps us fix it");
  a->hint = widgets::text_label(ui, "settings-row-hint", "Your answer goes straight to the team working on it.", true);
  ui.set_hgrow(a->hint, kGrow);
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrow);
  a->send = ui.label(dori_ui::node::kButton, "Button", {"button", "primary-button"}, "Send answer");
  const NodeId bottom = ui.hbox({a->hint, spacer, a->send}, 8);
  ui.set_alignment(bottom, dori_ui::css::Pos::CenterLeft);
  const NodeId about =
      widgets::text_label(ui, "t-muted", "About your report \"" + text_of(question, "title") + "\"", true);
  const NodeId content = ui.vbox(
      {widgets::text_label(ui, "error-dialog-title", "Message from the Dori team"), about, a->scroll, a->field, bottom},
      12);
  ui.set_pref_width(content, 500);
  ui.add_class(content, "report-question");

  // Filled in completely above, then shared as const by the callbacks, which keep it alive.
  const std::shared_ptr<const Answer> answer = a;
  ui.on(a->field, dori_ui::event::kTextChanged, [answer](Ui& u, NodeId) { enable_send(u, *answer); });
  enable_send(ui, *answer);
  widgets::on_action(ui, a->send, [answer](Ui& u) { send_answer(u, answer); });
  scroll_to_end_later(ui, a->scroll);

  // The result handler set on this handle lowers the open flag; without it no later question would
  // open by itself.
  dialog::DialogHandle handle = dialog::build(ui, app::close_only_spec("A question about your report", content));
  *handle.on_result = [](Ui&, dialog::DialogResult) { state().open = false; };
  app::show_over_shell(ui, handle);
  ui.focus(a->field);
}

}  // namespace dori_launcher::screens::report_questions
