/*
 * Runs the two dialogs around profile codes: one makes a code for a profile, the other takes a
 * typed code and leads to adding the profile behind it. Both read what they need from their nodes
 * on the UI thread, do the slow call on a worker and come back with a result that is dropped if
 * the dialog has closed. A share request is tracked by profile, so a dialog opened again while a
 * code is being made picks up the pending answer instead of asking twice. The join dialog passes
 * its handle along to the preview, so that adding the profile can close it.
 */
#include "dori/launcher/screens/profile/profile_code.hpp"

#include <optional>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/splash.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::profile_code {

using dori_ui::ui::Ui;
namespace on_its_way = social::on_its_way;

namespace {

constexpr double kPopFrom = 0.6;
constexpr double kPopMs = 380;
// The usual constant of back easing, which runs about a tenth past the end: from 0.6 to 1 the
// scale peaks near 1.04 before it settles.
constexpr double kOvershoot = 1.70158;

NodeId text(Ui& ui, std::string_view cls, std::string_view value, bool wrap = false) {
  const NodeId l = ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, value);
  if (wrap) ui.set_wrap_text(l, true);
  return l;
}

void on_press(Ui& ui, NodeId node, std::function<void(Ui&)> action) {
  widgets::set_action(ui, node, std::make_shared<const std::function<void(Ui&)>>(std::move(action)));
}

NodeId primary(Ui& ui, std::string_view label) {
  const NodeId b = ui.button(label);
  ui.add_class(b, "primary-button");
  return b;
}

// Whether the node or one of its ancestors is disabled.
bool disabled_here(const Ui& ui, NodeId node) {
  for (const dori_ui::node::Node* n = ui.node(node); n; n = n->parent ? ui.node(*n->parent) : nullptr) {
    if (n->disabled) return true;
  }
  return false;
}

void body_frame(Ui& ui, NodeId body, double width) {
  ui.set_padding(body, {6, 6, 6, 6});
  ui.set_pref_width(body, width);
}

// One code at a time for each profile, whichever of its share dialogs
// asked; the answer goes to the dialog opened last for the profile.
on_its_way::Request share_of(const dori_core::instance::Instance& profile) {
  // Path and profile id together are the key, so two dialogs for one profile meet in the same
  // request while different profiles don't hold each other up.
  return {"/v1/profiles/share", profile.id.value_or("")};
}
// Keeps the nodes that wait for each request. It exists once per thread, so it has to be used from
// the UI thread throughout.
thread_local on_its_way::Receivers<ShareNodes> t_making;

// Used both for a fresh press and for a dialog opened while a request is still out. Besides
// locking the button it registers the nodes, which is what steers the answer to this dialog.
void show_making(Ui& ui, const on_its_way::Request& request, const ShareNodes& nodes) {
  t_making.hear(request, nodes);
  ui.set_disable(nodes.make, true);
  ui.set_text(nodes.make, "Making...");
}

void show_dialog(Ui& ui, std::string_view title, NodeId body) {
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, app::close_only_spec(title, body));
  app::show_over_shell(ui, handle);
}

}  // namespace

// With 0 left out only the sentence about the 180 days remains; 1 and, say, 3 put "1 file isn't"
// or "3 files aren't" in front of it.
std::string share_note(std::uint32_t left_out) {
  std::string note;
  if (left_out == 1) note = "1 file isn't on Modrinth, so it's not in the code. ";
  if (left_out > 1) note = std::to_string(left_out) + " files aren't on Modrinth, so they're not in the code. ";
  return note + "The code works for 180 days.";
}

void share_done(Ui& ui, const ShareNodes& nodes, dori::Result<SharedCode> shared, bool animate) {
  if (!ui.live(nodes.make)) return;  // the dialog has closed
  if (!shared) {
    // The button was locked and renamed by show_making, so a failure has to undo both for another
    // try.
    ui.set_disable(nodes.make, false);
    ui.set_text(nodes.make, "Make code");
    ui.set_text(nodes.status, "Couldn't make a code: " + shared.error().text());
    return;
  }
  ui.set_visible(nodes.make, false);
  // The code is already made with this choice, so changing the tick would no longer do anything.
  ui.set_disable(nodes.include, true);
  ui.set_text(nodes.code, shared->code);
  ui.set_visible(nodes.code, true);
  ui.set_visible(nodes.copy, true);
  // The code is copied right away, and the button's text tells whether that worked; pressing it
  // copies again.
  ui.set_text(nodes.copy, widgets::copy_to_clipboard(ui, shared->code) ? "Copied" : "Copy");
  on_press(ui, nodes.copy, [code = shared->code, copy = nodes.copy](Ui& u) {
    widgets::copy_with_feedback(u, code, copy);
  });
  ui.set_text(nodes.status, share_note(shared->left_out));
  if (!animate) return;
  // Set to the starting size by hand, so the code doesn't flash at full size before the
  // animation's first step.
  ui.set_transform_field(nodes.code, &dori_ui::node::Node::scale_x, kPopFrom);
  ui.set_transform_field(nodes.code, &dori_ui::node::Node::scale_y, kPopFrom);
  const std::size_t pop = ui.scale_to(nodes.code, {kPopFrom, kPopFrom}, {1.0, 1.0}, kPopMs);
  if (dori_ui::anim::Animation* a = ui.animation(pop)) a->set_interpolator(app::back_out(kOvershoot));
  ui.play(pop);
}

