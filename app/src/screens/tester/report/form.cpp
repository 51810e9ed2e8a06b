// The tester report form: its layout, the kind chips, and the handlers of
// its buttons and of files dragged onto it.

#include <memory>
#include <string>
#include <utility>

#include "dori/launcher/screens/tester/report.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::report {
namespace {

using dori_ui::css::Pos;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::layout::kGrowAlways;
using dori_ui::ui::Ui;
namespace lists = screens::tester::lists;

// The combo box offers these in the order given here.
constexpr const char* kAreas[] = {"Launcher", "Game",  "Title Screen", "HUD & Modules", "Cosmetics",
                                  "Performance", "Clips & Rewind", "Friends & Party", "Store", "Dori World",
                                  "Installer & Updates"};

// set_classes replaces the whole class list, so the chosen chip takes the primary look and the
// other loses it in one step. `self` is always the chip that was pressed.
void pick_kind(Ui& ui, const FormPtr& form, const std::string& kind, NodeId self, NodeId other) {
  form->kind = kind;
  ui.set_classes(self, {"button", "primary-button"});
  ui.set_classes(other, {"button", "ghost-button"});
}

NodeId kind_chips(Ui& ui, const FormPtr& form) {
  // "Bug" starts out highlighted because make_form sets the kind to "bug" for a form without a
  // prefill. The two have to agree, since no press has happened yet.
  const NodeId bug = lists::classed_button(ui, "Bug", {"button", "primary-button"});
  const NodeId idea = lists::classed_button(ui, "Suggestion", {"button", "ghost-button"});
  widgets::on_action(ui, bug, [form, bug, idea](Ui& u) { pick_kind(u, form, "bug", bug, idea); });
  // The chips change places compared with the line above: the pressed one goes first.
  widgets::on_action(ui, idea, [form, bug, idea](Ui& u) { pick_kind(u, form, "suggestion", idea, bug); });
  return ui.hbox({bug, idea}, 8);
}

// Fills in form->drop_message, form->chips and form->drop, the nodes that on_files_dropped and
// render_chips work on later.
NodeId drop_zone(Ui& ui, const FormPtr& form) {
  form->drop_message = widgets::text_label(ui, "tw-drop-sub", "");
  // Starts hidden and without room in the layout, so no gap shows above the buttons until
  // on_files_dropped turns both on.
  ui.set_visible(form->drop_message, false);
  ui.set_managed(form->drop_message, false);
  const NodeId browse = lists::classed_button(ui, "Browse files...", {"button", "ghost-button"});
  const NodeId clip = lists::classed_button(ui, "Add a Dori clip...", {"button", "ghost-button"});
  const NodeId paste = lists::classed_button(ui, "Paste screenshot", {"button", "ghost-button"});
  widgets::on_action(ui, browse, [form](Ui& u) { browse_files(u, form); });
  widgets::on_action(ui, clip, [form](Ui& u) { pick_clip(u, form); });
  widgets::on_action(ui, paste, [form](Ui& u) { paste_screenshot(u, form); });
  const NodeId buttons = ui.hbox({browse, clip, paste}, 8);
  ui.set_alignment(buttons, Pos::Center);
  // Starts empty; render_chips fills it whenever the list of files changes.
  form->chips = ui.flow_pane({}, 6, 6);
  ui.set_alignment(form->chips, Pos::Center);
  form->drop = ui.vbox(
      {widgets::text_label(ui, "tw-drop-title", "Drop screenshots, clips or logs"), form->drop_message, buttons,
       form->chips},
      6);
  ui.set_alignment(form->drop, Pos::Center);
  ui.add_class(form->drop, "tw-drop");
  return form->drop;
}

// Files dragged over, the drag given up, files let go: anywhere on the form.
void take_drops(Ui& ui, NodeId root, const FormPtr& form) {
  ui.set_event_handler(root, EventType::FilesDraggedOver, [form](Ui& u, InputEvent& e) {
    // The check keeps the class from being added again each time the event comes during one drag.
    if (!e.paths.empty() && !u.has_class(form->drop, "tw-drop-hover")) u.add_class(form->drop, "tw-drop-hover");
    e.consumed = true;
  });
  // A drag that is given up brings no drop, so the highlight is removed here; after a real drop
  // on_files_dropped does it.
  ui.set_event_handler(root, EventType::FileDragCancelled,
                       [form](Ui& u, InputEvent&) { u.remove_class(form->drop, "tw-drop-hover"); });
  ui.set_event_handler(root, EventType::FilesDropped, [form](Ui& u, InputEvent& e) {
    on_files_dropped(u, form, e.paths);
    e.consumed = true;
  });
}

}  // namespace

