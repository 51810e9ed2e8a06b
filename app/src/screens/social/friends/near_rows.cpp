#include "near_rows.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

#include "dori/launcher/widgets/near_view.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/focus.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::social::friends::near_rows {

using dori_ui::ui::Ui;

namespace {

// A row's height before any was measured: a friend's row with one line of
// name and one of presence.
constexpr double kFirstRowGuess = 52;
// The heights kept: more players than this and they start again.
constexpr std::size_t kKeptRowHeights = 4096;
// Rows come once within this many view heights of the view.
constexpr double kNearViews = 1;
// Layouts a first frame runs again for the rows it shows, at most.
constexpr int kShowPasses = 8;

// The heights of the rows built, and the usual row's: the middle one of the
// rows the thread's first list showed in its first frame. Every list of
// the thread counts a row never built at that height, so that a list built
// again is as long as the one it replaces.
struct RowHeights {
  // Each row's height and the width it had then (a row wraps its lines).
  std::unordered_map<std::string, std::pair<double, double>> by_key;
  double usual = 0;
};

RowHeights& row_heights() {
  thread_local RowHeights h;
  return h;
}

void remember_height(const std::string& key, double height, double width) {
  RowHeights& h = row_heights();
  if (h.by_key.size() >= kKeptRowHeights && !h.by_key.contains(key)) h.by_key.clear();
  h.by_key[key] = {height, width};
}

void hold_blank_height(Ui& ui, NodeId node, double height) {
  ui.set_min_height(node, height);
  ui.set_pref_height(node, height);
  ui.set_max_height(node, height);
}

}  // namespace

class List : public std::enable_shared_from_this<List> {
 public:
  void add(Ui& ui, NodeId box, std::vector<Row> rows);
  void watch(Ui& ui, NodeId pane, NodeId content);
  void show_in_first_layout(Ui& ui);
  // The pane is in a window and laid out.
  bool placed(const Ui& ui) const;

 private:
  struct Group {
    std::vector<Row> rows;        // a built row's builder is emptied
    std::vector<double> heights;  // each row's as its blank counts it
    std::vector<double> widths;   // the width each was measured at; 0: a guess
  };

  // A blank standing for the rows [from, to) of a group.
  struct Blank {
    NodeId node;
    std::size_t group = 0;
    std::size_t from = 0;
    std::size_t to = 0;
  };

  double span(const Blank& b) const;
  NodeId make_blank(Ui& ui, const Blank& b);
  std::vector<Blank>::iterator find(NodeId node);
  // Builds the rows [first, last] of the blank's, in its place; the rows built.
  std::vector<NodeId> bring(Ui& ui, NodeId blank, std::size_t first, std::size_t last);
  // The rows within `within` view heights of the pane's view come; true when any did.
  bool check(Ui& ui, double within);
  void check_soon(Ui& ui);
  void on_tab_onto(Ui& ui, NodeId blank);
  // True when the blanks changed height.
  bool correct_guesses(Ui& ui);

  std::vector<Group> groups_;
  std::vector<Blank> blanks_;
  std::optional<NodeId> pane_;
  double guess_ = row_heights().usual > 0 ? row_heights().usual : kFirstRowGuess;
  bool posted_ = false;
  // The rows the first frame built, measured for the usual row.
  std::vector<NodeId> built_;
  bool measuring_ = true;
};

double List::span(const Blank& b) const {
  const std::vector<double>& h = groups_[b.group].heights;
  return std::accumulate(h.begin() + static_cast<std::ptrdiff_t>(b.from), h.begin() + static_cast<std::ptrdiff_t>(b.to), 0.0);
}

NodeId List::make_blank(Ui& ui, const Blank& b) {
  const NodeId blank = ui.region();
  hold_blank_height(ui, blank, span(b));
  if (dori_ui::node::Node* n = ui.node(blank)) {
    n->focus_traversable = true;
    n->mouse_transparent = true;
  }
  on_tab_onto(ui, blank);
  return blank;
}

std::vector<List::Blank>::iterator List::find(NodeId node) {
  return std::find_if(blanks_.begin(), blanks_.end(), [node](const Blank& b) { return b.node == node; });
}

void List::add(Ui& ui, NodeId box, std::vector<Row> rows) {
  if (rows.empty()) return;
  Group g;
  for (const Row& row : rows) {
    const auto kept = row_heights().by_key.find(row.key);
    const bool known = kept != row_heights().by_key.end();
    g.heights.push_back(known ? kept->second.first : guess_);
    g.widths.push_back(known ? kept->second.second : 0);
  }
  g.rows = std::move(rows);
  groups_.push_back(std::move(g));
  const std::size_t group = groups_.size() - 1;
  const std::size_t count = groups_.back().rows.size();
  for (std::size_t from = 0; from < count;) {
    Row& row = groups_[group].rows[from];
    if (row.now) {
      if (const std::optional<NodeId> built = std::exchange(row.build, {})(ui)) {
        ui.insert_child(box, Ui::kEnd, *built);
        built_.push_back(*built);
      }
      ++from;
      continue;
    }
    std::size_t to = from + 1;
    while (to < count && !groups_[group].rows[to].now) ++to;
    Blank b{NodeId{}, group, from, to};
    b.node = make_blank(ui, b);
    ui.insert_child(box, Ui::kEnd, b.node);
    blanks_.push_back(b);
    from = to;
  }
}

