#pragma once
// The pictures of the atlas's cells, as functions of a point of the drawn
// square (-1 ... 1 on both axes, y downward).

#include <vector>

namespace dori_atlas {

// Alpha from 0 to 1 (the atlas is white wherever it is not transparent).
using Shape = double (*)(double x, double y);

struct MaskCell {
  int number;  // 0..63: the 256-pixel square at column n mod 8, row n div 8
  Shape shape;
};

// Straight colour and alpha, each from 0 to 1.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};
using Picture = Rgba (*)(double x, double y);

struct ColourCell {
  int number;  // the 128-pixel square at column n mod 16, row n div 16
  Picture picture;
};

const std::vector<MaskCell>& mask_cells();
const std::vector<ColourCell>& colour_cells();

}  // namespace dori_atlas
