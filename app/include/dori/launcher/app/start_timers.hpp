#pragma once
// The window run's two one-shot timers of the start: the notice of a
// compatibility graphics mode and the Play popover tour.

#include <string>
#include <string_view>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

inline constexpr std::string_view kCompatibilityNotice =
    "Dori Client runs in a compatibility graphics mode. Updating your graphics driver gives the best look and "
    "speed.";

// Shows the graphics note kept by the window set-up (2.5 s after start):
// logs it, then shows the notice as a toast in the main window's shell.
void compatibility_notice(dori_ui::ui::Ui& ui, const std::string& note);
// Opens the Play target popover at the launch bar's switcher; nothing
// before the shell exists.
void tour_popover_timer(dori_ui::ui::Ui& ui);
// Starts the timer that calls tour_popover_timer after `ms`.
void arm_tour_popover(dori_ui::ui::Ui& ui, double ms);

}  // namespace dori_launcher::app
