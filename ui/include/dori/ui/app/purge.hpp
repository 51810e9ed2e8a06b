#pragma once
// The render-cache purge request: any thread raises it, the event loop takes
// it at its next frame, drops its paint caches and repaints every window.

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

void request_render_purge();
// Takes the request: true once for each raising.
bool take_render_purge();
// What the loop does for a taken request: the Ui's paint caches go and every
// window is painted again.
void purge_render_caches(ui::Ui& ui);

}  // namespace dori_ui::app
