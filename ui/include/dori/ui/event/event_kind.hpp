#pragma once
// The change events a node's listeners wait for.

#include <cstdint>

namespace dori_ui::event {

enum EventKind : std::uint8_t {
  kWidthChanged = 0,
  kHeightChanged = 1,
  kLayoutBoundsChanged = 2,
  kSceneChanged = 3,  // the node's subtree was inserted into or detached from a parent
  kHoverChanged = 4,
  kFocusChanged = 5,
  kVisibilityChanged = 6,
  kTextChanged = 7,
  kValueChanged = 8,
  kSelectedChanged = 9,
  kShowingChanged = 10,
  kDisabledChanged = 12,
  kHScrollChanged = 13,
  kVScrollChanged = 14,
  kParentChanged = 15,
  kChildrenChanged = 16,
  kExpandedChanged = 17,
  kLayoutFinished = 18,
};

// Window-level events.
enum WindowEventKind : std::uint8_t {
  kWindowSize = 0,
  kWindowMoved = 1,
  kWindowMaximizedChanged = 2,
  kWindowMinimizedChanged = 3,
  kWindowFocusChanged = 4,
  kWindowFocusOwnerChanged = 5,
};

}  // namespace dori_ui::event
