/*
 * Writes what the user does in a window to the log: clicks, a narrow set of key presses, and focus
 * moving to a text field. log_window_actions hooks the handlers onto one window, and they turn
 * each event into a line through describe_node, which names the node by walking up its ancestors.
 * Ordinary typing stays out of the log: plain letters and digits fail logged_key, and a text input
 * is named by its prompt, not its content. The handlers keep no state of their own beyond the
 * window's label.
 */
#include "dori/launcher/app/action_log.hpp"

#include <array>
#include <memory>
#include <string_view>

#include "dori/launcher/app/start.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
namespace key = dori_ui::event::key;

constexpr int kWalkLength = 8;  // the node and its next 7 ancestors
constexpr std::size_t kTextLimit = 50;

// Indexed by the toolkit's key code.
constexpr std::array<std::string_view, 79> kKeyNames = {
    "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8",
    "Digit9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Enter", "Escape", "Tab",
    "Space", "Backspace", "Delete", "Insert", "Left", "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown",
    "Shift", "Control", "Alt", "Meta", "Minus", "Equals", "Comma", "Period", "Slash", "Semicolon", "Quote",
    "Backslash", "OpenBracket", "CloseBracket", "BackQuote"};

// Indexed by the numeric value of MouseButton, so the order must follow that enum.
constexpr std::array<std::string_view, 4> kButtonNames = {"NONE", "PRIMARY", "MIDDLE", "SECONDARY"};

constexpr std::array<std::string_view, 7> kTextControls = {"Label",      "Button",      "CheckBox",    "Hyperlink",
                                                           "MenuButton", "RadioButton", "ToggleButton"};

// A code past the end of the table reads as "Unknown" instead of indexing out of range.
std::string_view key_name(dori_ui::event::Key code) { return code < kKeyNames.size() ? kKeyNames[code] : "Unknown"; }

std::string_view button_name(dori_ui::event::MouseButton button) {
  const auto index = static_cast<std::size_t>(button);
  return index < kButtonNames.size() ? kButtonNames[index] : "NONE";
}

// The prompt of a text input (a wrapper answers for its content); none for
// nodes that take no text.
std::optional<std::string> input_prompt(const Ui& ui, NodeId id) {
  const dori_ui::node::Node* n = ui.node(id);
  if (!n) return std::nullopt;
  // Only one wrapper level is opened. The content node may be missing, which is why n is tested
  // again on the next line.
  if (const auto* wrapper = n->kind.get<dori_ui::node::WrapperData>()) n = ui.node(wrapper->content);
  const auto* input = n ? n->kind.get<dori_ui::node::TextInputData>() : nullptr;
  if (!input) return std::nullopt;
  // An input with no prompt gives an empty string, not nullopt: callers test only whether a value
  // is present to tell text inputs from other nodes.
  return input->prompt ? *input->prompt : std::string();
}

