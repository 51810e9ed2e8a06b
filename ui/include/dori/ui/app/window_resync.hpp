#pragma once
// The window re-sync request: closing a window raises it, and so may any
// code on any thread; the event loop takes it at its next turn and applies
// the shown or hidden state of each native window again.

namespace dori_ui::app {

void request_window_resync();
// Takes the request: true once for each raising.
bool take_window_resync();

}  // namespace dori_ui::app