// Builds the dialog with the code and its copy button hidden; share_done brings them up. The order
// matters towards the end: the nodes must exist before a pending request can be tied to them.
void show_share(Ui& ui, dori_core::instance::Instance profile) {
  const app::AppPtr a = app::app();
  (void)a->shell_handles();  // the Fault before anything is built
  const NodeId title = text(ui, "error-dialog-title", "Share \"" + profile.name.value_or("") + "\"");
  const NodeId hint = text(
      ui, "t-muted",
      "Friends type the code in Library \u2192 Import \u2192 From a code and get the same mods, packs and shaders.", true);
  const NodeId include = ui.check_box("Include my settings and keybinds");
  ui.add_check_graphic(include, "box", "mark");
  ui.set_selected(include, true);
  const NodeId make = primary(ui, "Make code");
  // The dialog's action: Enter presses it (the bar only closes).
  dori_ui::dialog::mark_default(ui, make);
  const NodeId code = text(ui, "share-code", "");
  ui.set_visible(code, false);
  const NodeId status = text(ui, "t-muted", "", true);
  const NodeId copy = ui.button("Copy");
  ui.set_visible(copy, false);
  const NodeId code_row = ui.hbox({code, copy}, 12);
  ui.set_alignment(code_row, dori_ui::css::Pos::CenterLeft);
  const NodeId body = ui.vbox({title, hint, include, make, code_row, status}, 12);
  body_frame(ui, body, 460);
  const ShareNodes nodes{make, include, code, copy, status};
  const on_its_way::Request request = share_of(profile);
  // A code for this profile may still be on its way from a dialog closed earlier. This one then
  // takes over the wait and starts with its button locked.
  if (on_its_way::pending(ui, request)) show_making(ui, request, nodes);
  on_press(ui, make, [nodes, request, profile = std::move(profile)](Ui& u) {
    // Nothing is changed or sent when the request can't begin, so one profile never has two codes
    // in the making.
    if (!on_its_way::begin(u, request)) return;
    show_making(u, request, nodes);
    const app::AppPtr owner = app::app();
    // Read at the press, on the UI thread, and handed to the worker as a plain value. A missing
    // node counts as not ticked.
    const bool include_settings = u.node(nodes.include) && (u.node(nodes.include)->state & dori_ui::node::kSelected);
    widgets::background(
        u, [env = owner->env(), profile, include_settings] { return share(env, profile, include_settings); },
        [request, animate = !widgets::reduced_motion()](Ui& v, dori::Result<SharedCode> shared) {
          // The answer goes to whichever nodes registered last for the request, which need not be
          // those of the dialog where the button was pressed.
          if (const std::optional<ShareNodes> shown = t_making.done(v, request)) {
            share_done(v, *shown, std::move(shared), animate);
          }
        });
  });
  show_dialog(ui, "Share profile", body);
}

// Makes Enter in the field act as a press of the button. The check for a disabled button keeps
// Enter from starting the same work again while it runs.
void enter_presses(Ui& ui, NodeId field, NodeId button) {
  on_press(ui, field, [button](Ui& u) {
    if (!disabled_here(u, button)) u.fire_action(button);
  });
}

// Looks up the typed code and leaves the rest to show_preview, which fills the empty preview box
// below the field.
void show_join(Ui& ui, Added on_added) {
  const app::AppPtr a = app::app();
  (void)a->shell_handles();
  const NodeId title = text(ui, "error-dialog-title", "Add a profile from a code");
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(field, "DORI-7XK2Q9");
  ui.add_class(field, "share-code-field");
  ui.set_hgrow(field, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const NodeId look_up = primary(ui, "Look up");
  const NodeId row = ui.hbox({field, look_up}, 8);
  const NodeId preview = ui.vbox({}, 6);
  const NodeId status = text(ui, "t-muted", "", true);
  const NodeId body = ui.vbox({title, row, preview, status}, 12);
  body_frame(ui, body, 480);
  const JoinNodes nodes{look_up, status, preview, field};
  // Shared because the handle has to outlive this function: it travels through the look-up and the
  // preview to profile_added, which closes the dialog with it.
  auto dialog = std::make_shared<dori_ui::dialog::DialogHandle>(
      dori_ui::dialog::build(ui, app::close_only_spec("Add a profile from a code", body)));
  on_press(ui, look_up, [nodes, on_added, dialog](Ui& u) {
    u.set_disable(nodes.look_up, true);
    u.set_text(nodes.status, "Looking it up...");
    // The earlier result is taken out at once, so its profile can't be added while another code is
    // being looked up.
    u.replace_children(nodes.preview, {});
    // The field's text is read here, before the worker starts, so later typing doesn't change the
    // running look-up.
    widgets::background(
        u, [env = app::app()->env(), typed = u.text(nodes.field)] { return lookup(env, typed); },
        [nodes, on_added, dialog](Ui& v, dori::Result<dori_core::Json> found) {
          show_preview(v, nodes, std::move(found), on_added, dialog);
        });
  });
  enter_presses(ui, field, look_up);
  app::show_over_shell(ui, *dialog);
  // Comes after the dialog is shown, so that the code can be typed straight away.
  ui.focus(field);
}

}  // namespace dori_launcher::screens::profile_code
