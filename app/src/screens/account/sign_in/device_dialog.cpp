// The device-code form: the code shown big and copied, three numbered step
// chips, Microsoft's device page to open and a link to paste elsewhere.

#include <limits>
#include <memory>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"
#include "screens/account/sign_in/parts.hpp"

namespace dori_launcher::screens::account::sign_in {
namespace {

using dori_ui::ui::Ui;

using dori_ui::layout::kUnbounded;
using dori_ui::layout::kGrowAlways;
// Eight dots, one for each character of a code, hold the place until show_code fills the label.
constexpr const char* kNoCodeYet = "\u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7";
// The scripted mode's code: four letters or digits, a hyphen, four more.
constexpr const char* kSampleCode = "DORI-2X4K";

NodeId text(Ui& ui, std::string_view cls, std::string_view value, bool wrap = false) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, value);
  if (wrap) ui.set_wrap_text(label, true);
  return label;
}

NodeId button(Ui& ui, std::string_view cls, std::string_view value) {
  const NodeId b = ui.button(value);
  ui.add_class(b, cls);
  return b;
}

NodeId row(Ui& ui, const std::vector<NodeId>& children, double spacing, dori_ui::css::Pos alignment) {
  const NodeId r = ui.hbox(children, spacing);
  ui.set_alignment(r, alignment);
  return r;
}

// Up to 1.06 and back over 240 ms in all.
void pulse(Ui& ui, NodeId node) {
  // Growing takes 120 ms. Two cycles with auto-reverse make the second one run backwards, so the
  // node ends at its normal size.
  const std::size_t grow = ui.scale_to(node, {1.0, 1.0}, {1.06, 1.06}, 120);
  dori_ui::anim::Animation* a = ui.animation(grow);
  a->set_auto_reverse(true);
  a->set_cycle_count(2);
  // Removes the animation once it has run, as each pulse creates a new one. The action keeps the
  // id rather than the pointer, which need not stay valid that long.
  a->set_on_finished(dori_ui::anim::make_action([grow](Ui& u) { u.remove_animation(grow); }));
  ui.play(grow);
}

// Selects the whole address so that one copy command takes all of it.
void select_link(Ui& ui, NodeId field) {
  dori_ui::textinput::select_all(ui, field);
  ui.request_paint(field);
}

}  // namespace

// Put together on each call, so it follows the endpoints currently set.
std::string device_page() { return dori_core::endpoints::current().microsoft_device_login + "/link"; }

// The link arrives from outside, so one that widgets::web_address doesn't accept is replaced by
// the built-in device page and never reaches the browser or the link field.
std::string device_link(std::string_view from_microsoft) {
  return widgets::web_address(from_microsoft) ? std::string(from_microsoft) : device_page();
}