std::vector<NodeId> List::bring(Ui& ui, NodeId blank, std::size_t first, std::size_t last) {
  std::vector<NodeId> built;
  const auto found = find(blank);
  if (found == blanks_.end() || !ui.live(blank) || !ui.node(blank)->parent) return built;
  const Blank b = *found;
  blanks_.erase(found);
  Group& g = groups_[b.group];
  for (std::size_t i = first; i <= last; ++i) {
    if (const std::optional<NodeId> row = std::exchange(g.rows[i].build, {})(ui)) built.push_back(*row);
  }
  // A row taken from an earlier build moves nothing here: the blank's place
  // is looked up after the builds.
  const NodeId parent = *ui.node(blank)->parent;
  const std::vector<NodeId>& kids = ui.node(parent)->children;
  std::size_t at = static_cast<std::size_t>(std::find(kids.begin(), kids.end(), blank) - kids.begin());
  if (first > b.from) {
    const Blank before{blank, b.group, b.from, first};
    hold_blank_height(ui, blank, span(before));
    blanks_.push_back(before);
    ++at;
  } else {
    ui.destroy(blank);
  }
  for (const NodeId row : built) ui.insert_child(parent, at++, row);
  if (last + 1 < b.to) {
    Blank after{NodeId{}, b.group, last + 1, b.to};
    after.node = make_blank(ui, after);
    ui.insert_child(parent, at, after.node);
    blanks_.push_back(after);
  }
  return built;
}

bool List::check(Ui& ui, double within) {
  if (!pane_ || !ui.live(*pane_) || !ui.window_of(*pane_)) return false;
  const dori_ui::ui::Bounds view = widgets::viewport_in_window(ui, *pane_);
  if (!(view.height > 0)) return false;
  const double top = view.y - within * view.height;
  const double bottom = view.y + view.height + within * view.height;
  // The rows to build first, then their builds: each blank looked up again.
  std::vector<std::tuple<NodeId, std::size_t, std::size_t>> near;
  for (const Blank& b : blanks_) {
    const dori_ui::ui::Bounds at = ui.bounds_in_window(b.node);
    if (!(at.height > 0) || at.y + at.height < top || at.y > bottom) continue;
    const std::vector<double>& h = groups_[b.group].heights;
    std::optional<std::size_t> first;
    std::size_t last = b.from;
    double y = at.y;
    for (std::size_t i = b.from; i < b.to && y <= bottom; y += h[i], ++i) {
      if (y + h[i] < top) continue;
      if (!first) first = i;
      last = i;
    }
    if (first) near.emplace_back(b.node, *first, last);
  }
  for (const auto& [blank, first, last] : near) {
    for (const NodeId row : bring(ui, blank, first, last)) {
      if (measuring_) built_.push_back(row);
    }
  }
  return !near.empty();
}

void List::check_soon(Ui& ui) {
  if (std::exchange(posted_, true)) return;
  ui.post_task(
      [self = shared_from_this()](Ui& u) {
        self->posted_ = false;
        (void)self->check(u, kNearViews);
      },
      "dori_launcher::screens::social::friends::near_rows::check");
  ui.wake();
}

void List::watch(Ui& ui, NodeId pane, NodeId content) {
  pane_ = pane;
  widgets::on_view_change(ui, pane, content, [self = shared_from_this()](Ui& u) { self->check_soon(u); });
  check_soon(ui);
}

// Tab onto the blank builds the row next in the Tab order (its first, or
// its last with Shift held) and goes on to that row's first control, or
// its last one, showing its focus ring.
void List::on_tab_onto(Ui& ui, NodeId blank) {
  const std::weak_ptr<List> weak = weak_from_this();
  ui.on(blank, dori_ui::event::kFocusChanged, [weak](Ui& u, NodeId self) {
    const std::optional<std::size_t> window = u.window_of(self);
    if (!window || u.focused_node(*window) != self) return;
    const bool backwards = u.modifiers().shift;
    u.post_task(
        [weak, self, backwards, window = *window](Ui& later) {
          const std::shared_ptr<List> list = weak.lock();
          if (!list || later.focused_node(window) != self) return;
          const auto found = list->find(self);
          if (found == list->blanks_.end()) return;
          const std::size_t i = backwards ? found->to - 1 : found->from;
          const std::vector<NodeId> built = list->bring(later, self, i, i);
          if (built.empty()) return;
          const std::vector<NodeId> order = dori_ui::event::focus_traversal_order(later, built.front());
          if (order.empty()) return;
          const NodeId to = backwards ? order.back() : order.front();
          later.focus(to);
          if (dori_ui::node::Node* n = later.node(to); n && later.focused_node(window) == to) {
            n->state |= dori_ui::node::kFocusVisible;
            later.restyle(to);
          }
        },
        "dori_launcher::screens::social::friends::near_rows::tab");
    u.wake();
  });
}

