/*
 * Shows a game's log as a live, filterable list. A repeating poll reads new text on a worker, and
 * apply takes the parsed lines back on the UI side, counts warnings and errors, and adds the lines
 * to a bounded buffer. The lines that pass the search text and level chips are copied to a second
 * list, which the list view draws its rows from. Sequence numbers, row keys and filtered lines are
 * three parallel lists that have to change together. The card owns the viewer, and its handlers
 * share it.
 */
#include "dori/launcher/screens/running/viewer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/repeat.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::running_instance {
namespace {

namespace node = dori_ui::node;
using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUsePref;
using dori_ui::ui::Ui;
using widgets::classed_label;

// Milliseconds between polls. A poll that falls due while a read is still running is skipped, so
// slow reads don't pile up.
constexpr double kPollMs = 700;

bool is_error(const std::string& level) { return level == "ERROR" || level == "FATAL"; }

// Chips with the same group exclude each other; group 0 means none, as for Follow, which switches
// on its own.
NodeId chip(Ui& ui, std::string_view text, std::uint32_t group) {
  const NodeId n = ui.label(node::kToggleButton, "ToggleButton", {"toggle-button", "log-chip"}, text);
  if (group) ui.set_toggle_group(n, group);
  return n;
}

NodeId action_button(Ui& ui, std::string_view text, std::string_view icon) {
  const NodeId b = ui.label(node::kButton, "Button", {"button", "log-action"}, text);
  ui.set_graphic(b, ui.icon(icon, dori_ui::color::Color::parse("#d8d4d6"), 13, 1.9));
  return b;
}

// One row of the list: time, thread, level badge and message in a cell.
NodeId row_cell(Ui& ui, const Line& line) {
  const NodeId time = classed_label(ui, {"label", "log-time"}, line.time);
  ui.set_min_width(time, 58);
  ui.set_pref_width(time, 58);
  // A line without a header has no thread to show. The empty label keeps its fixed width, so
  // messages stay in one column.
  const NodeId thread = classed_label(ui, {"label", "log-thread"}, line.header() ? line.thread : "");
  ui.set_min_width(thread, 104);
  ui.set_pref_width(thread, 104);
  ui.set_max_width(thread, 104);
  if (node::Node* n = ui.node(thread)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Clip;
  std::string lower_level = dori_core::unicode_case::lower(line.level);
  const NodeId level = classed_label(ui, {"label", "log-level", "log-level-" + lower_level}, "");
  // A line without a header takes its level from the line before. Its message is coloured to
  // match, but the badge and the cell's tint are left to the line that opened the entry.
  const bool badge = line.header() && line.level != "INFO";
  if (badge) ui.set_text(level, line.level);
  ui.set_visible(level, badge);
  ui.set_min_width(level, kUsePref);
  const char* tone = is_error(line.level) ? "log-msg-error" : line.level == "WARN" ? "log-msg-warn" : "log-msg-info";
  const NodeId message = classed_label(ui, {"label", "log-msg", tone}, line.message);
  ui.set_min_width(message, 0);
  const NodeId row = ui.hbox({time, thread, level, message}, 10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  const NodeId cell = classed_label(ui, {"label", "log-cell"}, "");
  if (line.header() && is_error(line.level)) ui.add_class(cell, "log-cell-error");
  if (line.header() && line.level == "WARN") ui.add_class(cell, "log-cell-warn");
  ui.set_graphic(cell, row);
  ui.set_pref_width(cell, 0);
  return cell;
}

// The viewer a card's handlers reach, kept as the card's data.
struct CardViewer {
  // Holding the viewer here ties its life to the card's node and lets viewer_of find it again.
  std::shared_ptr<Viewer> viewer;
};

}  // namespace

// self is the shared pointer to this same viewer; the answer's callback holds it, so the viewer is
// still there when the read comes back.
void Viewer::poll(Ui& ui, const std::shared_ptr<Viewer>& self) {
  // Two reads at once would start from the same position and deliver the same lines twice.
  if (busy_) return;
  busy_ = true;
  // The worker gets its own copy of the tail. The advanced one comes back in the result and is
  // stored by apply, so the worker never writes to the viewer.
  const Tail tail = *tail_.borrow();
  // The provider may look at files (the newest game log): it is asked on
  // the read's task, never on the UI thread.
  widgets::background(
      ui,
      [tail, source = source_] {
        std::optional<std::filesystem::path> path;
        if (source && *source) path = (*source)();
        return tail.read(path);
      },
      [self](Ui& u, TailRead read) { self->apply(u, std::move(read)); });
}

void Viewer::apply(Ui& ui, TailRead read) {
  // Cleared before any return below, as otherwise no later poll would start.
  busy_ = false;
  if (!ui.live(nodes.list)) return;
  *tail_.borrow_mut() = std::move(read.tail);
  // The log's path changed or went away, so the old lines and counts no longer apply. Without new
  // lines the list is emptied right here; with new lines the steps below replace the old rows.
  if (read.reset) {
    buffer_.clear();
    *counts_ = {};
    if (read.lines.empty()) {
      refresh(ui);
      return;
    }
  }
  if (read.lines.empty()) return;
  const std::size_t added = read.lines.size();
  for (Line& line : read.lines) {
    // Lines without a header carry a level too but aren't counted: an error followed by twenty
    // lines of stack trace adds one to the errors.
    if (line.header()) {
      if (line.level == "WARN") ++counts_->warnings;
      if (is_error(line.level)) ++counts_->errors;
    }
    // Numbers keep rising, also across a reset, so a number identifies one line for the viewer's
    // whole life and older lines always have smaller ones.
    buffer_.emplace_back(next_sequence_++, std::move(line));
  }
  while (buffer_.size() > kMostLines) buffer_.pop_front();
  const Filter filter = current_filter(ui);
  // The filter can differ from the one last used if a control changed without a refresh; the kept
  // lines are then unsuitable and everything is tested again.
  if (filter != filter_) {
    refresh(ui);
    return;
  }
  // The filter is the one the shown lines passed: drop the lines that left
  // the buffer and test only the new ones.
  const std::uint64_t first = buffer_.front().first;
  // The numbers are in rising order, so the first one still in the buffer ends the part to drop.
  // If the buffer now starts at 120 and the shown numbers are 90, 118 and 125, two are dropped.
  // After a reset all old numbers are below the first new one and all go.
  const auto gone = std::find_if(sequences_.begin(), sequences_.end(), [first](std::uint64_t s) { return s >= first; });
  const auto dropped = static_cast<std::ptrdiff_t>(gone - sequences_.begin());
  sequences_.erase(sequences_.begin(), gone);
  keys_->erase(keys_->begin(), keys_->begin() + dropped);
  filtered_->erase(filtered_->begin(), filtered_->begin() + dropped);
  // One read may bring more lines than the buffer holds; the smaller number keeps the start inside
  // the buffer.
  const auto fresh = buffer_.end() - static_cast<std::ptrdiff_t>(std::min(added, buffer_.size()));
  for (auto it = fresh; it != buffer_.end(); ++it) keep_if_shown(filter, it->first, it->second);
  // Rows show the lines after the dropped ones: a row keeps its line only
  // when none was dropped.
  show_filtered(ui, [dropped](std::size_t) { return dropped == 0; });
}

Viewer::Filter Viewer::current_filter(Ui& ui) const {
  // The query is trimmed and lowercased here once, and keep_if_shown lowercases the text it
  // searches, so the search ignores case.
  return {dori_core::unicode_case::lower(dori::unicode_space::trim(ui.text(nodes.search))),
          widgets::is_selected(ui, nodes.warnings), widgets::is_selected(ui, nodes.errors)};
}

void Viewer::keep_if_shown(const Filter& filter, std::uint64_t sequence, const Line& line) {
  // The Warnings chip lets errors through as well; the Errors chip below is the narrower one.
  if (filter.warnings_only && line.level != "WARN" && !is_error(line.level)) return;
  if (filter.errors_only && !is_error(line.level)) return;
  // A query matches in the message or the thread; time and level aren't searched.
  if (!filter.query.empty() && dori_core::unicode_case::lower(line.message).find(filter.query) == std::string::npos &&
      dori_core::unicode_case::lower(line.thread).find(filter.query) == std::string::npos) {
    return;
  }
  // Entry i of all three lists has to describe the same line, so they're filled side by side.
  sequences_.push_back(sequence);
  keys_->push_back(std::make_shared<const std::string>(std::to_string(sequence)));
  filtered_->push_back(line);
}

void Viewer::refresh(Ui& ui) {
  filter_ = current_filter(ui);
  // The old numbers are kept for the comparison at the end, which tells the rows that still show
  // the same line. With 3, 4, 7 before and 3, 7 now, row 0 stays, while row 1 went from 4 to 7 and
  // is rebuilt.
  const std::deque<std::uint64_t> before = std::exchange(sequences_, {});
  // Emptied in place and not replaced: the list's row builder holds a pointer to the filtered
  // lines.
  keys_->clear();
  filtered_->clear();
  for (const auto& [sequence, line] : buffer_) keep_if_shown(filter_, sequence, line);
  show_filtered(ui, [&](std::size_t row) { return row < before.size() && before[row] == sequences_[row]; });
}

void Viewer::show_filtered(Ui& ui, const std::function<bool(std::size_t)>& still_shows) {
  node::Node* list = ui.node(nodes.list);
  auto* data = list ? list->kind.get<node::ListViewData>() : nullptr;
  if (!data) return;
  // A built row whose line is still the row's line stays (new lines only
  // add rows at the end); the others are built again.
  std::vector<std::pair<std::size_t, NodeId>> built = std::exchange(data->cells, {});
  for (auto& [row, cell] : built) {
    // The size test comes first because still_shows may index the new lists with the row.
    if (row < keys_->size() && still_shows(row)) {
      data->cells.emplace_back(row, cell);
    } else {
      ui.destroy(cell);
    }
  }
  data->items = keys_;
  data->item_count = keys_->size();
  // Measured heights and the selection belong to row numbers, which may now stand for other lines.
  data->row_heights.clear();
  data->selected.reset();
  ui.request_layout(nodes.list);
  ui.set_visible(nodes.empty, filtered_->empty());
  // This comes last, since the target is worked out from the new item count.
  if (widgets::is_selected(ui, nodes.follow) && !filtered_->empty()) scroll_to_last(ui);
}

void Viewer::scroll_to_last(Ui& ui) {
  node::Node* list = ui.node(nodes.list);
  auto* data = list ? list->kind.get<node::ListViewData>() : nullptr;
  if (!data || data->item_count == 0) return;
  // Rows not measured yet count with the list's row height.
  const double unknown = data->cell_size > 0 ? data->cell_size : 24;
  const std::size_t above = data->item_count - 1;
  // The offset is the height of all rows above the last. With 101 rows of 24 that is 2400; if one
  // of them was measured at 40, the loop adds 16 and gives 2416. A stored height of 0 counts as
  // not measured.
  double top = static_cast<double>(above) * unknown;
  for (std::size_t i = 0; i < above && i < data->row_heights.size(); ++i) {
    if (data->row_heights[i] > 0) top += data->row_heights[i] - unknown;
  }
  data->scroll_offset = top;
  ui.request_layout(nodes.list);
}

void Viewer::copy(Ui& ui) const {
  // What gets copied is the filtered list, and the message gives a number of lines when the filter
  // hides some.
  dori_ui::clipboard::set_text(ui.clipboard(), copy_text(*filtered_));
  const std::string said =
      filtered_->size() == buffer_.size() ? "Log copied" : std::to_string(filtered_->size()) + " lines copied";
  widgets::toast(ui, nodes.copy, "check", "#5ad17a", said);
}

void Viewer::open_folder() const {
  // The file the last read came from: asking the provider could touch files.
  const std::optional<std::filesystem::path> path = tail_.borrow()->path;
  if (!path || !path->has_parent_path()) return;
  widgets::open_or_log(path->parent_path().string());
}

std::string copy_text(const std::deque<Line>& lines) {
  std::string out;
  for (const Line& line : lines) {
    // A line without a time is written as its bare message, so stack traces keep their form.
    // Others come out like "[12:00:01] [main/INFO]: Ready".
    if (!line.time.empty()) out += "[" + line.time + "] [" + line.thread + "/" + line.level + "]: ";
    out += line.message;
    out += "\n";
  }
  return out;
}

NodeId log_card(Ui& ui, PathSource source, std::shared_ptr<LogCounts> counts) {
  auto viewer = std::make_shared<Viewer>(std::move(source), std::move(counts));
  // A reference into the viewer, so each node made below is at once known to the handlers.
  Viewer::Nodes& n = viewer->nodes;
  n.search = ui.text_field("", false, "text-field", "TextField");
  ui.add_class(n.search, "log-search");
  ui.set_input_prompt(n.search, "Search the log");
  ui.set_hgrow(n.search, kGrowAlways);
  ui.set_max_width(n.search, 360);
  const std::uint32_t group = ui.new_toggle_group();
  n.all = chip(ui, "All", group);
  ui.set_selected(n.all, true);
  n.warnings = chip(ui, "Warnings", group);
  n.errors = chip(ui, "Errors", group);
  n.follow = chip(ui, "Follow", 0);
  ui.set_selected(n.follow, true);
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  n.copy = action_button(ui, "Copy", "copy");
  const NodeId folder = action_button(ui, "Open folder", "folder");
  const NodeId toolbar = ui.hbox({n.search, n.all, n.warnings, n.errors, n.follow, spacer, n.copy, folder}, 8);
  ui.set_alignment(toolbar, dori_ui::css::Pos::CenterLeft);

  // The row builder takes just the shared lines, which apply and refresh change in place, so it
  // sees their current state without holding the viewer.
  const std::shared_ptr<std::deque<Line>> lines = viewer->filtered();
  n.list = ui.list_view({}, [lines](Ui& u, std::size_t row, std::string_view) {
    if (row >= lines->size()) return u.label(node::kLabel, "Label", {}, "");
    return row_cell(u, (*lines)[row]);
  });
  ui.add_class(n.list, "log-list");
  if (auto* data = ui.node(n.list)->kind.get<node::ListViewData>()) data->cell_size = Viewer::kRowHeight;
  n.empty = classed_label(ui, {"label", "log-empty"}, "Waiting for the game's first lines...");
  // The label lies over the list and would otherwise take the mouse events meant for it.
  ui.node(n.empty)->mouse_transparent = true;
  const NodeId stack = ui.stack_pane({n.list, n.empty});
  ui.set_vgrow(stack, kGrowAlways);
  n.card = ui.vbox({toolbar, stack}, 10);
  ui.add_class(n.card, "card");
  ui.add_class(n.card, "log-card");
  ui.set_data(n.card, std::make_shared<CardViewer>(CardViewer{viewer}));

  ui.on(n.search, dori_ui::event::kTextChanged, [viewer](Ui& u, NodeId) { viewer->refresh(u); });
  for (const NodeId level : {n.all, n.warnings, n.errors}) {
    widgets::on_action(ui, level, [viewer, level](Ui& u) {
      // Selecting the chip again keeps it on when the one already chosen is clicked, so one of the
      // three stays active.
      u.set_selected(level, true);
      viewer->refresh(u);
    });
  }
  widgets::on_action(ui, n.follow, [viewer](Ui& u) {
    if (widgets::is_selected(u, viewer->nodes.follow) && !viewer->filtered()->empty()) viewer->scroll_to_last(u);
  });
  ui.add_event_handler(n.list, dori_ui::event::EventType::Scroll, [viewer](Ui& u, dori_ui::event::InputEvent& e) {
    // Scrolling back turns Follow off, as the next new line would otherwise pull the view to the
    // end again.
    if (e.delta_y > 0) u.set_selected(viewer->nodes.follow, false);
  });
  widgets::on_action(ui, n.copy, [viewer](Ui& u) { viewer->copy(u); });
  widgets::on_action(ui, folder, [viewer](Ui&) { viewer->open_folder(); });

  // The first read starts at once and doesn't wait for the first interval.
  viewer->poll(ui, viewer);
  widgets::repeat_while_shown(ui, n.card, kPollMs, [viewer](Ui& u) { viewer->poll(u, viewer); });
  return n.card;
}

std::shared_ptr<Viewer> viewer_of(Ui& ui, NodeId card) {
  const auto data = ui.data_of<CardViewer>(card);
  return data ? data->viewer : nullptr;
}

std::string duration_text(std::int64_t elapsed_ms) {
  // A start time ahead of the clock gives a negative span, which shows as "0 s". Otherwise 59,999
  // ms gives "59 s", 125,000 gives "2 min 5 s" and 3,725,000 gives "1 h 2 min", without the
  // seconds.
  const std::int64_t s = std::max<std::int64_t>(elapsed_ms / 1000, 0);
  if (elapsed_ms >= 3'600'000) return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
  if (elapsed_ms < 60'000) return std::to_string(s) + " s";
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

std::string mods_heading(std::size_t count) {
  return count == 1 ? std::string("1 mod active") : std::to_string(count) + " mods active";
}

}  // namespace dori_launcher::screens::running_instance
