#pragma once
// The staff's poll editor: a modal dialog over the main window with the
// question, details, an optional picture uploaded to the service, two to
// ten answers, the voting options and the end time. Saving sends the whole
// poll and reopens News; an existing poll can also be deleted there. The
// editor checks nothing itself: what the service refuses shows in the
// form's status line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::poll_editor {

using dori_core::Json;
using dori_ui::node::NodeId;

// The most answers "+ Answer" makes (a poll may come with more).
inline constexpr std::size_t kMaxAnswers = 10;

// One open editor's form, shared by its handlers and the completions of its
// requests; only touched on the UI thread.
struct FormState {
  // The picture's name on the service, if any.
  std::optional<std::string> picture;
  // The answer fields in order.
  std::vector<NodeId> answers;
  NodeId picture_holder;
  NodeId status;
  NodeId answers_box;
  NodeId add_button;
  // The fields that were the last one once: Enter there adds an answer.
  std::vector<NodeId> adders;
};
using Form = std::shared_ptr<FormState>;

// What the dialog's button handler holds. Never the dialog's own button
// slot: that would keep the dialog alive through its handler.
struct Editor {
  std::optional<Json> poll;  // none for a new poll
  dori_ui::dialog::PopupCell popup;
  dori_ui::dialog::ResultCell on_result;
  std::shared_ptr<const std::vector<dori_ui::dialog::BarButton>> buttons;
  NodeId pane;
  Form form;
  NodeId question;
  NodeId details;
  NodeId multi;
  NodeId results;
  NodeId ends;
  NodeId closed;
  // The poll's end when it had one (above 0), else 0.
  std::int64_t closes_at = 0;
};

// Builds the editor on a copy of the poll (none: a new poll) and shows it
// over the main window; the shell must exist. UI thread.
Editor open(dori_ui::ui::Ui& ui, const std::optional<Json>& poll);

// Adds an empty answer field while there are fewer than ten, focused; then
// "+ Answer" is disabled at ten or more.
void add_answer(dori_ui::ui::Ui& ui, const Form& form);
// Builds the answer rows anew from the fields (the old rows and the hint
// under them go): prompts "Answer {}", Enter in the last field adds one,
// the remove buttons disabled below three answers.
void render_answers(dori_ui::ui::Ui& ui, const Form& form);
// Takes the field out of the answers and builds the rows anew.
void remove_answer(dori_ui::ui::Ui& ui, const Form& form, NodeId field);

// The picture holder shows the named picture, or nothing without a name.
void show_image(dori_ui::ui::Ui& ui, const Form& form);
// "Add image...": a picture file chosen in the open dialog is uploaded.
// Nothing happens when no file is chosen (or no dialog can show).
void pick_image(dori_ui::ui::Ui& ui, const Form& form);
// Reads the file and uploads it on a background task; a success keeps the
// decoded picture in the news picture cache and shows it, a failure shows
// in the status line. The later completion wins.
void upload_picture(dori_ui::ui::Ui& ui, const Form& form, std::string path);
// "Remove image": the next save sends no picture.
void clear_image(dori_ui::ui::Ui& ui, const Form& form);

// The end the combo box's choice gives at the wall time `now_ms`.
std::int64_t chosen_end(const dori_ui::ui::Ui& ui, const Editor& editor, std::int64_t now_ms);
// The save request's body from the form at the wall time `now_ms`.
Json save_body(const dori_ui::ui::Ui& ui, const Editor& editor, std::int64_t now_ms);

// The dialog's button handler: "Cancel" closes, "Delete poll" asks first,
// the other button saves; true when the dialog is to close.
bool on_button(dori_ui::ui::Ui& ui, const Editor& editor, const dori_ui::dialog::DialogButton& pressed);
// After "OK" in the delete confirmation: deletes the poll on the service
// and reopens News, or shows the failure in the status line.
void delete_poll(dori_ui::ui::Ui& ui, const Editor& editor);

}  // namespace dori_launcher::screens::news::poll_editor
