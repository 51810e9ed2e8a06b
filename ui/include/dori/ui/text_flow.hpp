#pragma once
// A TextFlow's arrangement: its Text children broken into words that wrap
// across lines, every other child inline like one large glyph on the
// line's baseline. Coordinates are relative to the flow's content origin.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dori_ui::text_flow {

// A stretch of one Text child on one line.
struct FlowPiece {
  std::shared_ptr<const std::string> text;
  double x = 0;
  double baseline = 0;
  double width = 0;
};

// Where one managed child went.
struct ChildFlow {
  std::uint64_t has_bounds = 0;  // 1 once any of its runs was placed
  double x = 0, y = 0, width = 0, height = 0;
  std::vector<FlowPiece> pieces;  // Text children only
  std::uint64_t child = 0;        // position among the managed children
};

struct FlowLayout {
  std::vector<ChildFlow> children;  // one per managed child, in order
  double width = 0;                 // the widest line
  double height = 0;
};

}  // namespace dori_ui::text_flow

namespace dori_ui::text {

// What a Text child of a TextFlow shows: its pieces and its bounds.
struct FlowText {
  std::vector<text_flow::FlowPiece> pieces;
  double x = 0, y = 0, width = 0, height = 0;
};

}  // namespace dori_ui::text
