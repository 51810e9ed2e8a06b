// The browser sign-in form: heading, the caller's subtitle, one large
// "Sign in with Microsoft" button, a status line and three quieter ways out.

#include <limits>
#include <memory>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/auth/loopback.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"
#include "screens/account/sign_in/parts.hpp"

namespace dori_launcher::screens::account::sign_in {
namespace {

using dori_ui::ui::Ui;

using dori_ui::layout::kUnbounded;
constexpr const char* kCopied = "Couldn't open your browser - the link is copied, paste it into your browser.";

NodeId wrapped_text(Ui& ui, std::string_view cls, std::string_view value) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, value);
  ui.set_wrap_text(label, true);
  return label;
}

NodeId switch_button(Ui& ui, std::string_view value) {
  const NodeId button = ui.button(value);
  ui.add_class(button, "signin-switch");
  return button;
}

NodeId centred_row(Ui& ui, const std::vector<NodeId>& children, double spacing) {
  const NodeId row = ui.hbox(children, spacing);
  ui.set_alignment(row, dori_ui::css::Pos::Center);
  return row;
}

// Cancels the running attempt, if any.
void cancel_flow(const BrowserDialog& dialog) {
  // Empties the shared slot before cancelling, so a second call through any copy of the dialog
  // finds nothing to cancel.
  if (std::optional<dori_net::auth::flow::SignInClient> running = std::exchange(*dialog.flow, std::nullopt)) {
    dori_net::auth::flow::cancel(*running);
  }
}

// The link that may be handed around: an attempt's authorize address gives
// way to the listener's start page, which carries no state.
std::string shareable(const std::string& link) {
  // An empty result means no start page could be derived from the link. The link itself is then
  // handed out if it has no "state=" in it; otherwise the answer is an empty string.
  const std::string start_page = dori_net::auth::loopback::start_address(link);
  if (!start_page.empty()) return start_page;
  return link.find("state=") == std::string::npos ? link : std::string();
}

// The focus to the form's shown main button, else to the form.
void focus_shown(const BrowserDialog& dialog, Ui& ui) {
  // The window is held as an index, so it is checked against the current list before use.
  if (dialog.window < ui.windows().size()) dori_ui::dialog::focus_first(ui, ui.windows()[dialog.window].root);
}

}  // namespace

// Switches the form to its waiting look; show_start is the way back. Both change the same nodes,
// so a part added to one look needs its counterpart in the other.
void show_opening(const BrowserDialog& dialog, Ui& ui) {
  ui.set_text(dialog.heading, "Finish signing in in your browser");
  ui.set_text(dialog.sub, "Pick your Microsoft account there - Dori continues by itself.");
  ui.set_text(dialog.status, "Opening your browser...");
  ui.set_visible(dialog.button_box, false);
  ui.set_visible(dialog.status_row, true);
  ui.set_visible(dialog.open_again, true);
  // The hidden button keeps no focus: Enter would start again.
  focus_shown(dialog, ui);
}

// Leaves the status text as it was, since its row is hidden and show_opening sets the text anew
// before showing it.
void show_start(const BrowserDialog& dialog, Ui& ui, std::string_view subtitle) {
  ui.set_text(dialog.heading, "Sign in with Microsoft");
  ui.set_text(dialog.sub, subtitle);
  ui.set_visible(dialog.button_box, true);
  ui.set_visible(dialog.status_row, false);
  ui.set_visible(dialog.open_again, false);
  focus_shown(dialog, ui);
}

