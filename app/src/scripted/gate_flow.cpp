/*
 * Runs one text command at a time against a launcher window and reports to stderr. run_command
 * picks a handler; the handlers send synthetic key, text, pointer and scroll events, or call a
 * screen directly. Handlers that look for a node take a fresh dump from describe_window, whose
 * records and node ids are parallel lists: an index found in the records picks the id. Matching
 * goes through visibility and shown, so a node under a hidden parent is not a target. The rest
 * builds demo friends and import sources, reads the newest news post and opens the locker.
 */
#include "dori/launcher/scripted/gate_flow.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "dori/clock.hpp"
#include "dori/core/data/client_import/source.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/debug_text.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/web_code.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/news.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::gate_flow {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace key = dori_ui::event::key;

using Records = std::pair<std::vector<NodeRecord>, std::vector<NodeId>>;

// Writes the text as it stands, so each caller ends its line with "\n" itself.
void say(const std::string& line) { std::fputs(line.c_str(), stderr); }

void tap(Ui& ui, std::size_t window, dori_ui::event::Key k, dori_ui::event::Modifiers mods = {}) {
  dori_ui::event::handle_key_event(ui, window, k, true, mods);
  dori_ui::event::handle_key_event(ui, window, k, false, mods);
}

// A missing key and a value of another type both give "", so callers compare the result without
// checking the record first.
std::string string_of(const NodeRecord& record, const char* key_name) {
  const auto it = record.find(key_name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing or non-numeric value counts as 0, which lets record_center add and halve without
// checks.
double number_of(const NodeRecord& record, const char* key_name) {
  const auto it = record.find(key_name);
  return it != record.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The selector before the last "#" and the index after it.
std::pair<std::string_view, std::size_t> selector_and_index(std::string_view argument) {
  // The last "#" splits, so a selector may hold one itself: "Slot #2#1" gives the selector "Slot
  // #2" and index 1. Without "#" the whole argument is the selector and the first match is meant.
  const std::size_t hash = argument.rfind('#');
  if (hash == std::string_view::npos) return {argument, 0};
  return {argument.substr(0, hash), index_of(argument.substr(hash + 1))};
}

// Null both when the node is gone and when it is not a scroll pane; v_value and scroll_range each
// turn that into a default.
const dori_ui::node::ScrollPaneData* scroll_data(const Ui& ui, NodeId pane) {
  const dori_ui::node::Node* n = ui.node(pane);
  return n ? n->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
}

double v_value(const Ui& ui, NodeId pane) {
  const auto* data = scroll_data(ui, pane);
  return data ? data->v_value : 0.0;
}

std::string debug_id(NodeId id) {
  std::ostringstream out;
  out << id;
  return out.str();
}

std::string fixed(double value, int decimals) {
  // snprintf keeps within the buffer and ends the text with a zero byte, cutting a longer number
  // short.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The text cut into its UTF-8 characters.
std::vector<std::string_view> characters(std::string_view text) {
  // The pieces are views into the given text, which must outlive them. "aé" gives two pieces, of
  // one and two bytes.
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = dori::utf8::char_end(text, i + 1);
    out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

void move_pointer(Ui& ui, std::size_t window, double x, double y) {
  dori_ui::event::handle_pointer_moved(ui, window, std::pair{x, y});
}

// The scroll event carries no position, so the pointer is moved first to say where the wheel
// turns.
void wheel_once(Ui& ui, std::size_t window, double x, double y, double dy) {
  move_pointer(ui, window, x, y);
  dori_ui::event::handle_scroll(ui, window, {}, false, 0, dy);
}

// Clicks the n-th match, counted from 0, by text or by style class. The full command is passed
// along just for the message when nothing matches.
void click(Ui& ui, std::size_t window, std::string_view command, std::string_view argument, bool by_class) {
  const std::pair<std::string_view, std::size_t> parsed = selector_and_index(argument);
  const std::string_view selector = parsed.first;
  const std::size_t n = parsed.second;
  const Records dump = ui.describe_window(window);
  const Visibility visible = visibility(dump.first);
  const std::vector<std::size_t> found =
      candidates(dump.first, [&](const NodeRecord& r) { return match_node(r, visible, selector, by_class); });
  // Covers an empty result too, as n is at least 0. With two matches, index 1 is the last that
  // passes.
  if (found.size() <= n) {
    say("gate script: nothing matches " + std::string(command) + "\n");
    return;
  }
  const NodeRecord& record = dump.first[found[n]];
  // With the property set, the control is activated through the node tree. A false result means no
  // fitting control was found on the way up, and the pointer click below takes over.
  if (dori_system::properties::get("dori.flows") && click_logically(ui, window, string_of(record, "p"))) return;
  const auto [x, y] = record_center(record);
  // The button events take no coordinates, so the move has to come before the press.
  move_pointer(ui, window, x, y);
  dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, true, {});
  dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, false, {});
}

// Replaces the content of the n-th shown text field. "#1=hello" puts "hello" in the second field;
// without "#" the first is used, and an argument without "=" does nothing.
void type_into(Ui& ui, std::size_t window, std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view before = argument.substr(0, equals);
  // Searched just before the first "=", so a "#" or a further "=" in the text to type stays part
  // of it.
  const std::size_t hash = before.find('#');
  const std::size_t n = hash == std::string_view::npos ? 0 : index_of(before.substr(hash + 1));
  const Records dump = ui.describe_window(window);
  const Visibility visible = visibility(dump.first);
  const std::vector<std::size_t> fields =
      candidates(dump.first, [&](const NodeRecord& r) { return match_text_field(r, visible); });
  if (n >= fields.size()) {
    say("gate script: no text field #" + std::to_string(n) + "\n");
    return;
  }
  // The first record of that path: the one the dump lists it under.
  const std::string path = string_of(dump.first[fields[n]], "p");
  for (std::size_t i = 0; i < dump.first.size(); ++i) {
    if (string_of(dump.first[i], "p") != path) continue;
    ui.focus(dump.second[i]);
    break;
  }
  // Control+A and Backspace clear the field first, so the new text replaces the old one. With
  // nothing after "=" the field is left cleared.
  dori_ui::event::Modifiers control;
  control.control = true;
  tap(ui, window, key::kA, control);
  tap(ui, window, key::kBackspace);
  for (const std::string_view c : characters(argument.substr(equals + 1))) {
    dori_ui::event::handle_typed_text(ui, window, c);
  }
}

// Types into whatever has the focus, unlike type_into, which picks a field and empties it. Each
// character is framed by a press and a release of the key kNone.
void keys(Ui& ui, std::size_t window, std::string_view text) {
  for (const std::string_view c : characters(text)) {
    dori_ui::event::handle_key_event(ui, window, key::kNone, true, {});
    dori_ui::event::handle_typed_text(ui, window, c);
    dori_ui::event::handle_key_event(ui, window, key::kNone, false, {});
  }
  // Read after the typing, so the report shows where the focus ended up and the text that node
  // then holds. An id whose node no longer exists prints "-" and "None".
  const std::optional<NodeId> focus = ui.focused_node(window);
  const dori_ui::node::Node* n = focus ? ui.node(*focus) : nullptr;
  say("gate keys: focus " + (focus ? "Some(" + debug_id(*focus) + ")" : std::string("None")) + " " +
      (n ? std::string(n->type_name) : std::string("-")) + " text " +
      (n ? "Some(" + dori::debug_quoted(ui.text(*focus)) + ")" : std::string("None")) + "\n");
}

// Turns the wheel once and records how far a pane moves over time. run_command has checked the
// count of numbers, so n[0], n[1] and n[2] exist: x, y and the wheel step.
void wheel_measure(Ui& ui, std::size_t window, const std::vector<double>& n) {
  const Records dump = ui.describe_window(window);
  std::optional<NodeId> pane;
  for (std::size_t i = 0; i < dump.first.size(); ++i) {
    const NodeRecord& r = dump.first[i];
    const auto v = r.find("v");
    const auto h = r.find("h");
    // Takes the first pane that is flagged visible itself and is over 300 high, which passes over
    // small lists. The pane is chosen by size, not by the pointer position.
    if (string_of(r, "t") == "ScrollPane" && v != r.end() && v->is_boolean() && v->get<bool>() && h != r.end() &&
        h->is_number() && h->get<double>() > 300) {
      pane = dump.second[i];
      break;
    }
  }
  if (!pane) return;
  // The offset in pixels before the wheel turns. Each sample subtracts it, so the samples hold
  // distance moved and not position.
  const double base = v_value(ui, *pane) * scroll_range(ui, *pane);
  const dori::clock::SteadyTime start = dori::clock::steady_now();
  wheel_once(ui, window, n[0], n[1], n[2]);
  std::vector<std::pair<double, double>> samples;
  // The loop holds this thread for at least 40 × 16 = 640 ms, so it drives the animations itself
  // with pulse. Time is read from the clock because a sleep may last longer than asked.
  for (int i = 0; i < 40; ++i) {
    dori_ui::anim::pulse(ui, false);
    dori::clock::sleep(std::chrono::milliseconds(16));
    const double t = std::chrono::duration<double, std::milli>(dori::clock::steady_now() - start).count();
    samples.emplace_back(t, v_value(ui, *pane) * scroll_range(ui, *pane) - base);
  }
  // The last sample stands for the full distance, whether or not the animation has ended by then.
  // The loop above filled the list, so back() is valid.
  const double final_moved = samples.back().second;
  double t90 = -1;
  for (const auto& [t, moved] : samples) {
    // For a final distance of 120 px, the first sample at 108 px or more gives the time.
    if (moved >= 0.9 * final_moved) {
      t90 = t;
      break;
    }
  }
  say("gate wheelmeasure: moved " + fixed(final_moved, 1) + " px, 90% after " + fixed(t90, 0) + " ms, samples " +
      round_samples(samples) + "\n");
}

// Prints the visible scroll panes with height and position, and the y of the first locker cell.
// The label is just echoed, to tell several reports apart.
void scrolls(Ui& ui, std::size_t window, std::string_view label) {
  const Records dump = ui.describe_window(window);
  std::string list;
  std::string first_cell = "-";
  bool cell_found = false;
  for (std::size_t i = 0; i < dump.first.size(); ++i) {
    const NodeRecord& r = dump.first[i];
    const auto v = r.find("v");
    if (string_of(r, "t") == "ScrollPane" && v != r.end() && v->is_boolean() && v->get<bool>()) {
      const auto h = r.find("h");
      list += " [" + string_of(r, "p") + " " + debug_id(dump.second[i]) + " h=" + (h != r.end() ? h->dump() : "null") +
              " v=" + fixed(v_value(ui, dump.second[i]), 3) + "]";
    }
    const auto classes = r.find("c");
    // Once a cell is found, just the class search is skipped; the loop goes on, since later
    // records may still be scroll panes.
    if (cell_found || classes == r.end() || !classes->is_array()) continue;
    for (const auto& c : *classes) {
      // A prefix test, so longer class names that begin this way count as well.
      if (!c.is_string() || !c.get_ref<const std::string&>().starts_with("locker-cell")) continue;
      const auto y = r.find("y");
      first_cell = y != r.end() ? y->dump() : "null";
      cell_found = true;
      break;
    }
  }
  say("gate scrolls " + std::string(label) + ":" + list + " first cell y=" + first_cell + "\n");
}

// The host name of an address ("https://host/path" gives "host").
std::string host_name(std::string_view url) {
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return std::string(url.substr(0, url.find_first_of("/:?#")));
}

void web_code(Ui& ui, const std::string& code) {
  // Taken from the endpoints in use, so that the title and the text name the same site.
  const std::string site = host_name(dori_core::endpoints::current().website);
  screens::store::web_code::show(
      ui, code, "Sign in on " + site, "Your website sign-in code",
      "Type it on " + site +
          " to sign in to the Store. It works once, for 5 minutes.\nDidn't ask for it? Just close this - nobody can "
          "use it without seeing it here.",
      "Expired - ask for a new code on the website");
}

// The content size before "chromemax", per thread.
thread_local std::pair<double, double> t_saved_size{0, 0};

// "chromerestore" relies on an earlier "chromemax" on the same thread, because the size is kept in
// one thread-local pair shared by all windows.
void chrome(Ui& ui, std::size_t window, bool maximize) {
  const bool exists = window < ui.windows().size();
  if (maximize) {
    // Saved before the window is changed below; afterwards the old size could no longer be read.
    t_saved_size = exists ? std::pair{ui.windows()[window].width, ui.windows()[window].height} : std::pair{0.0, 0.0};
  }
  if (!exists) return;
  ui.set_window_maximized(window, maximize);
  if (maximize) {
    ui.set_window_size(window, 1920, 1080);
  } else {
    ui.set_window_size(window, t_saved_size.first, t_saved_size.second);
  }
}

}  // namespace

// Text that yields no number counts as 0, so the first match is used.
std::size_t index_of(std::string_view text) { return dori_ui::app::plus_decimal<std::size_t>(text).value_or(0); }

// Lists each record's path with its own "v" flag; a missing or non-boolean flag counts as hidden.
// Parents are not considered here, that is the work of shown.
Visibility visibility(const std::vector<NodeRecord>& records) {
  Visibility out;
  out.reserve(records.size());
  for (const NodeRecord& r : records) {
    const auto v = r.find("v");
    out.emplace_back(string_of(r, "p"), v != r.end() && v->is_boolean() && v->get<bool>());
  }
  // Sorted by path for the look-ups; the first record of a path counts.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// True if neither the node nor a parent is hidden. For "a/b/c" it looks up "a", "a/b" and "a/b/c"
// in turn. The list must be sorted by path, as visibility returns it. A path that is not in the
// list hides nothing.
bool shown(const Visibility& visible, std::string_view path) {
  for (std::size_t from = 0;;) {
    const std::size_t cut = path.find('/', from);
    const std::string_view prefix = path.substr(0, cut);
    const auto it = std::lower_bound(visible.begin(), visible.end(), prefix,
                                     [](const auto& entry, std::string_view p) { return entry.first < p; });
    // lower_bound gives the first entry not less than the prefix, which may be a different path,
    // hence the comparison. Among equal paths it is the first record.
    if (it != visible.end() && it->first == prefix && !it->second) return false;
    if (cut == std::string_view::npos) return true;
    from = cut + 1;
  }
}

// The selector must equal a whole class name or the whole text; part of it or another letter case
// does not match.
bool match_node(const NodeRecord& record, const Visibility& visible, std::string_view selector, bool by_class) {
  if (by_class) {
    const auto classes = record.find("c");
    if (classes == record.end() || !classes->is_array()) return false;
    bool has = false;
    for (const auto& c : *classes) has = has || (c.is_string() && c.get_ref<const std::string&>() == selector);
    if (!has) return false;
  } else {
    const auto text = record.find("text");
    if (text == record.end() || !text->is_string() || text->get_ref<const std::string&>() != selector) return false;
  }
  return shown(visible, string_of(record, "p"));
}

bool match_text_field(const NodeRecord& record, const Visibility& visible) {
  const std::string type = string_of(record, "t");
  if (type != "TextField" && type != "PasswordField" && type != "TextArea") return false;
  return shown(visible, string_of(record, "p"));
}

// Climbs from the given path towards the root until it meets a control it can activate, so a click
// on the label inside a button reaches the button. The path is a copy because it is shortened on
// the way.
bool click_logically(Ui& ui, std::size_t window, std::string path) {
  // One dump serves the whole climb, as nothing is changed until a control is found.
  const Records dump = ui.describe_window(window);
  for (;;) {
    std::optional<NodeId> id;
    for (std::size_t i = 0; i < dump.first.size() && !id; ++i) {
      if (string_of(dump.first[i], "p") == path) id = dump.second[i];
    }
    const dori_ui::node::Node* n = id ? ui.node(*id) : nullptr;
    const std::string_view type = n ? n->type_name : std::string_view();
    if (type == "Button" || type == "Hyperlink") {
      ui.activate(*id);
      return true;
    }
    if (type == "CheckBox" || type == "ToggleButton" || type == "RadioButton") {
      const auto* label = n->kind.get<dori_ui::node::LabelData>();
      // A radio button ends up selected, even if it was before; the other two flip, and without
      // label data they count as unselected and turn on. The state is set first, so that activate
      // runs with the new value.
      ui.set_selected(*id, type == "RadioButton" || !label || !label->selected);
      ui.activate(*id);
      return true;
    }
    // Ends the climb, so that click falls back to real pointer events for a menu.
    if (type == "MenuButton") return false;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    // Cuts the last step: "a/b/c" becomes "a/b". A path without a slash has no parent left and
    // returned false above.
    path.resize(slash);
  }
}

// The middle of the node's box: x 10 with w 40 gives 30.
std::pair<double, double> record_center(const NodeRecord& record) {
  return {number_of(record, "x") + number_of(record, "w") / 2, number_of(record, "y") + number_of(record, "h") / 2};
}

// How many pixels the content can travel: 1200 of content in a 400 viewport gives 800. Content
// that fits, or is missing, would give zero or less and is raised to 1, the same value a node that
// is no scroll pane gets.
double scroll_range(const Ui& ui, const NodeId& pane) {
  const auto* data = scroll_data(ui, pane);
  if (!data) return 1;
  const dori_ui::node::Node* content = data->content ? ui.node(*data->content) : nullptr;
  const dori_ui::node::Node* viewport = ui.node(data->viewport);
  // If the viewport node cannot be found, the height kept in the pane's data is used instead.
  const double range = (content ? content->height : 0) - (viewport ? viewport->height : data->viewport_height);
  return std::max(range, 1.0);
}

// Reads a comma-separated list and drops pieces that are not numbers: "10, x,+5" gives 10 and 5.
// Callers must therefore check the count, as run_command does.
std::vector<double> numbers(std::string_view text) {
  std::vector<double> out;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    std::string_view piece = dori::unicode_space::trim(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // The whole piece one decimal number, an optional "+" before it.
    if (piece.starts_with('+') && piece.size() > 1 && piece[1] != '-') piece.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The parse has to reach the end of the piece, so "12px" is dropped and not read as 12.
    if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size()) out.push_back(value);
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// Shows at most the first eight samples, to keep the line short. Values are rounded to whole
// numbers and still printed with one decimal: 16.4 becomes "16.0".
std::string round_samples(const std::vector<std::pair<double, double>>& samples) {
  std::string out = "[";
  for (std::size_t i = 0; i < samples.size() && i < 8; ++i) {
    if (i > 0) out += ", ";
    out += "(" + fixed(std::round(samples[i].first), 1) + ", " + fixed(std::round(samples[i].second), 1) + ")";
  }
  return out + "]";
}

// Tries the fixed words first, then the verb before the colon. An unknown word without a colon is
// ignored, while an unknown verb with one falls through to click, which searches by text.
void run_command(Ui& ui, std::size_t window, std::string_view command) {
  if (command == "advent-door") return screens::advent::run_open_action(ui);
  if (command == "advent-gift") return screens::advent::run_present_action(ui);
  if (command == "close") return tap(ui, window, key::kEscape);
  if (command == "enter") return tap(ui, window, key::kEnter);
  // The first colon splits, so the argument may hold more of them: "keys:a:b" types "a:b".
  const std::size_t colon = command.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view verb = command.substr(0, colon);
  const std::string_view argument = command.substr(colon + 1);
  if (verb == "dlg") return screens::doctor_panel::open_scripted_dialog(ui, std::string(argument));
  if (verb == "key") {
    if (argument == "W") tap(ui, window, key::letter('w'));
    // Held: the emote wheel shows while B is down.
    if (argument == "B") dori_ui::event::handle_key_event(ui, window, key::kB, true, {});
    return;
  }
  if (verb == "type") return type_into(ui, window, argument);
  if (verb == "keys") return keys(ui, window, argument);
  if (verb == "wheel" || verb == "wheelmeasure") {
    const std::vector<double> n = numbers(argument);
    // Dropped pieces make the list shorter, so a malformed number ends here and no wheel event is
    // sent.
    if (n.size() != 4) return;
    if (verb == "wheel") return wheel_once(ui, window, n[0], n[1], n[2]);
    return wheel_measure(ui, window, n);
  }
  if (verb == "scrolls") return scrolls(ui, window, argument);
  if (verb == "webcode") return web_code(ui, std::string(argument));
  if (verb == "chromemax") return chrome(ui, window, true);
  if (verb == "chromerestore") return chrome(ui, window, false);
  // "class" matches by style class, each other verb that gets here by visible text.
  click(ui, window, command, argument, verb == "class");
}

// ---- Demo data and step helpers -------------------------------------------

void install_demo_friends(dori_net::social::Social& social) {
  using dori_net::social::Activity;
  using dori_net::social::Friend;
  // Keeps the time from going below 0 if the system clock stands before 1970.
  const std::int64_t now = std::max<std::int64_t>(dori::clock::now_millis(), 0);
  // 10,800,000 ms is three hours ago; all the rows share it.
  const std::int64_t seen = now - 10'800'000;
  const auto row = [seen](const char* uuid, const char* name, std::optional<Activity> activity, std::int32_t unread) {
    Friend f;
    f.uuid = uuid;
    f.username = name;
    // Online follows from having an activity, so a row cannot show one while offline.
    f.online = activity.has_value();
    f.activity = std::move(activity);
    f.last_seen = seen;
    f.unread = unread;
    return f;
  };
  dori_net::social::State state;
  // Each row shows another case: on a server, in a single-player world with two unread messages,
  // in the launcher without detail, and offline.
  state.friends = {
      row("5b7e0c1d9a2f4e3b8c6d1a0f2e3b4c5d", "Kestrel_Vale", Activity{"server", "mc.hypixel.net"}, 0),
      row("8f3a2b1c0d9e4f5a6b7c8d9e0f1a2b3c", "MossyPebble", Activity{"singleplayer", "Survival Island"}, 2),
      row("1c2d3e4f5a6b4c7d8e9f0a1b2c3d4e5f", "Lanternfish", Activity{"launcher", std::nullopt}, 0),
      row("9e8d7c6b5a4f4e3d2c1b0a9f8e7d6c5b", "QuietOwl", std::nullopt, 0),
  };
  // The request is dated 300,000 ms, or five minutes, back.
  state.incoming = {{"3a4b5c6d7e8f4a9b0c1d2e3f4a5b6c7d", "BirchBaron", now - 300'000}};
  state.me = dori_net::social::Me{"00000000000040008000000000000001", "TestPlayer", false};
  social.load_demo(std::move(state), {});
}

// Builds one source per label, in the order given; version and loader are the same for both.
std::vector<dori_core::data::client_import::Source> demo_import_sources(std::string_view first,
                                                                        std::string_view second) {
  std::vector<dori_core::data::client_import::Source> out;
  for (const std::string_view name : {first, second}) {
    dori_core::data::client_import::Source source;
    source.label = std::string(name);
    // The name is the label up to its first space: "Alpha Two" gives "Alpha". Without a space it
    // is the whole label.
    source.name = std::string(name.substr(0, name.find(' ')));
    source.version = "1.21.11";
    source.loader = "fabric";
    out.push_back(std::move(source));
  }
  return out;
}

// Gives nothing if the context has no core, if there is no feed, or if the feed yields no post, so
// the caller handles one empty case.
std::optional<nlohmann::ordered_json> latest_news_post(const dori_net::core::ServiceContext& net) {
  if (!net.core) return std::nullopt;
  const dori_net::social::news::Client client{
      net.core, dori_net::http::agent_with_timeouts(std::chrono::seconds(10), dori_net::http::RedirectPolicy::Normal)};
  const std::optional<nlohmann::ordered_json> feed = dori_net::social::news::cached(client);
  if (!feed) return std::nullopt;
  std::vector<nlohmann::ordered_json> posts = screens::home::news::latest_post(*feed);
  if (posts.empty()) return std::nullopt;
  // The list is local and non-empty here, so its first post can be moved out and not copied.
  return std::move(posts.front());
}

void open_locker_default(app::App& app, Ui& ui) {
  // Set before navigating, so the choice is already in place when the locker opens.
  screens::locker::view::state()->selected_kind = screens::locker::view::kSkin;
  app.navigate(ui, "locker");
}

}  // namespace dori_launcher::gate_flow