// Builds the form in its waiting state, with no code and with the buttons that need one disabled;
// show_code completes it. Cancel gets no action here, so the caller has to attach one, as
// demo_device_code does. Link, code and closed flag are shared pointers because the handlers work
// on copies of the dialog.
DeviceCodeDialog build(const app::AppPtr& app, Ui& ui) {
  DeviceCodeDialog dialog;
  // Filled from the start, so "Copy link" has something to copy even before a code arrives.
  dialog.link = std::make_shared<std::string>(device_page());
  dialog.code = std::make_shared<std::string>();
  dialog.closed = std::make_shared<bool>(false);

  const NodeId heading = text(ui, "signin-heading", "Sign in with Microsoft");
  const NodeId sub = text(ui, "signin-sub", "Use the Microsoft account that owns Minecraft.");
  widgets::set_margin(ui, sub, -12, 0, 0, 0);

  // The order matters: mark_steps addresses the chips by index.
  dialog.steps = {text(ui, "signin-step", "1  Copy code"), text(ui, "signin-step", "2  Open login page"),
                  text(ui, "signin-step", "3  Sign in")};
  // The same look that mark_steps gives for step 0.
  ui.add_class(dialog.steps[0], "signin-step-active");
  const NodeId steps = row(ui, std::vector<NodeId>(dialog.steps.begin(), dialog.steps.end()), 6, dori_ui::css::Pos::Center);

  dialog.code_label = text(ui, "signin-code", kNoCodeYet);
  dialog.copy_button = button(ui, "signin-copy", "Copy");
  // There is nothing to copy yet; show_code enables it together with the login button.
  ui.set_disable(dialog.copy_button, true);
  dialog.copied = text(ui, "signin-copied", "");
  const NodeId card = ui.vbox({text(ui, "signin-caption", "YOUR SIGN-IN CODE"),
                               row(ui, {dialog.code_label, dialog.copy_button}, 12, dori_ui::css::Pos::Center),
                               dialog.copied},
                              8);
  ui.add_class(card, "signin-code-card");
  ui.set_alignment(card, dori_ui::css::Pos::Center);

  const NodeId note = text(ui, "signin-note",
                           "This code comes from this window. It is not a code from your email, phone or "
                           "authenticator app.",
                           true);

  const NodeId cancel = button(ui, "ghost-button", "Cancel");
  dori_ui::dialog::mark_cancel(ui, cancel);
  dialog.open_button = button(ui, "primary-button", "Open login page");
  dori_ui::dialog::mark_default(ui, dialog.open_button);
  ui.set_disable(dialog.open_button, true);
  ui.set_max_width(dialog.open_button, kUnbounded);
  ui.set_hgrow(dialog.open_button, kGrowAlways);
  const NodeId buttons = row(ui, {cancel, dialog.open_button}, 10, dori_ui::css::Pos::Center);

  dialog.link_field = ui.text_field(*dialog.link, false, "text-field", "TextField");
  // The field displays the link and can't be edited, but its text can still be selected and
  // copied.
  if (auto* input = ui.node(dialog.link_field)->kind.get<dori_ui::node::TextInputData>()) input->editable = false;
  // Takes the field out of Tab traversal. The code can still focus it directly, which the
  // failed-browser case below relies on.
  ui.node(dialog.link_field)->focus_traversable = false;
  ui.set_hgrow(dialog.link_field, kGrowAlways);
  const NodeId copy_link = button(ui, "signin-copy", "Copy link");
  const NodeId link_box = ui.vbox(
      {text(ui, "signin-note",
            "Browser didn't open, or wrong account? Paste this link into a private window - also works on your "
            "phone:",
            true),
       row(ui, {dialog.link_field, copy_link}, 8, dori_ui::css::Pos::CenterLeft)},
      6);

  const NodeId spinner = widgets::spinner(ui, 16);
  dialog.status = text(ui, "signin-status", "Requesting a sign-in code...", true);
  const NodeId status_row = row(ui, {spinner, dialog.status}, 8, dori_ui::css::Pos::CenterLeft);

  dialog.root = ui.vbox({heading, sub, steps, card, note, buttons, link_box, status_row}, 16);
  // Set before the handlers are attached, since each of them copies the dialog along with this
  // index.
  dialog.window = open_dialog_window(app, ui, dialog.root);

  widgets::on_action(ui, dialog.copy_button, [dialog](Ui& u) {
    // Reads the code at the time of the click, so it gets the one show_code stored after this
    // handler was made.
    widgets::copy_to_clipboard(u, *dialog.code);
    // "Again", because show_code has already copied the code once by itself.
    u.set_text(dialog.copied, "Copied again");
    pulse(u, dialog.copied);
  });
  widgets::on_action(ui, dialog.open_button, [dialog](Ui& u) {
    open_in_browser(u, *dialog.link, [status = dialog.status, field = dialog.link_field](Ui& done, bool opened) {
      // The form may have gone before the browser's answer comes, so the label is checked first.
      // On success the status set by the click stays.
      if (opened || !done.live(status)) return;
      done.set_text(status, "Couldn't open a browser - copy the link below and open it yourself.");
      // Focus and selection together leave the link ready to be copied by keyboard.
      done.focus(field);
      select_link(done, field);
    });
    // Moves on at the click without waiting for the browser's answer: the first two chips are done
    // and "Sign in" is active.
    mark_steps(dialog, u, 2);
    u.set_text(dialog.status, "Paste the code on the Microsoft page and sign in - this window finishes by itself.");
  });
  widgets::on_action(ui, copy_link, [dialog](Ui& u) {
    // The link takes the code's place on the clipboard, so the hint and the renamed button below
    // tell the user to copy the code once more.
    widgets::copy_to_clipboard(u, u.text(dialog.link_field));
    u.set_text(dialog.copied, "Link copied - paste it in your browser, then copy the code again");
    u.set_text(dialog.copy_button, "Copy code");
    pulse(u, dialog.copied);
  });
  // Selects the link anew whenever the field's layout bounds change, so it appears selected once
  // it has been laid out.
  ui.on(dialog.link_field, dori_ui::event::kLayoutBoundsChanged, [](Ui& u, NodeId field) { select_link(u, field); });
  return dialog;
}

