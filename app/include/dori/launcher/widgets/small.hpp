#pragma once
// Small shared widgets and helpers: the Back button, the coin picture,
// copying, opening with the system, a later window re-sync, Base64, a JSON field's text and the sign-in
// record a game start needs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::app {
class Wake;
}

namespace dori_launcher::widgets {

using dori_ui::node::NodeId;
using UiClosure = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;

// A Label of the classes "label" and `cls`; its text wraps when asked.
NodeId text_label(dori_ui::ui::Ui& ui, std::string_view cls, std::string_view text, bool wrap = false);
// A Label of exactly these classes; its text wraps when asked.
NodeId classed_label(dori_ui::ui::Ui& ui, std::vector<std::string> classes, std::string_view text, bool wrap = false);
// A page root of the classes "page" and `page_class` holding a growing
// scroll pane that lays the content out at its width, never sideways.
NodeId scrolling_page(dori_ui::ui::Ui& ui, NodeId content, std::string_view page_class);

// An arrow icon button with the tooltip "Back to {page}" ("Back" for an
// empty name, shown after 300 ms); the action, if any, is its one action
// handler.
NodeId back_button(dori_ui::ui::Ui& ui, std::string_view page, UiClosure action);
// Sets the button's action handler, replacing the one set before.
void set_action(dori_ui::ui::Ui& ui, NodeId button, UiClosure action);
void on_action(dori_ui::ui::Ui& ui, NodeId button, std::function<void(dori_ui::ui::Ui&)> action);
// Disables the pressed button while its request is on its way, so a double
// click or a held key asks once; false when it is waiting already.
bool hold_until_reply(dori_ui::ui::Ui& ui, NodeId pressed);
// Enables a held button again once its reply came, if it is still shown.
void let_go(dori_ui::ui::Ui& ui, NodeId pressed);
// Makes the action the node's one click handler, replacing the one set
// before; the click goes no further.
void on_click(dori_ui::ui::Ui& ui, NodeId node, std::function<void(dori_ui::ui::Ui&)> action);
// True when the node or one of its parents up to `card` is a Button: a click
// that lands on a button's label or icon is the button's alone, never also
// the card's.
bool inside_button(const dori_ui::ui::Ui& ui, NodeId target, NodeId card);
// The node's layout margin inside its parent (top, right, bottom, left).
void set_margin(dori_ui::ui::Ui& ui, NodeId node, double top, double right, double bottom, double left);
// Clips the node's painting to its own bounds as they change, with corner
// arcs of `arc` (width and height) when above 0.
void clip_to_bounds(dori_ui::ui::Ui& ui, NodeId node, double arc = 0);

// The busy indicator: a 270-degree arc turning once per 900 ms while it
// hangs in a window, in a box of size + 4.
NodeId spinner(dori_ui::ui::Ui& ui, double size);

// An ImageView of "dori-coin.png" taken at min(2 x size, 96) pixels and
// fitted smoothly to size x size.
NodeId coin_image(dori_ui::ui::Ui& ui, double size);
// The coin image in a size x size box.
NodeId coin_picture(dori_ui::ui::Ui& ui, double size);

// Puts the text on the clipboard and reads it back, up to three tries;
// whether it worked (a failure is logged).
bool copy_to_clipboard(dori_ui::ui::Ui& ui, std::string_view text);

// Puts `fresh` where `old` is among its parent's children and destroys
// `old`; gives what stands there now. When `old` has no parent, `fresh` is
// destroyed and `old` given.
NodeId put_in_place(dori_ui::ui::Ui& ui, NodeId old, NodeId fresh);
// Copies the text and sets the label to "Copied", or "Copy failed".
void copy_with_feedback(dori_ui::ui::Ui& ui, std::string_view text, NodeId label);

// True for an http or https URL (letter case aside) with something after
// the scheme: a web page for the system opener.
bool web_address(std::string_view target);
// True for a web address and for an absolute path: what may be handed to
// the system opener. Text starting with "-" is never one.
bool openable(std::string_view target);
// Opens the target with the system on a worker; a failure is an INFO line "Couldn't
// open {target}: {reason}" that names a web address by its scheme and host
// only (its path and query may hold a secret), and a refusal one that names
// nothing of the target.
void open_or_log(const std::string& target);

// Sets the progress control to the larger of its value and `value` (NaN
// keeps it): reported progress never moves back.
void raise_progress(dori_ui::ui::Ui& ui, NodeId progress, double value);
// From a worker: posts the task named `poster` that sets the label's text
// and then the progress control's value on the UI thread; neither once the
// label is gone. Nothing is woken when the UI no longer takes tasks.
void post_text_and_progress(const dori_ui::app::Wake& wake, NodeId label, NodeId progress, std::string text,
                            double fraction, const char* poster);
// Scrolls a live scroll pane to its end.
void scroll_to_end(dori_ui::ui::Ui& ui, NodeId scroll_pane);
// After 800 ms, asks the event loop to apply its windows' shown or hidden
// state again and wakes it.
void resync_windows_later(dori_ui::ui::Ui& ui);

// The epoch time (milliseconds, whole seconds rounded down) through the
// strftime pattern in the local time zone; empty for a time the local
// calendar cannot show.
std::string local_time_text(std::int64_t epoch_ms, const char* pattern);
// The same as "%H:%M".
std::string local_clock_text(std::int64_t epoch_ms);

// Standard Base64 with optional padding: CR and LF skipped, the first "="
// ends the input, leftover bits dropped; nothing for any other character.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// The object's field as text: a string itself, null the default, other
// values their compact JSON; the default when not an object or no field.
std::string json_string_or(const dori_core::Json& value, std::string_view key, std::string_view fallback);

struct GameSignIn {
  std::string access_token;
  std::string uuid;
  std::string username;
  bool expiring = false;  // the token expires within six hours
};
GameSignIn session_for_game(const dori_net::auth::session::MinecraftSession& session, std::int64_t now_ms);
// The same at the wall clock's now (0 before the epoch).
GameSignIn session_for_game(const dori_net::auth::session::MinecraftSession& session);

}  // namespace dori_launcher::widgets
