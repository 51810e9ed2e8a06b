#include "dori/launcher/shell/home_search.hpp"
#include "dori/launcher/widgets/small.hpp"

#include <algorithm>
#include <utility>

#include "dori/core/unicode_case.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/popup.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::home_search {
namespace {

namespace node = dori_ui::node;
namespace key = dori_ui::event::key;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// A row's pitch: its height and the gap below it.
constexpr double kRowHeight = 46;
constexpr double kRowGap = 2;
constexpr double kListPadding = 6;
// The popup is as high as this many rows at the most.
constexpr std::size_t kRowsInView = 9;
constexpr double kMinPopupWidth = 280;
constexpr double kGap = 4;

// One per field, UI thread only. Never held across a call into the Ui, an
// action or the index source: they may come back here.
struct SearchState {
  std::optional<std::uint64_t> popup;
  std::vector<SearchEntry> results;
  std::size_t selected = 0;
  std::optional<std::pair<NodeId, NodeId>> nodes;  // scroll pane, list
  // The rows built now: results [from, from + rows.size()), the rows the
  // scroll position shows and one to spare on either side. The list's
  // padding stands in for the others, so a long list builds a screenful.
  std::size_t from = 0;
  std::vector<NodeId> rows;
  bool clearing = false;  // the text change of a choice
};

struct Search {
  IndexSource source;
  SearchState state;
};

std::shared_ptr<Search> search_of(const Ui& ui, NodeId field) { return ui.data_of<Search>(field); }

bool open(const Ui& ui, const SearchState& s) {
  return s.popup && std::any_of(ui.popups().begin(), ui.popups().end(),
                                [&](const dori_ui::popup::Popup& p) { return p.handle == *s.popup; });
}

using widgets::classed_label;

// Closes the popup and empties the field without a refresh: the next page
// opens the search afresh.
void dismiss(Ui& ui, NodeId field, const std::shared_ptr<Search>& search) {
  if (const std::optional<std::uint64_t> popup = search->state.popup; popup && open(ui, search->state)) {
    ui.close_popup(*popup);
  }
  search->state.clearing = true;
  ui.set_text(field, "");
  search->state.clearing = false;
}

// Dismisses the search, then runs the entry's action (a copy: the results
// may change meanwhile).
void choose(Ui& ui, NodeId field, const std::shared_ptr<Search>& search, SearchEntry entry) {
  dismiss(ui, field, search);
  if (entry.action) (*entry.action)(ui);
}

// An empty 32 x 32 holder with rounded corners for a row's icon.
NodeId icon_holder(Ui& ui) {
  const NodeId clip = ui.rectangle(32, 32);
  ui.set_arc_size(clip, 10, 10);
  const NodeId holder = ui.stack_pane({});
  dori_ui::layout::set_fixed_size(ui, holder, 32, 32);
  ui.set_overlay(holder, clip);
  return holder;
}

// A result's row, its icon built with it (a server's favicon is a ping:
// only rows in view are built).
NodeId result_row(Ui& ui, NodeId field, const std::shared_ptr<Search>& search, const SearchEntry& entry,
                  bool highlighted) {
  const NodeId holder = icon_holder(ui);
  if (entry.icon) ui.insert_child(holder, Ui::kEnd, (*entry.icon)(ui));
  const NodeId text = ui.vbox({classed_label(ui, {"search-row-title"}, entry.title),
                               classed_label(ui, {"settings-row-hint"}, entry.subtitle)},
                              1);
  const NodeId grow = ui.region();
  ui.set_hgrow(grow, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const NodeId row = ui.hbox({holder, text, grow}, 10);
  ui.add_class(row, "search-row");
  if (highlighted) ui.add_class(row, "search-row-selected");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {6, 10, 6, 8});
  // Every row one pitch high, so the padding stands in for rows not built.
  ui.set_min_height(row, kRowHeight - kRowGap);
  ui.set_pref_height(row, kRowHeight - kRowGap);
  ui.set_max_height(row, kRowHeight - kRowGap);
  ui.set_event_handler(row, EventType::Clicked,
                       [field, weak = std::weak_ptr(search), entry](Ui& u, InputEvent&) {
                         if (const auto s = weak.lock()) choose(u, field, s, entry);
                       });
  return row;
}

// The list's height with all n rows.
double list_height(std::size_t n) {
  return n == 0 ? 0 : static_cast<double>(n) * kRowHeight - kRowGap + 2 * kListPadding;
}

// The results [from, to) the popup shows at its scroll position, with a
// row to spare on either side.
std::pair<std::size_t, std::size_t> rows_in_view(const Ui& ui, const SearchState& s) {
  const std::size_t n = s.results.size();
  if (n == 0) return {0, 0};
  double offset = 0;
  if (s.nodes) {
    const node::Node* pane = ui.node(s.nodes->first);
    const auto* data = pane ? pane->kind.get<node::ScrollPaneData>() : nullptr;
    const double span = data ? data->v_max - data->v_min : 0;
    const double at = span > 0 ? std::clamp((data->v_value - data->v_min) / span, 0.0, 1.0) : 0;
    offset = at * std::max(0.0, list_height(n) - popup_height(n));
  }
  const auto row_at = [n](double y) {
    return std::min(n - 1, static_cast<std::size_t>(std::max(0.0, y - kListPadding) / kRowHeight));
  };
  const std::size_t first = row_at(offset);
  const std::size_t last = row_at(offset + popup_height(n));
  return {first == 0 ? 0 : first - 1, std::min(n, last + 2)};
}

// Builds the rows the scroll position shows; rows still in view are kept
// unless `rebuild` (the results or the highlight changed).
void build_rows(Ui& ui, NodeId field, const std::shared_ptr<Search>& search, bool rebuild) {
  SearchState& s = search->state;
  if (!s.nodes) return;
  const auto [from, to] = rows_in_view(ui, s);
  if (!rebuild && from == s.from && to == s.from + s.rows.size()) return;
  std::vector<NodeId> rows;
  std::vector<SearchEntry> shown(s.results.begin() + static_cast<std::ptrdiff_t>(from),
                                 s.results.begin() + static_cast<std::ptrdiff_t>(to));
  const std::size_t highlighted = s.selected;
  const std::size_t kept_from = s.from;
  const std::vector<NodeId> kept = rebuild ? std::vector<NodeId>{} : s.rows;
  for (std::size_t i = from; i < to; ++i) {
    const bool keep = i >= kept_from && i < kept_from + kept.size();
    rows.push_back(keep ? kept[i - kept_from] : result_row(ui, field, search, shown[i - from], i == highlighted));
  }
  const NodeId list = s.nodes->second;
  const std::size_t n = s.results.size();
  if (n == 0) {
    const std::string typed(dori_core::unicode_space::trim(ui.text(field)));
    const NodeId none = classed_label(ui, {"settings-row-hint"}, "Nothing matches \"" + typed + "\"");
    ui.set_padding(none, {6, 10, 6, 10});
    rows.push_back(none);
  }
  s.from = from;
  s.rows = n == 0 ? std::vector<NodeId>{} : rows;
  ui.set_padding(list, {kListPadding + kRowHeight * static_cast<double>(from), kListPadding,
                        kListPadding + kRowHeight * static_cast<double>(n - to), kListPadding});
  ui.replace_children(list, rows);
}

// The popup's nodes: a scroll pane around the list. Keys aimed at the
// popup go on to the field, which keeps the focus.
std::pair<NodeId, NodeId> popup_parts(Ui& ui, NodeId field) {
  const NodeId list = ui.vbox({}, kRowGap);
  ui.add_class(list, "search-results");
  const NodeId scroll = ui.scroll_pane(list);
  ui.add_class(scroll, "root");
  ui.add_class(scroll, "search-popup");
  ui.set_event_handler(scroll, EventType::KeyPressed, [field](Ui& u, InputEvent& e) {
    if (!u.live(field)) return;
    e.consumed = dori_ui::textinput::handle_input(u, field, e).consumed;
  });
  ui.on(scroll, dori_ui::event::kVScrollChanged, [field](Ui& u, NodeId) {
    if (const std::shared_ptr<Search> search = search_of(u, field)) build_rows(u, field, search, false);
  });
  return {scroll, list};
}

void size_popup(Ui& ui, NodeId field, NodeId scroll, std::size_t results) {
  if (node::Node* n = ui.node(scroll)) {
    if (auto* pane = n->kind.get<node::ScrollPaneData>()) {
      pane->pref_viewport_width = std::max(ui.node_bounds(field).width, kMinPopupWidth);
      pane->pref_viewport_height = popup_height(results);
    }
  }
  ui.request_layout(scroll);
}

// Shows new popup nodes under the field; false when the field is in no window.
bool show(Ui& ui, NodeId field, const std::shared_ptr<Search>& search, std::pair<NodeId, NodeId> nodes) {
  ui.layout();
  const std::optional<std::size_t> window = ui.window_of(field);
  if (!window) return false;
  const auto b = ui.bounds_in_window(field);
  dori_ui::popup::PopupOptions options;
  options.close_on_outside_press = true;
  const std::uint64_t id = ui.show_popup(*window, nodes.first, options, b.x, b.y + b.height + kGap);
  if (dori_ui::popup::Popup* p = ui.find_popup(id)) {
    p->on_close = std::make_shared<const std::function<void(Ui&)>>([content = nodes.first](Ui& u) {
      u.destroy_popup_content_later(content, "dori_launcher::shell::home_search::closed");
    });
  }
  search->state.popup = id;
  search->state.nodes = nodes;
  return true;
}

void on_key(Ui& ui, NodeId field, const std::shared_ptr<Search>& search, InputEvent& e) {
  const std::uint8_t k = e.key;
  if (k != key::kUp && k != key::kDown && k != key::kEnter && k != key::kEscape) return;
  e.consumed = true;
  SearchState& s = search->state;
  const std::size_t n = s.results.size();
  if (k == key::kUp || k == key::kDown) {
    if (!open(ui, s)) {
      refresh(ui, field);
      return;
    }
    if (n == 0) return;
    s.selected = step(s.selected, n, k == key::kDown);
    const double position = scroll_position(s.selected, n);
    refresh(ui, field);
    if (const auto nodes = search->state.nodes) ui.set_vvalue(nodes->first, position);
  } else if (k == key::kEnter) {
    if (s.selected < n) choose(ui, field, search, s.results[s.selected]);
  } else {
    dismiss(ui, field, search);  // Escape
  }
}

std::string lower(std::string_view text) { return dori_core::unicode_case::lower(text); }

}  // namespace