// Builds the form in its start look without beginning a sign-in. The button handlers each capture
// a copy of the dialog, so whatever changes later (link, running attempt, closed flag) sits behind
// shared pointers and is seen by all copies.
BrowserDialog build_browser(const app::AppPtr& app, Ui& ui, std::string_view subtitle) {
  BrowserDialog dialog;
  dialog.app = app;
  dialog.link = std::make_shared<std::string>();
  dialog.flow = std::make_shared<std::optional<dori_net::auth::flow::SignInClient>>();
  dialog.attempt = std::make_shared<std::uint32_t>(0);
  dialog.closed = std::make_shared<bool>(false);

  dialog.heading = wrapped_text(ui, "signin-heading", "Sign in with Microsoft");
  dialog.sub = wrapped_text(ui, "signin-sub", subtitle);
  // The negative margin works against the form's spacing of 16, leaving 4 between heading and
  // subtitle.
  widgets::set_margin(ui, dialog.sub, -12, 0, 0, 0);

  const NodeId primary = ui.button("Sign in with Microsoft");
  ui.add_class(primary, "primary-button");
  ui.add_class(primary, "button-lg");
  ui.set_graphic(primary, ui.icon("user", {1.0, 1.0, 1.0, 1.0}, 15, 1.9));
  dori_ui::dialog::mark_default(ui, primary);
  ui.set_max_width(primary, kUnbounded);
  dialog.button_box = ui.vbox({primary}, 0);
  ui.set_alignment(dialog.button_box, dori_ui::css::Pos::Center);

  const NodeId spinner = widgets::spinner(ui, 16);
  dialog.status = wrapped_text(ui, "signin-status", "Opening your browser...");
  dialog.status_row = centred_row(ui, {spinner, dialog.status}, 8);
  // Lets the row become narrower than its text, so that a long status wraps instead of widening
  // the form.
  ui.set_min_width(dialog.status_row, 0);
  ui.set_min_height(dialog.status_row, 46);
  ui.set_visible(dialog.status_row, false);

  const NodeId cancel = ui.button("Cancel");
  ui.add_class(cancel, "ghost-button");
  dori_ui::dialog::mark_cancel(ui, cancel);
  ui.set_max_width(cancel, kUnbounded);

  dialog.open_again = switch_button(ui, "Open the page again");
  ui.set_visible(dialog.open_again, false);
  const NodeId use_code = switch_button(ui, "Trouble? Use a code instead");
  const NodeId different = switch_button(ui, "Use a different Microsoft account");
  const NodeId account_row = centred_row(ui, {different}, 0);
  widgets::set_margin(ui, account_row, -10, 0, 0, 0);

  const NodeId root = ui.vbox({dialog.heading, dialog.sub, dialog.button_box, dialog.status_row, cancel,
                               centred_row(ui, {dialog.open_again, use_code}, 6), account_row},
                              16);
  // Has to come before the handlers below: they copy the dialog, and a copy made earlier would
  // lack the window's index.
  dialog.window = open_dialog_window(app, ui, root);

  widgets::on_action(ui, primary, [dialog](Ui& u) { start(dialog, u, false); });
  // Same start as the main button; the flag is what asks for a different account.
  widgets::on_action(ui, different, [dialog](Ui& u) { start(dialog, u, true); });
  widgets::on_action(ui, cancel, [dialog](Ui& u) { close(dialog, u); });
  widgets::on_action(ui, dialog.open_again, [dialog](Ui& u) {
    // The link stays empty until show_link stores one, so an early click does nothing.
    if (dialog.link->empty()) return;
    open_in_browser(u, *dialog.link, [dialog](Ui& done, bool opened) {
      // The answer may come after the form was closed, so the flag is checked before any of its
      // nodes are touched.
      if (!opened && !*dialog.closed) copy_link_fallback(dialog, done);
    });
  });
  widgets::on_action(ui, use_code, [dialog](Ui& u) {
    // Closing first cancels the browser attempt, so it doesn't keep running beside the device-code
    // sign-in.
    close(dialog, u);
    begin_device_code(dialog.app, u);
  });
  // Covers a window that is closed by itself rather than through close(). It cancels the attempt
  // and sets the same flag, so a later close() returns early and pending callbacks leave the form
  // alone.
  ui.windows()[dialog.window].close_handler = std::make_shared<const std::function<bool(Ui&, std::size_t)>>(
      [dialog, root](Ui& u, std::size_t window) {
        cancel_flow(dialog);
        *dialog.closed = true;
        release_root_later(u, window, root);
        return true;
      });
  return dialog;
}

// May be called repeatedly. The attempt is cancelled before the flag is looked at, so one stored
// after the form closed is still stopped. The flag is set before the window is closed, so a nested
// call ends here.
void close(const BrowserDialog& dialog, Ui& ui) {
  cancel_flow(dialog);
  if (std::exchange(*dialog.closed, true)) return;
  close_dialog_window(ui, dialog.window);
}

// Stores the link first, because both the fallback below and the "Open the page again" button read
// it from the dialog.
void show_link(const BrowserDialog& dialog, Ui& ui, const std::string& link, bool opened) {
  *dialog.link = link;
  if (opened) {
    ui.set_text(dialog.status, "Waiting for Microsoft...");
  } else {
    copy_link_fallback(dialog, ui);
  }
}

// Puts the shareable form of the link on the clipboard, not the stored one, and replaces the
// status so the user knows to paste it.
void copy_link_fallback(const BrowserDialog& dialog, Ui& ui) {
  widgets::copy_to_clipboard(ui, shareable(*dialog.link));
  ui.set_text(dialog.status, kCopied);
}

// Shows the form without running a sign-in. With waiting false it stays in the start look;
// otherwise it goes to the opening look and, 300 ms later, acts as if the browser had opened.
// Returns the window's index.
std::size_t demo_browser(const app::AppPtr& app, Ui& ui, bool waiting) {
  const BrowserDialog dialog = build_browser(app, ui, kOwnsMinecraftLine);
  if (!waiting) return dialog.window;
  show_opening(dialog, ui);
  ui.after_delay(300, [dialog](Ui& u) {
    // The form can be closed within the delay, hence the check.
    if (!*dialog.closed) show_link(dialog, u, dori_core::endpoints::current().microsoft_login + "/", true);
  });
  return dialog.window;
}

// Starts right after building, so the user doesn't have to press the main button.
void open_and_start(const app::AppPtr& app, Ui& ui, std::string_view subtitle) {
  start(build_browser(app, ui, subtitle), ui, false);
}

}  // namespace dori_launcher::screens::account::sign_in