// The usual row is the middle one of those a list's first frame shows; the
// rows counted at a guess, or at a height kept from another width, take
// its height.
bool List::correct_guesses(Ui& ui) {
  std::vector<double> shown;
  double width = 0;
  for (const NodeId row : built_) {
    const dori_ui::node::Node* n = ui.node(row);
    if (!n || !(n->height > 0)) continue;
    shown.push_back(n->height);
    width = n->width;
  }
  if (shown.empty()) return false;
  std::nth_element(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(shown.size() / 2), shown.end());
  const double usual = row_heights().usual = shown[shown.size() / 2];
  guess_ = usual;
  bool changed = false;
  for (Group& g : groups_) {
    for (std::size_t i = 0; i < g.heights.size(); ++i) {
      if (g.widths[i] == width || g.heights[i] == usual || !g.rows[i].build) continue;
      g.heights[i] = usual;
      changed = true;
    }
  }
  if (!changed) return false;
  for (const Blank& b : blanks_) hold_blank_height(ui, b.node, span(b));
  return true;
}

// At the end of the first layout that places the list: the rows it shows
// come, and the layout runs again, until it shows no other blank; the
// rows' guessed heights are set right once.
void List::show_in_first_layout(Ui& ui) {
  // The handlers go at that layout, or at the first after the list went.
  const auto hooks = std::make_shared<std::vector<std::pair<NodeId, std::uint64_t>>>();
  const auto unhook = [hooks](Ui& u) {
    for (const auto& [root, id] : std::exchange(*hooks, {})) u.remove_handlers(root, id);
  };
  const std::weak_ptr<List> weak = weak_from_this();
  for (const dori_ui::ui::Window& w : ui.windows()) {
    if (!w.open) continue;
    hooks->emplace_back(w.root, ui.on(w.root, dori_ui::event::kLayoutFinished, [weak, hooks, unhook](Ui& u, NodeId) {
      const std::shared_ptr<List> list = weak.lock();
      if (hooks->empty()) return;
      if (!list) {
        unhook(u);
        return;
      }
      if (!list->placed(u)) return;
      unhook(u);
      for (int pass = 0; pass < kShowPasses; ++pass) {
        bool changed = list->check(u, 0);
        if (changed) u.layout();
        if (pass == 0 && list->correct_guesses(u)) {
          u.layout();
          changed = true;
        }
        if (!changed) break;
      }
      list->built_.clear();
      list->measuring_ = false;
    }));
  }
}

bool List::placed(const Ui& ui) const {
  if (!pane_ || !ui.live(*pane_) || !ui.window_of(*pane_)) return false;
  const dori_ui::node::Node* n = ui.node(*pane_);
  return n && n->height > 0;
}

std::shared_ptr<List> start(Ui& ui) {
  auto list = std::make_shared<List>();
  list->show_in_first_layout(ui);
  return list;
}

void add(Ui& ui, const std::shared_ptr<List>& list, NodeId group, std::vector<Row> rows) {
  list->add(ui, group, std::move(rows));
}

void watch(Ui& ui, const std::shared_ptr<List>& list, NodeId pane, NodeId content) { list->watch(ui, pane, content); }

void keep_height(Ui& ui, NodeId row, const std::string& key) {
  ui.on(row, dori_ui::event::kHeightChanged, [key](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    if (n && n->height > 0 && n->parent) remember_height(key, n->height, n->width);
  });
}

bool near_view(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  for (std::optional<NodeId> up = n ? n->parent : std::nullopt; up;) {
    const dori_ui::node::Node* above = ui.node(*up);
    if (!above) return false;
    if (above->kind.tag() == dori_ui::node::KindTag::ScrollPane) {
      if (!ui.window_of(node)) return false;
      const dori_ui::ui::Bounds view = widgets::viewport_in_window(ui, *up);
      const dori_ui::ui::Bounds at = ui.bounds_in_window(node);
      return at.height > 0 && at.y + at.height >= view.y - kNearViews * view.height &&
             at.y <= view.y + view.height + kNearViews * view.height;
    }
    up = above->parent;
  }
  return false;
}

}  // namespace dori_launcher::screens::social::friends::near_rows
