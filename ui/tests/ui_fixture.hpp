#pragma once
// Small helpers for tests that build node trees.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui/ui.hpp"

// Runs the statements first in a fresh child process that an alarm ends
// after `seconds`, and fails the test at once unless they ended in time:
// code that once looped forever fails its test instead of stalling the run.
#define DORI_ASSERT_ENDS_IN_TIME(seconds, ...)                                                      \
  do {                                                                                             \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                                \
    ASSERT_EXIT(                                                                                   \
        {                                                                                          \
          ::alarm(seconds);                                                                        \
          __VA_ARGS__;                                                                             \
          ::_exit(0);                                                                              \
        },                                                                                         \
        ::testing::ExitedWithCode(0), "");                                                         \
  } while (false)

namespace dori_ui::testing {

using node::NodeId;

// An open window showing `root`; returns its index.
inline std::size_t add_window(ui::Ui& ui, NodeId root, double scale = 1.0) {
  ui::Window w;
  w.root = root;
  w.scale = scale;
  ui.windows().push_back(std::move(w));
  return ui.windows().size() - 1;
}

// Pointer input of one window, as the event loop hands it to routing.
struct Pointer {
  ui::Ui& ui;
  std::size_t window = 0;

  void move(double x, double y) const { event::handle_pointer_moved(ui, window, std::make_pair(x, y)); }
  void button(bool down, event::MouseButton b = event::MouseButton::Primary, event::Modifiers m = {}) const {
    event::handle_pointer_button(ui, window, b, down, m);
  }
  void press(double x, double y) const {
    move(x, y);
    button(true);
  }
  void release() const { button(false); }
  void click_at(double x, double y, event::MouseButton b = event::MouseButton::Primary,
                event::Modifiers m = {}) const {
    move(x, y);
    button(true, b, m);
    button(false, b, m);
  }
  // A click in the middle of the node.
  void click(NodeId node) const {
    const ui::Bounds at = ui.bounds_in_window(node);
    click_at(at.x + at.width / 2, at.y + at.height / 2);
  }
};

// A character the embedded faces lack and the test machine's DejaVu Sans
// has, whose font no thread of the process asked for before: a Braille
// pattern, another at each call. UTF-8.
inline std::string unasked_character() {
  static char32_t next = U'\u2800';
  const char32_t c = next++;
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// Puts a node at (x, y) in its parent with the given size, bypassing layout.
inline void place(ui::Ui& ui, NodeId n, double x, double y, double w, double h) {
  node::Node* rec = ui.node(n);
  rec->layout_x = x;
  rec->layout_y = y;
  rec->width = w;
  rec->height = h;
}

// The work a change asked for on one node.
struct Requests {
  bool restyle = false;
  bool layout = false;
  std::uint32_t paints = 0;

  friend bool operator==(const Requests&, const Requests&) = default;
  friend void PrintTo(const Requests& r, std::ostream* out) {
    *out << "{restyle " << r.restyle << ", layout " << r.layout << ", paints " << r.paints << "}";
  }
};

// Clears the node's marks and the Ui's flags, so that the next change
// shows what it asked for.
inline void settle(ui::Ui& ui, NodeId id) {
  node::Node* n = ui.node(id);
  n->css_dirty = n->css_subtree_dirty = n->layout_dirty = n->layout_subtree_dirty = false;
  n->paint_requests = 0;
  ui.clear_needs_restyle();
  ui.clear_needs_layout();
}

inline Requests requests(ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  return {n->css_dirty && ui.needs_restyle(), n->layout_dirty && ui.needs_layout(), n->paint_requests};
}

// Restyles every window root and clears the pass flags.
inline void restyle_all(ui::Ui& ui) {
  for (const ui::Window& w : ui.windows()) ui.restyle_subtree(w.root, false);
  ui.clear_needs_restyle();
}

}  // namespace dori_ui::testing
