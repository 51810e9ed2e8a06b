/*
 * Shows a code in a dialog with a copy button and a countdown to its expiry, at most one such
 * dialog per thread. show closes the previous dialog, copies the code, starts a repeating timeline
 * that rewrites the status line, and records the new dialog in slot. The dialog's result handler
 * ends that timeline and clears slot, which open reads to tell whether a dialog is up.
 */
#include "dori/launcher/screens/store/web_code.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::store::web_code {
namespace {

using dori_ui::ui::Ui;
using dori_ui::node::NodeId;

constexpr const char* kCodeStyle =
    "-fx-font-family: 'Geist Mono'; -fx-font-size: 44px; -fx-font-weight: bold; -fx-text-fill: -dori-text; "
    "-fx-letter-spacing: 6px;";

// The two cells Dialog::close needs to shut a dialog from outside it.
struct Open {
  dori_ui::dialog::PopupCell popup;
  dori_ui::dialog::ResultCell on_result;
};
thread_local std::optional<Open> slot;

std::string two_digits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Works the remaining time out from the fixed deadline on each call, so a late or missed tick
// cannot make the countdown drift.
void tick(Ui& ui, NodeId status, dori::clock::SteadyTime deadline, bool copied, const std::string& expired) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - dori::clock::steady_now());
  ui.set_text(status, countdown_text(left.count(), copied, expired));
}

}  // namespace

// Puts a space after the third code point, so "ABC123" becomes "ABC 123". Without a cut position
// the whole code comes first and the space ends up last.
std::string spaced(std::string_view code) {
  const std::size_t cut = dori::utf8::code_point_cut(code, 3).value_or(code.size());
  return std::string(code.substr(0, cut)) + " " + std::string(code.substr(cut));
}

// Fractions of a second are dropped: 125000 ms gives 125 s and reads "2:05", while 999 ms still
// reads "0:00". The expired text appears only at zero or below.
std::string countdown_text(std::int64_t left_ms, bool copied, std::string_view expired) {
  if (left_ms <= 0) return std::string(expired);
  const std::int64_t seconds = left_ms / 1000;
  return std::string(copied ? "Copied to your clipboard \u00b7 " : "") + "expires in " + std::to_string(seconds / 60) +
         ":" + two_digits(seconds % 60);
}

bool open() { return slot && *slot->popup; }

void show(Ui& ui, const std::string& code, const std::string& title, const std::string& heading,
          const std::string& message, const std::string& expired) {
  if (slot) {
    // A copy, because the result handler resets slot when its popup matches; the cells must
    // outlive that while close is using them.
    const Open previous = *slot;
    dori_ui::dialog::Dialog::close(previous.popup, previous.on_result, ui, std::nullopt);
    slot.reset();
  }
  const std::size_t window = app::app()->shell_handles().window;
  ui.post_window_request(window, dori_ui::ui::request::ToFront{});

  const NodeId shown = widgets::text_label(ui, "web-code", spaced(code));
  ui.set_style(shown, kCodeStyle);
  const NodeId status = widgets::text_label(ui, "error-dialog-message", "");
  const NodeId copy = ui.button("Copy code");
  ui.add_class(copy, "primary-button");
  // Captures the plain code, so the clipboard gets it without the display space.
  widgets::on_action(ui, copy, [copy, code](Ui& u) {
    u.set_text(copy, widgets::copy_to_clipboard(u, code) ? "Copied" : "Copy failed - type it by hand");
  });
  const bool copied = widgets::copy_to_clipboard(ui, code);
  if (!copied) ui.set_text(copy, "Copy again");

  const dori::clock::SteadyTime deadline = dori::clock::steady_now() + std::chrono::milliseconds(kValidMs);
  // Fills the label at once, since the timeline's first key frame comes only after 1000 ms.
  tick(ui, status, deadline, copied, expired);
  const std::size_t countdown = ui.timeline({dori_ui::anim::KeyFrame{
      1000, {}, dori_ui::anim::make_action([status, deadline, copied, expired](Ui& u) {
        tick(u, status, deadline, copied, expired);
      })}});
  // Repeats without end, past the expiry too, until the result handler removes it.
  ui.animation(countdown)->set_cycle_count(-1);
  ui.play(countdown);

  const NodeId content = ui.vbox({widgets::text_label(ui, "error-dialog-title", heading), shown, status, copy,
                                  widgets::text_label(ui, "error-dialog-message", message, true)},
                                 12);
  ui.set_alignment(content, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(content, {6, 6, 6, 6});
  ui.set_pref_width(content, 460);
  ui.add_class(content, "web-code-dialog");

  dori_ui::dialog::DialogSpec spec;
  spec.title = title;
  spec.custom_content = content;
  spec.buttons.push_back({"Close", 'C'});
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, spec);
  const dori_ui::dialog::PopupCell popup = handle.popup;
  *handle.on_result = [countdown, popup](Ui& u, dori_ui::dialog::DialogResult) {
    u.remove_animation(countdown);
    // Comparing popups keeps an older dialog's handler from clearing the slot of a newer one.
    if (slot && slot->popup == popup) slot.reset();
  };
  dori_ui::dialog::show(ui, window, handle);
  slot = Open{handle.popup, handle.on_result};
}

}  // namespace dori_launcher::screens::store::web_code
