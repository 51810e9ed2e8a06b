#pragma once
// The glyph coverage masks a thread keeps of the text it drew (each glyph
// at each sub-pixel place it was drawn at): a few hundred kilobytes to a
// few megabytes once a page of text is drawn.

#include <cstddef>

namespace dori_canvas::font {

// The bytes of the masks the calling thread keeps.
std::size_t glyph_mask_bytes();
// Frees them; text drawn after is drawn as before, its masks made again
// from the glyphs' outlines.
void let_go_of_glyph_masks();

}  // namespace dori_canvas::font
