/*
 * Remembers the tracked window's latest geometry, updated on each size, move or maximise event.
 * The state is per thread, so it must be read on the thread that runs the handlers.
 */
#include "dori/launcher/common/window_state.hpp"

#include <functional>
#include <memory>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher {
namespace {

thread_local std::optional<dori_ui::app::WindowState> t_geometry;

}  // namespace

// Forgets earlier geometry; `window` must index an existing window.
void track_window_geometry(dori_ui::ui::Ui& ui, std::size_t window) {
  t_geometry.reset();
  const auto capture = std::make_shared<const std::function<void(dori_ui::ui::Ui&, std::size_t)>>(
      [](dori_ui::ui::Ui& u, std::size_t w) {
        // The window may be gone by the time an event arrives.
        if (w < u.windows().size()) t_geometry = dori_ui::app::capture_window_state(u.windows()[w], t_geometry);
      });
  namespace ev = dori_ui::event;
  for (const std::uint8_t kind : {ev::kWindowSize, ev::kWindowMoved, ev::kWindowMaximizedChanged}) {
    ui.windows()[window].handlers.push_back({kind, capture});
  }
}

std::optional<dori_ui::app::WindowState> window_geometry() { return t_geometry; }

}  // namespace dori_launcher
