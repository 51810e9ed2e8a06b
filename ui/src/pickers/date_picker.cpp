// The date picker node: its field and arrow, typed dates, and the calendar
// popup with its month navigation and day cells.

#include "dori/ui/pickers/date_picker.hpp"

#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// Builds the picker from a text field and an arrow button and connects them. The handlers capture
// the picker's id and look its state up on each event, so none of them holds a pointer into it.
NodeId Ui::date_picker() {
  const NodeId display = text_field("", false, "text-field", "TextField");
  add_class(display, "date-picker-display-node");
  const NodeId arrow = arrow_button();
  const NodeId picker = create(node::Kind(std::make_shared<pickers::DatePicker>(display, arrow)), "DatePicker", {},
                               {display, arrow});
  set_max_height(picker, -std::numeric_limits<double>::infinity());
  set_classes(picker, {"combo-box-base", "date-picker"});
  pickers::mark_combo_base(*this, picker);
  set_data(picker, std::make_shared<pickers::DatePickerState>(pickers::DatePickerState{{}, false, 0, display}));
  add_event_handler(arrow, event::EventType::Pressed, [picker](Ui& ui, event::InputEvent& e) {
    pickers::toggle_date_popup(ui, picker);
    e.consumed = true;
  });
  // The field's own action stops here: the picker announces a commit itself.
  set_event_handler(display, event::EventType::Action, [picker](Ui& ui, event::InputEvent& e) {
    e.consumed = true;
    pickers::commit_date_text(ui, picker);
  });
  // Losing the focus commits the typed text just as the field's action does.
  on(display, event::kFocusChanged, [picker](Ui& ui, NodeId field) {
    const node::Node* n = ui.node(field);
    if (n && !(n->state & node::kFocused)) pickers::commit_date_text(ui, picker);
  });
  return picker;
}

// The text is rewritten even when the date stays the same; commit_date_text relies on that to
// replace text it could not use. kValueChanged fires only for a real change, and firing the action
// is left to the callers.
void Ui::set_date(NodeId picker, std::optional<pickers::Date> date) {
  const auto state = data_of<pickers::DatePickerState>(picker);
  if (!state) return;
  const std::optional<pickers::Date> old = std::exchange(state->value, date);
  set_text(state->display, pickers::date_text(date));
  if (old != date) fire(picker, event::kValueChanged);
}

}  // namespace dori_ui::ui

