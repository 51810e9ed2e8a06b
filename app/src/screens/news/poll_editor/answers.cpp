// The answer rows of the poll editor: one text field with its remove
// button per answer, rebuilt whenever an answer comes or goes.

#include <algorithm>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/poll_editor.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::poll_editor {

using dori_ui::ui::Ui;

namespace {

// Fewer answers than this and none can be removed.
constexpr std::size_t kRemovableFrom = 3;

void update_add_button(Ui& ui, const Form& form) {
  ui.set_disable(form->add_button, form->answers.size() >= kMaxAnswers);
}

}  // namespace

void render_answers(Ui& ui, const Form& form) {
  for (const NodeId field : form->answers) ui.detach(field);
  const std::size_t n = form->answers.size();
  std::vector<NodeId> rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const NodeId field = form->answers[i];
    ui.set_input_prompt(field, "Answer " + std::to_string(i + 1));
    if (i + 1 == n) {
      widgets::on_action(ui, field, [form](Ui& u) { add_answer(u, form); });
      if (std::find(form->adders.begin(), form->adders.end(), field) == form->adders.end()) {
        form->adders.push_back(field);
      }
    }
    ui.set_hgrow(field, dori_ui::layout::kGrowAlways);
    const NodeId remove = ui.button("✕");
    ui.add_class(remove, "mini-button");
    ui.set_disable(remove, n < kRemovableFrom);
    widgets::on_action(ui, remove, [form, field](Ui& u) { remove_answer(u, form, field); });
    const NodeId row = ui.hbox({field, remove}, 6);
    ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
    rows.push_back(row);
  }
  // The old rows go with their buttons, and the hint under them with them.
  ui.replace_children(form->answers_box, rows);
}

void add_answer(Ui& ui, const Form& form) {
  if (form->answers.size() < kMaxAnswers) {
    const NodeId field = ui.text_field("", false, "text-field", "TextField");
    form->answers.push_back(field);
    render_answers(ui, form);
    ui.focus(field);
  }
  update_add_button(ui, form);
}

void remove_answer(Ui& ui, const Form& form, NodeId field) {
  std::erase(form->answers, field);
  std::erase(form->adders, field);
  render_answers(ui, form);
  update_add_button(ui, form);
}

}  // namespace dori_launcher::screens::news::poll_editor