std::vector<SearchEntry> filter(const std::vector<SearchEntry>& entries, std::string_view query) {
  const std::string lowered = lower(dori_core::unicode_space::trim(query));
  const std::vector<std::string_view> wanted = dori_core::unicode_space::split(lowered);
  std::vector<SearchEntry> out;
  for (const SearchEntry& e : entries) {
    const std::string hay = lower(e.title + " " + e.subtitle + " " + e.keywords);
    if (std::all_of(wanted.begin(), wanted.end(),
                    [&hay](std::string_view w) { return hay.find(w) != std::string::npos; })) {
      out.push_back(e);
    }
  }
  return out;
}

std::size_t step(std::size_t selected, std::size_t n, bool down) {
  if (n == 0) return selected;
  return down ? (selected + 1) % n : (selected + n - 1) % n;
}

double scroll_position(std::size_t selected, std::size_t n) {
  return n >= 10 ? static_cast<double>(selected) / static_cast<double>(n - 1) : 0;
}

double popup_height(std::size_t n) {
  return n == 0 ? 58 : static_cast<double>(std::min(n, kRowsInView)) * kRowHeight + 12;
}

std::vector<SearchEntry> store_items() { return {}; }

NodeId create(Ui& ui, IndexSource source) {
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(field, "Search profiles & servers...");
  ui.set_pref_width(field, 250);
  ui.set_min_width(field, 150);
  auto search = std::make_shared<Search>();
  search->source = std::move(source);
  ui.set_data(field, search);
  const std::weak_ptr<Search> weak = search;
  ui.on(field, dori_ui::event::kFocusChanged, [](Ui& u, NodeId f) {
    const node::Node* n = u.node(f);
    if (!n || (n->state & node::kFocused) == 0) return;
    u.post_task([f](Ui& v) { refresh(v, f); }, "dori_launcher::shell::home_search::focused");
  });
  ui.on(field, dori_ui::event::kTextChanged, [weak](Ui& u, NodeId f) {
    const auto s = weak.lock();
    if (!s) return;
    s->state.selected = 0;
    if (!s->state.clearing) refresh(u, f);
  });
  ui.set_event_handler(field, EventType::Clicked, [field](Ui& u, InputEvent&) { refresh(u, field); });
  ui.set_event_handler(field, EventType::KeyPressed, [field, weak](Ui& u, InputEvent& e) {
    if (const auto s = weak.lock()) on_key(u, field, s, e);
  });
  return field;
}