namespace dori_ui::pickers {

namespace {

using ui::Ui;

constexpr int kPreferredSize = 1;
constexpr double kMinPickerWidth = 50.0;
constexpr double kMonthPaneSpacing = 6.0;

// Closes the calendar the picker opened, when it is still open.
void close_calendar(Ui& ui, DatePickerState& state) {
  // The flag stays set when the popup closes by itself, through Escape or a press outside, so the
  // handle is looked up before closing.
  if (!std::exchange(state.popup_showing, false)) return;
  if (ui.find_popup(state.popup)) ui.close_popup(state.popup);
}

// The cell must be a live node. The grid position is stored on the node itself, followed by a
// layout request.
void place_cell(Ui& ui, NodeId cell, GridCell at) {
  node::Node* n = ui.node(cell);
  n->column_index = at.column;
  n->row_index = at.row;
  n->column_span = 1;
  n->row_span = 1;
  ui.request_layout(cell);
}

NodeId day_cell_node(Ui& ui, NodeId picker, std::int32_t year, std::uint32_t month, std::uint32_t day,
                     const DatePickerState* state, const Date& now) {
  const Date date{year, month, day};
  const NodeId cell = ui.label(node::kLabel, "Label", {"label"}, std::to_string(day));
  for (const char* cls : {"date-cell", "day-cell", "cell"}) ui.add_class(cell, cls);
  // An empty value equals no date, so without a chosen date no cell is marked as selected.
  ui.set_pseudo_class(cell, "selected", state && state->value == date);
  ui.set_pseudo_class(cell, "today", now == date);
  ui.set_alignment(cell, css::Pos::Center);
  // The state is looked up again on release, because the picker may be gone by then.
  ui.set_event_handler(cell, event::EventType::Released, [picker, date](Ui& u, event::InputEvent&) {
    const auto picked = u.data_of<DatePickerState>(picker);
    if (!picked) return;
    // The calendar closes before the date is set and the action fires, so handlers find it closed.
    // Picking the date already set still fires the action, but not kValueChanged.
    close_calendar(u, *picked);
    u.set_date(picker, date);
    u.fire_action(picker);
  });
  place_cell(ui, cell, day_cell(year, month, day));
  return cell;
}

}  // namespace

std::optional<double> DatePicker::min_width(Ui& /*ui*/, NodeId /*node*/, double /*height*/) {
  return kMinPickerWidth;
}

std::optional<double> DatePicker::pref_width(Ui& ui, NodeId node, double /*height*/) {
  const css::Insets in = ui.insets(node);
  return in.left + ui.compute_size(field_, kPreferredSize, 0, -1) + ui.compute_size(arrow_, kPreferredSize, 0, -1) +
         in.right;
}

// Turns the typed text into the picker's date. The action fires only when the date changes, so a
// commit by the field's action followed by a loss of focus fires it once.
void commit_date_text(Ui& ui, NodeId picker) {
  const auto state = ui.data_of<DatePickerState>(picker);
  if (!state) return;
  const std::string typed = ui.text(state->display);
  const std::optional<Date> current = state->value;
  // Blank text clears the date; the action fires only if there was one to clear.
  if (typed.find_first_not_of(" \t\n\r\f\v") == std::string::npos) {
    ui.set_date(picker, std::nullopt);
    if (current) ui.fire_action(picker);
    return;
  }
  const std::optional<Date> parsed = parse_date_text(typed);
  if (!parsed || parsed == current) {
    // Puts the current date's own text back. Unreadable input is replaced, and "03/05/2024" for
    // the date already held becomes "3/5/2024".
    ui.set_date(picker, current);
    return;
  }
  ui.set_date(picker, parsed);
  ui.fire_action(picker);
}

void toggle_date_popup(Ui& ui, NodeId picker) {
  const auto state = ui.data_of<DatePickerState>(picker);
  if (!state) return;
  // The flag alone does not prove that the calendar is open, since closing by Escape or an outside
  // press leaves it set. With a stale flag the lookup finds nothing, and a new calendar opens
  // below.
  const bool was_showing = std::exchange(state->popup_showing, false);
  if (was_showing && ui.find_popup(state->popup)) {
    ui.close_popup(state->popup);
    return;
  }
  const std::optional<std::size_t> window = ui.window_of(picker);
  if (!window) return;
  const NodeId box = ui.create(node::Kind::vbox(true), "VBox");
  ui.add_class(box, "date-picker-popup");
  ui.node(box)->anchor = picker;
  // Opens at the month of the picker's date, or at the current month when it has none.
  const Date shown = state->value.value_or(today());
  fill_calendar(ui, picker, box, shown.year, shown.month);

  const ui::Bounds b = ui.bounds_in_window(picker);
  popup::PopupOptions options;
  options.close_on_outside_press = true;
  options.close_on_escape = true;
  options.keep_inside = true;
  // The popup is placed at the picker's left edge, directly below it.
  const std::uint64_t handle = ui.show_popup(*window, box, std::move(options), b.x, b.y + b.height);
  popup::Popup* p = ui.find_popup(handle);
  if (!p) {
    // No popup took the box, so the clean-up on closing would never run for it and it is destroyed
    // here.
    ui.destroy(box);
    return;
  }
  // However the calendar closes, its nodes leave the arena.
  p->on_close = std::make_shared<const std::function<void(Ui&)>>(
      [box](Ui& u) { u.destroy_popup_content_later(box, "date picker calendar clean-up"); });
  // Recorded only once the popup exists, so a failed attempt leaves the picker marked as closed.
  state->popup_showing = true;
  state->popup = handle;
}

// The button keeps the year and month it was made for. Pressing it refills the box, and that makes
// new buttons which hold the new month.
NodeId month_button(Ui& ui, NodeId picker, NodeId box, std::int32_t year, std::uint32_t month,
                    std::string_view style_class, std::string_view text, std::int32_t step) {
  const NodeId button = ui.button(text);
  ui.add_class(button, style_class);
  ui.set_event_handler(button, event::EventType::Action, [=](Ui& u, event::InputEvent&) {
    const YearMonth to = step_month(year, month, step);
    fill_calendar(u, picker, box, to.year, to.month);
  });
  return button;
}

// Builds the title row and day grid for one month and puts them in the box in place of its former
// children. The first filling and each month step both come through here.
void fill_calendar(Ui& ui, NodeId picker, NodeId box, std::int32_t year, std::uint32_t month) {
  const auto state = ui.data_of<DatePickerState>(picker);
  const NodeId title = ui.label(node::kLabel, "Label", {"label"}, month_title(year, month));
  ui.add_class(title, "spinner-label");
  const NodeId previous = month_button(ui, picker, box, year, month, "left-button", "<", -1);
  const NodeId next = month_button(ui, picker, box, year, month, "right-button", ">", 1);
  const NodeId spacer = ui.region();
  // The spacer takes the spare width and so pushes the next button to the right end.
  ui.set_hgrow(spacer, static_cast<std::uint8_t>(css::Priority::Always));
  const NodeId month_pane = ui.create(node::Kind::hbox(true), "HBox", {"month-year-pane"}, {previous, title, spacer, next});
  ui.set_spacing(month_pane, kMonthPaneSpacing);
  ui.set_alignment(month_pane, css::Pos::CenterLeft);

  const NodeId grid = ui.create(node::Kind(node::GridPaneData{}), "GridPane", {"calendar-grid"});
  for (std::uint32_t i = 0; i < WEEKDAY_NAMES.size(); ++i) {
    const NodeId header = ui.label(node::kLabel, "Label", {"label"}, WEEKDAY_NAMES[i]);
    ui.add_class(header, "day-name-cell");
    // The weekday names fill row 0; day_cell starts the days at row 1.
    place_cell(ui, header, {i, 0});
    ui.insert_child(grid, ui::Ui::kEnd, header);
  }
  // Read once, so that all cells are compared with the same day.
  const Date now = today();
  for (std::uint32_t day = 1; day <= month_length(year, month); ++day) {
    ui.insert_child(grid, ui::Ui::kEnd, day_cell_node(ui, picker, year, month, day, state.get(), now));
  }
  ui.replace_children(box, {month_pane, grid});
}

}  // namespace dori_ui::pickers