// Steps count from 0: chips before the step are done, the chip at the step is active, later ones
// are plain. Step 1 gives done, active, plain; step 3 would mark all three done.
void mark_steps(const DeviceCodeDialog& dialog, Ui& ui, int step) {
  for (int i = 0; i < 3; ++i) {
    const NodeId chip = dialog.steps[static_cast<std::size_t>(i)];
    // Both classes are cleared first, so a chip never carries the two at once and the steps can
    // also go backwards.
    ui.toggle_class(chip, "signin-step-active", false);
    ui.toggle_class(chip, "signin-step-done", false);
    if (i < step) ui.add_class(chip, "signin-step-done");
    if (i == step) ui.add_class(chip, "signin-step-active");
  }
}

// Turns the waiting form into the usable one. Link and code are stored before the buttons are
// enabled, because the click handlers read them from the shared values.
void show_code(const DeviceCodeDialog& dialog, Ui& ui, const std::string& code, const std::string& link) {
  const std::string shown = device_link(link);
  *dialog.link = shown;
  *dialog.code = code;
  ui.set_text(dialog.code_label, code);
  // Keeps the field equal to the stored link, so copying the link and opening the page lead to the
  // same address.
  ui.set_input_text(dialog.link_field, shown);
  ui.set_disable(dialog.copy_button, false);
  ui.set_disable(dialog.open_button, false);
  // Copied without a click, which is why the form goes straight to step 1, opening the login page.
  widgets::copy_to_clipboard(ui, code);
  ui.set_text(dialog.copied, "Copied to your clipboard");
  ui.set_text(dialog.status, "Next: open the login page, paste the code, then sign in.");
  mark_steps(dialog, ui, 1);
  pulse(ui, dialog.code_label);
}

// Plays the form with a sample code and requests none. The code appears after 500 ms, so the
// waiting state can be seen first. Returns the window's index.
std::size_t demo_device_code(const app::AppPtr& app, Ui& ui) {
  const DeviceCodeDialog dialog = build(app, ui);
  // The dialog doesn't hold its Cancel button, so it is found by its style class; renaming that
  // class in build would leave the button without an action here.
  const std::vector<NodeId> cancel = ui.lookup_all(dialog.root, ".ghost-button");
  if (!cancel.empty()) {
    widgets::on_action(ui, cancel.front(), [dialog](Ui& u) {
      // Setting the flag and testing its old value in one step closes the window once, however
      // often Cancel is pressed, and stops the delayed show_code.
      if (!std::exchange(*dialog.closed, true)) close_dialog_window(u, dialog.window);
    });
  }
  ui.after_delay(500, [dialog](Ui& u) {
    if (!*dialog.closed) show_code(dialog, u, kSampleCode, device_page());
  });
  return dialog.window;
}

}  // namespace dori_launcher::screens::account::sign_in
