#pragma once
// The render-cache purge request: any thread raises it, the event loop takes
// it at its next frame and drops its paint caches. The windows keep what they
// show; their next paint draws again what it needs, so an idle window stays
// unpainted and the memory stays given back.

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

void request_render_purge();
// Takes the request: true once for each raising.
bool take_render_purge();
// What the loop does for a taken request: the Ui's paint caches go.
void purge_render_caches(ui::Ui& ui);

}  // namespace dori_ui::app
