#pragma once
// Radial gradients turned with the shapes they fill (rays spinning about
// their common centre). Such a gradient's colours hang on the distance from
// its centre alone, so the picture of it upright about the centre, laid in
// device space where the centre falls, colours the turned shape as the
// gradient does, for a copy's cost instead of the gradient's per pixel.
// Pictures are kept by what they draw (the paint, the device scale and
// where the centre falls within a pixel) on the painting thread, within a
// byte budget; a key is first only noted, and the picture made when it is
// drawn again, so a gradient drawn once makes none. Keys unused for 240
// paint frames go at a sweep; a purge drops them all.

#include <cstddef>
#include <cstdint>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/css/values.hpp"

namespace dori_ui::paint {

inline constexpr std::size_t kTurnedFillBudget = std::size_t{16} << 20;

// Fills the path with the paint under the canvas's matrix from the kept
// picture; false (nothing drawn) for anything but a radial gradient of a
// fixed centre and radius with its focus on the centre, for a matrix that
// is no turn with an even scale, for a key seen for the first time and for
// a picture over the budget.
bool draw_turned_fill(dori_canvas::gfx::Canvas& canvas, const css::Paint& paint, const dori_canvas::gfx::Path& path,
                      std::uint64_t frame);
void sweep_turned_fills(std::uint64_t frame);
// The pictures not drawn since `frame` go.
void drop_turned_fills_unused_since(std::uint64_t frame);
void clear_turned_fills();
// The kept pictures' bytes, and the pictures made since the thread began.
std::size_t turned_fill_bytes();
std::uint64_t turned_fills_made();

}  // namespace dori_ui::paint