void refresh(Ui& ui, NodeId field) {
  const std::shared_ptr<Search> search = search_of(ui, field);
  if (!search) return;
  std::vector<SearchEntry> results = filter(search->source(ui, field), ui.text(field));
  const std::size_t n = results.size();
  std::optional<std::pair<NodeId, NodeId>> nodes;
  {
    SearchState& s = search->state;
    s.results = std::move(results);
    s.selected = n == 0 ? 0 : std::min(s.selected, n - 1);
    if (open(ui, s) && s.nodes) nodes = s.nodes;
  }
  const bool fresh = !nodes;
  if (fresh) {
    nodes = popup_parts(ui, field);
    search->state.nodes = nodes;
    search->state.rows.clear();
  }
  build_rows(ui, field, search, true);
  size_popup(ui, field, nodes->first, n);
  if (fresh && !show(ui, field, search, *nodes)) {
    search->state.nodes.reset();
    ui.destroy(nodes->first);
  }
}

std::optional<std::pair<NodeId, NodeId>> popup_nodes(const Ui& ui, NodeId field) {
  const std::shared_ptr<Search> search = search_of(ui, field);
  if (!search || !open(ui, search->state)) return std::nullopt;
  return search->state.nodes;
}

std::size_t result_count(const Ui& ui, NodeId field) {
  const std::shared_ptr<Search> search = search_of(ui, field);
  return search && open(ui, search->state) ? search->state.results.size() : 0;
}

std::size_t selected(const Ui& ui, NodeId field) {
  const std::shared_ptr<Search> search = search_of(ui, field);
  return search ? search->state.selected : 0;
}

}  // namespace dori_launcher::shell::home_search