// At most 50 characters, "..." after a longer text; line feeds become spaces.
std::string shortened(std::string_view text) {
  std::string out;
  std::size_t characters = 0;
  for (const char c : text) {
    // Only bytes that start a character are counted, so a multi-byte character is never split. A
    // text of exactly 50 characters passes whole; at the first byte of the 51st the count is
    // already 50, and "..." is added in its place.
    if (!dori::utf8::continues(c) && characters++ == kTextLimit) {
      out += "...";
      break;
    }
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

std::string window_label(const Ui& ui, std::size_t window) {
  const std::string& title = ui.windows()[window].spec.title;
  // A title made only of white space counts as no title.
  if (dori::unicode_space::trim(title).empty()) return "Stage";
  return "window '" + title + "'";
}

// Picks the key presses worth a line: F1 to F12, Escape, anything with Ctrl or Alt held, and Enter
// outside a text input. Shift alone does not qualify a key, so typed capitals are left out as
// well. The range test relies on the twelve F keys having consecutive codes, as they do in
// kKeyNames.
bool logged_key(const Ui& ui, const InputEvent& event) {
  const dori_ui::event::Key k = event.key;
  if (k >= key::kF1 && k < key::kF1 + 12) return true;
  if (event.modifiers.control || event.modifiers.alt || k == key::kEscape) return true;
  return k == key::kEnter && !input_prompt(ui, event.target);
}

}  // namespace

// Names a node by the nearest node on the way up that has something to show: the text of a text
// control, the prompt of an input, or else its id. A click on an unnamed child of a Button reading
// Play gives "Button 'Play'". A node that is gone gives an empty string.
std::string describe_node(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* start = ui.node(node);
  if (!start) return {};
  const dori_ui::node::Node* n = start;
  NodeId id = node;
  for (int step = 0; step < kWalkLength && n; ++step) {
    std::optional<std::string> found;
    const std::string_view type = n->type_name;
    bool text_control = false;
    for (const std::string_view control : kTextControls) text_control = text_control || type == control;
    // A text control with blank text is not tried as an input; it falls through to its id and then
    // to its parent.
    if (text_control) {
      const std::string text = ui.text(id);
      const std::string_view trimmed = dori::unicode_space::trim(text);
      if (!trimmed.empty()) found = std::string(trimmed);
    } else if (std::optional<std::string> prompt = input_prompt(ui, id)) {
      found = "field: " + *prompt;
    }
    if (found) return std::string(type) + " '" + shortened(*found) + "'";
    if (n->id) return std::string(type) + "#" + *n->id;
    if (!n->parent) break;
    id = *n->parent;
    n = ui.node(id);
  }
  // Nothing on the walk had a name, so the answer goes back to the node asked about, not the
  // ancestor reached: its type and its first style class, such as "HBox.row".
  const std::vector<std::string> classes = ui.classes(node);
  if (classes.empty()) return std::string(start->type_name);
  return std::string(start->type_name) + "." + classes.front();
}

// Does nothing when action logging is off or the window index is out of range. Call it once per
// window, since it does not look for handlers added earlier. The label is taken now and captured,
// so click lines keep this title even if the window is renamed later.
void log_window_actions(Ui& ui, std::size_t window) {
  if (!action_logging() || window >= ui.windows().size()) return;
  const std::string label = window_label(ui, window);
  const NodeId root = ui.windows()[window].root;
  ui.add_event_handler(
      root, EventType::Clicked,
      [label](Ui& u, InputEvent& event) {
        // A single click gets no count; a double click adds " x2", as in "(PRIMARY x2, Stage)".
        const std::string count = event.click_count >= 2 ? " x" + std::to_string(event.click_count) : "";
        log_info("[click] " + describe_node(u, event.target) + " (" + std::string(button_name(event.button)) +
                 count + ", " + label + ")");
      },
      true);
  ui.add_event_handler(
      root, EventType::KeyPressed,
      [](Ui& u, InputEvent& event) {
        if (!logged_key(u, event)) return;
        log_info(std::string("[key] ") + (event.modifiers.control ? "Ctrl+" : "") + (event.modifiers.alt ? "Alt+" : "") +
                 std::string(key_name(event.key)) + " on " + describe_node(u, event.target));
      },
      true);
  // Runs long after registration, so the window index and the focused node are both checked again.
  // Focus on anything but a text input is not logged.
  auto focus = std::make_shared<const std::function<void(Ui&, std::size_t)>>([](Ui& u, std::size_t w) {
    if (w >= u.windows().size()) return;
    const std::optional<NodeId> focused = u.windows()[w].focused;
    if (!focused || !u.live(*focused) || !input_prompt(u, *focused)) return;
    log_info("[focus] text field " + describe_node(u, *focused));
  });
  ui.windows()[window].handlers.push_back({dori_ui::event::kWindowFocusOwnerChanged, std::move(focus)});
  log_info("[ui] window opened: " + label);
}

}  // namespace dori_launcher::app
