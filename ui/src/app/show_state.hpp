#pragma once
// Whether a native window is maximized or minimized after one of SDL's
// window events.

#include <SDL.h>

#include <optional>

namespace dori_ui::app {

struct WindowShowState {
  std::optional<bool> maximized;  // none: the event says nothing about it
  bool minimized = false;

  friend bool operator==(const WindowShowState&, const WindowShowState&) = default;
};

// The state SDL's window flags give, corrected by what the event itself
// says: minimized (maximized left as it is), maximized (and so not
// minimized), restored or shown (not minimized; maximized as the flags
// say). SDL's restoring of a minimized window may report only the showing.
WindowShowState show_state(Uint8 window_event, Uint32 flags);

}  // namespace dori_ui::app
