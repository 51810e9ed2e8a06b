#pragma once
// The cloak painter: an arbitrary picture placed on the faces of a cloak
// (and of the elytra) in the game's cloak texture layout, at 64s x 32s
// pixels for a scale s of 1 to 32.

#include <cstdint>
#include <span>
#include <string>

#include "dori/launcher/screens/locker/cape_art/picture.hpp"

namespace dori_launcher::screens::locker::cape_art {

enum class Mode : std::uint8_t { Fill, Fit, Stretch };

// What the player chose; copied into every call.
struct PaintSettings {
  double zoom = 1.0;      // 1 to 4 in the dialog; below 1 (or not a number) paints as 1
  double offset_x = 0.0;  // -1 left .. 1 right
  double offset_y = 0.0;  // -1 up .. 1 down
  std::uint64_t scale = 1;  // texture 64s x 32s; 0 paints at 1, above 32 at 32
  std::uint32_t background = 0;  // ARGB; 0 picks one from the picture
  Mode mode = Mode::Fill;
  bool pixel_art = false;  // nearest pixels, no smoothing
  bool elytra = false;     // paint the elytra too
  bool inside = false;     // the art on the inner face as well

  bool operator==(const PaintSettings&) const = default;
};

// What the import dialog's controls write, one value each and nothing else:
// the "Zoom" slider, the "Left / right" and "Up / down" sliders and the
// three check boxes.
inline void set_zoom(PaintSettings& settings, double value) { settings.zoom = value; }
inline void set_offset_x(PaintSettings& settings, double value) { settings.offset_x = value; }
inline void set_offset_y(PaintSettings& settings, double value) { settings.offset_y = value; }
inline void set_pixel_art(PaintSettings& settings, bool on) { settings.pixel_art = on; }
inline void set_elytra(PaintSettings& settings, bool on) { settings.elytra = on; }
inline void set_inside(PaintSettings& settings, bool on) { settings.inside = on; }

// The source rectangle (x0, y0, w, h), in source pixels, resampled into a
// width x height opaque picture over the background's colour: up to 4 x 4
// nearest samples a pixel when shrinking, bilinear at 1 sample otherwise,
// nearest always for pixel art; uncovered parts show the background.
struct SourceRect {
  double x0 = 0, y0 = 0, width = 0, height = 0;
};
Picture resample(const Picture& picture, std::uint32_t width, std::uint32_t height, const SourceRect& source,
                 bool pixel_art, std::uint32_t background);
// The picture placed on a face of a x b pixels as the settings' mode, zoom
// and offsets say; opaque, over `background`.
Picture place(const Picture& picture, std::uint32_t a, std::uint32_t b, const PaintSettings& settings,
              std::uint32_t background);

// A face placed at (left + thickness, top) and its four edge strips.
struct EdgeGeometry {
  std::uint64_t left = 0, top = 0, right = 0, thickness = 0;
};
// The face's first and last column left of `left + thickness` and at
// `right`, its first and last row above it (the last row right of the
// first), each `thickness` wide and shaded by `factor`; writes outside the
// texture are skipped.
void paint_edges(std::span<std::uint32_t> texture, std::uint64_t texture_width, const Picture& face, double factor,
                 const EdgeGeometry& geometry);

// The cloak texture of 64s x 32s pixels; everything outside the faces and
// strips is 0.
Picture paint(const Picture& picture, const PaintSettings& settings);

// "Classic (64 x 32)", "HD 16x (1024 x 512)" or, past 2048 pixels, "HD (4096
// x 2048, used at 2048 x 1024)".
std::string tier_label(std::uint64_t width);

}  // namespace dori_launcher::screens::locker::cape_art
