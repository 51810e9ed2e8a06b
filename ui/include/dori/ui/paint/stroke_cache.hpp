#pragma once
// Device-space coverage of translucent border strokes, kept by what they
// draw (the path, the stroke, the device scale and where the path falls
// within a device pixel) rather than by node: a grid of cards of one size
// strokes its hairline and light edge once and draws every card's border
// through the kept coverage, in each border's own colour, with the pixels
// a direct stroke gives. A key is first only noted; the coverage is made
// when the key is drawn again, so a border that moves or grows from frame
// to frame never makes one. The coverages share a byte budget (the least
// recently used go first, their keys stay noted); keys unused for 240
// paint frames go.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/coverage.hpp"
#include "dori/canvas/gfx/path.hpp"

namespace dori_ui::paint {

class StrokeCache {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t{4} << 20;
  // Keys noted without a coverage, at most.
  static constexpr std::size_t kMaxKeys = 128;

  // Strokes the path in the paint onto the canvas through the kept
  // coverage when there is one; false (nothing drawn) when the cache does
  // not take it: a shader, a dash, another blend, an opaque or clear
  // colour, a rotated or warped matrix, a clip not on whole device pixels
  // or one that does not hold the whole stroke, or a key seen for the
  // first time.
  bool draw(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Path& path,
            const dori_canvas::gfx::Paint& paint, std::uint64_t frame);

  // Drops the keys last drawn 240 or more frames before `frame`.
  void sweep(std::uint64_t frame);
  // Drops the keys, with their coverages, not drawn since `frame`.
  void drop_unused_since(std::uint64_t frame);
  void clear();
  // A coverage larger than the budget is never kept; a smaller budget
  // drops the least recently used at once.
  void set_budget(std::size_t bytes);
  std::size_t bytes() const { return bytes_; }
  // The keys held, with or without a coverage.
  std::size_t size() const { return entries_.size(); }
  // Coverages made since the cache was built.
  std::uint64_t coverages_made() const { return made_; }

 private:
  struct Entry {
    dori_canvas::gfx::Path path;
    dori_canvas::gfx::StrokeStyle stroke;
    double scale_x = 1, scale_y = 1;
    double fraction_x = 0, fraction_y = 0;  // the canvas origin within its device pixel
    dori_canvas::gfx::Coverage image;       // empty while only noted
    int offset_x = 0, offset_y = 0;         // the coverage's origin from that device pixel
    std::uint64_t last_used = 0;
    std::size_t bytes() const { return image.bytes(); }
  };

  std::vector<Entry> entries_;
  std::size_t bytes_ = 0;
  std::size_t budget_ = kDefaultBudget;
  std::uint64_t made_ = 0;
};

}  // namespace dori_ui::paint
