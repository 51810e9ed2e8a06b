#pragma once
// The graphics mode notice: when the first window of a run of the event
// loop did not get the first choice of OpenGL (or none at all), the fallback
// in use is told once on standard error and kept for the application to
// show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_ui::app {

// The fallback notice of the last run, if any.
std::optional<std::string> graphics_notice();
// Keeps the notice and prints it as "[ui] <notice>" on standard error.
void announce_graphics_notice(std::string notice);
// Drops the kept notice: a run starts without one, as its first window
// chooses the graphics anew.
void clear_graphics_notice();

// How many of the context kinds each pixel format skips: DORI_UI_GL_TIERS
// as an unsigned decimal (one leading "+"); anything else is 0.
unsigned gl_tiers_skipped(const char* value);

// Whether an OpenGL renderer name (GL_RENDERER) is one of Mesa's software
// rasterisers: it names llvmpipe, softpipe or swrast (in any case). They
// paint on the CPU what software presenting copies for less.
bool software_rasteriser(std::string_view renderer);

// DORI_UI_FORCE_OPAQUE counts as set only when it is exactly "1".
bool force_opaque(const char* value);

// Whether a window is made see-through: it asks to be, the process does
// not present in software, and then, before the first OpenGL window
// decided it (`see_through_surfaces` none), unless forced opaque; after,
// when that window's surfaces can be see-through.
bool transparent_attribute(bool asked, bool software, std::optional<bool> see_through_surfaces,
                           bool forced_opaque);

// "No OpenGL context could be opened. Tried: ..."
std::string gl_search_failure(const std::vector<std::string>& failures);
// After an OpenGL success that was not the first choice.
std::string gl_fallback_notice(std::string_view context, std::string_view pixel_format,
                               const std::vector<std::string>& failures);
// After falling back to software.
std::string software_notice(std::string_view search_failure);

}  // namespace dori_ui::app