FormPtr make_form(std::optional<Prefill> prefill, OnSent on_sent) {
  auto form = std::make_shared<Form>();
  // "broken" is reserved for a prefilled form. build shows no kind chips there, so nothing changes
  // it before the report is sent.
  form->kind = prefill ? "broken" : "bug";
  form->prefill = std::move(prefill);
  form->on_sent = std::move(on_sent);
  return form;
}

NodeId page(Ui& ui, std::optional<Prefill> prefill, OnSent on_sent) {
  return build(ui, make_form(std::move(prefill), std::move(on_sent)));
}

// Lays out the form from top to bottom and stores in `form` the nodes that are needed again later.
// The handlers each hold the shared pointer, so the form lives on after this returns and its state
// is common to all of them.
NodeId build(Ui& ui, const FormPtr& form) {
  const NodeId root = ui.vbox({}, 12);
  // Appends at the end, so the order of the add calls is the order on the screen.
  const auto add = [&](NodeId n) { ui.insert_child(root, Ui::kEnd, n); };
  add(lists::title_label(ui, form->prefill ? "What's broken?" : "Report a bug or an idea"));
  if (form->prefill) {
    add(lists::muted_line(ui, form->prefill->title));
  } else {
    add(kind_chips(ui, form));
  }
  // A prefill titled "Zoom" starts the field with "Zoom doesn't work", which the tester can edit.
  // Otherwise it is empty and shows the prompt.
  form->title = ui.text_field(form->prefill ? form->prefill->title + " doesn't work" : "", false, "text-field",
                              "TextField");
  ui.set_input_prompt(form->title, "Short title");
  ui.set_hgrow(form->title, kGrowAlways);
  form->area = ui.combo_box(std::vector<std::string>(std::begin(kAreas), std::end(kAreas)));
  ui.set_prompt_text(form->area, "Where? (optional)");
  ui.set_pref_width(form->area, 230);
  add(ui.hbox({form->title, form->area}, 8));

  form->text = ui.text_field("", true, "text-area", "TextArea");
  ui.set_input_prompt(form->text, "What happened? What did you expect? How can we make it happen again?");
  ui.set_wrap_text(form->text, true);
  // The number of rows has no setter used here, so it is set on the node's own data, after
  // checking that the node exists and really is a text input.
  if (dori_ui::node::Node* n = ui.node(form->text)) {
    if (auto* input = n->kind.get<dori_ui::node::TextInputData>()) input->rows = 8;
  }
  // The description takes up the spare height when the window grows; the other rows keep theirs.
  ui.set_vgrow(form->text, kGrowAlways);
  add(form->text);
  add(drop_zone(ui, form));

  form->status = lists::styled_label(ui, "Logs are attached automatically",
                                     "-fx-text-fill: -dori-text-3; -fx-font-size: 12px;", true);
  ui.set_hgrow(form->status, static_cast<std::uint8_t>(dori_ui::css::Priority::Sometimes));
  form->send = lists::classed_button(ui, "Send report", {"button", "primary-button"});
  widgets::on_action(ui, form->send, [form](Ui& u) { send(u, form); });
  // Makes Enter press this button, as in the popups.
  dori_ui::dialog::mark_default(ui, form->send);
  const NodeId bottom = ui.hbox({form->status, lists::spacer(ui), form->send}, 10);
  ui.set_alignment(bottom, Pos::CenterLeft);
  add(bottom);
  // Set on the root, so files may be dropped anywhere on the form and not just on the marked zone.
  // It follows drop_zone because the handlers use form->drop for the highlight.
  take_drops(ui, root, form);
  return root;
}

}  // namespace dori_launcher::screens::tester::report
