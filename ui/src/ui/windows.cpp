// Window records: opening and closing them, their request queues, when they
// want the next paint, and closing popups.

#include <algorithm>
#include <atomic>

#include "dori/ui/app/window_resync.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// Takes the first closed slot before growing the list, so an index can later name another window.
// The serial comes from a process-wide counter starting at 1 and is not reused with the slot.
std::size_t Ui::open_window(WindowSpec spec, NodeId root) {
  static std::atomic<std::uint64_t> serials{0};
  Window w;
  w.serial = ++serials;
  w.width = spec.width;
  w.height = spec.height;
  w.spec = std::move(spec);
  w.root = root;
  add_class(root, "root");
  std::size_t index = windows_.size();
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (!windows_[i].open) {
      index = i;
      break;
    }
  }
  if (index == windows_.size()) {
    windows_.push_back(std::move(w));
  } else {
    windows_[index] = std::move(w);
  }
  restyle(root);
  request_layout(root);
  notify_scene_change(root);
  wake();
  return index;
}

// A close handler that returns false keeps the window open. It runs from a local copy, because it
// receives the Ui and may open a window, which can move or overwrite the record.
void Ui::request_window_close(std::size_t index) {
  if (index < windows_.size() && windows_[index].close_handler) {
    const auto handler = windows_[index].close_handler;
    if (!(*handler)(*this, index)) return;
  }
  close_window(index);
}

// The record stays in the list, marked closed, so the indexes of other windows remain valid and
// open_window can reuse the slot. An index out of range only wakes the loop.
void Ui::close_window(std::size_t index) {
  if (index < windows_.size()) {
    windows_[index].open = false;
    place_unpainted(index);  // lets its waiting nodes go
    app::request_window_resync();
    const NodeId root = windows_[index].root;
    // Copied, so that a listener changing the window's layers can't disturb the loop below.
    const std::vector<NodeId> layers = windows_[index].layers;
    notify_scene_change(root);
    for (NodeId layer : layers) notify_scene_change(layer);
    // Closing the window at index 0 asks to quit, even while others are open.
    if (index == 0) quit_requested_ = true;
  }
  wake();
}

void Ui::post_window_request(std::size_t index, WindowRequest request) {
  if (index < windows_.size()) windows_[index].requests.push_back(std::move(request));
  wake();
}

void Ui::set_window_maximized(std::size_t index, bool maximized) {
  if (index >= windows_.size() || windows_[index].maximized == maximized) return;
  // Stored before the event fires, so handlers read the new value; setting the same value again
  // fires nothing.
  windows_[index].maximized = maximized;
  fire_with(index, event::kWindowMaximizedChanged);
}

// Gives the earlier of the window's own repaint delay and the caret's next turn, or nothing when
// neither applies. With a blink step of 500 ms and 1200 ms elapsed, the caret asks for 500 - 200 =
// 300 ms.
std::optional<std::chrono::milliseconds> Ui::next_window_wake(std::size_t index) const {
  if (index >= windows_.size()) return std::nullopt;
  std::optional<std::chrono::milliseconds> wake = windows_[index].repaint_after;
  const std::optional<NodeId> focus = focused_node(index);
  if (focus && node(*focus)->kind.tag() == node::KindTag::TextInput) {
    // The caret turns at whole blink steps from the blink start: never 0.
    const std::chrono::milliseconds caret(kCaretBlinkMs - caret_blink_elapsed_ms() % kCaretBlinkMs);
    if (!wake || caret < *wake) wake = caret;
  }
  return wake;
}

bool Ui::window_wake_due(std::size_t index) const {
  if (index >= windows_.size()) return false;
  // The loop's wait ends on whole milliseconds: 1 ms early is due.
  const dori::clock::SteadyTime soon = dori::clock::steady_now() + std::chrono::milliseconds(1);
  const Window& w = windows_[index];
  if (std::any_of(w.timed_repaints.begin(), w.timed_repaints.end(), [&](const TimedRepaint& t) { return t.due <= soon; })) {
    return true;
  }
  // Due once the current phase differs from the one recorded on the window; without a blinking
  // caret there is no phase and this part is never due.
  const std::optional<std::int64_t> phase = caret_phase_now(index);
  return phase && phase != w.caret_phase;
}

std::optional<std::int64_t> Ui::caret_phase_now(std::size_t index) const {
  const std::optional<NodeId> focus = focused_node(index);
  if (!focus || !caret_blink_start_ || fixed_clock() || node(*focus)->kind.tag() != node::KindTag::TextInput) {
    return std::nullopt;
  }
  // Whole steps since the blink start: with a 500 ms step, 1200 ms gives 2, which holds until 1500
  // ms.
  return caret_blink_elapsed_ms() / kCaretBlinkMs;
}

std::int64_t Ui::caret_blink_elapsed_ms() const {
  if (!caret_blink_start_) return 0;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(dori::clock::steady_now() - *caret_blink_start_);
  // Clamped so that a start time still ahead counts as 0, not as a negative remainder or phase.
  return std::max<std::int64_t>(elapsed.count(), 0);
}

void Ui::forget_window_repaint(std::size_t index) {
  if (index < windows_.size()) windows_[index].repaint_after.reset();
}

// The recorded focus may name a freed node. The live check here is what lets callers dereference
// the node without a null test.
std::optional<NodeId> Ui::focused_node(std::size_t index) const {
  if (index >= windows_.size() || !windows_[index].focused || !live(*windows_[index].focused)) return std::nullopt;
  return windows_[index].focused;
}

void Ui::close_popup(std::uint64_t handle) {
  const auto it = std::find_if(popups_.begin(), popups_.end(), [&](const popup::Popup& p) { return p.handle == handle; });
  if (it == popups_.end()) return;
  const popup::Popup closed = *it;
  // Erased before any event fires, so a nested call with the same handle finds nothing and
  // on_close can't run twice. The copy above outlives the erased entry.
  popups_.erase(it);
  if (pointer_.shown_tooltip && pointer_.shown_tooltip->first == handle) pointer_.shown_tooltip.reset();
  if (closed.window < windows_.size()) {
    Window& w = windows_[closed.window];
    std::erase_if(w.layers, [&](NodeId layer) { return layer == closed.content || layer == closed.scrim; });
    w.needs_repaint = true;
    w.full_repaint = true;
  }
  if (node::Node* n = node(closed.content); n && (n->state & node::kShowing)) {
    n->state &= ~node::kShowing;
    mark_restyle_in_place(closed.content);
  }
  detach(closed.content);
  // The focus leaves with the popup: keys go to the window again (not to a
  // field no longer shown, whose caret would go on waking the window).
  if (closed.window < windows_.size()) {
    // Looked up afresh, since listeners fired by the detach may have changed the window list.
    // Detaching cut only the link above the content, so a focused node inside still leads up to
    // it.
    Window& w = windows_[closed.window];
    if (w.focused && event::is_ancestor_or_self(*this, closed.content, *w.focused)) w.focused.reset();
  }
  notify_scene_change(closed.content);
  if (closed.scrim && live(*closed.scrim)) destroy(*closed.scrim);
  // Runs last, when the popup is already out of the layers, the tree and the focus.
  if (closed.on_close) (*closed.on_close)(*this);
}

void Ui::lower_wake_deadline(dori::clock::SteadyTime at) {
  if (!wake_deadline_ || at < *wake_deadline_) wake_deadline_ = at;
}

}  // namespace dori_ui::ui
