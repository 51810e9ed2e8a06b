#pragma once
// Device-space pictures of large gradient fills, kept by what they draw
// (the paint's values, the rounded box, the device scale and where the box
// falls within a device pixel) rather than by node: a page built anew, a
// carousel's next slide or a grid of cards with the same gradient draws
// them from one picture instead of evaluating the gradient per pixel again.
// A linear gradient's key is first only noted; the picture is made when it
// is drawn again, so a gradient that moves or changes from frame to frame
// never makes one. A radial gradient costs many times the copy of its
// picture (a square root a pixel), so it makes its picture when first seen,
// unless the same look was seen elsewhere within the pixel: it moves.
// While a node above grows to its size (an entrance's scale on its way to
// 1), the picture is the one its paint at rest makes, resampled at the size
// the grow gives: made once, and drawn as it is once the grow ends.
// The pictures share a byte budget (the least recently used pictures go
// first, their keys stay noted); keys unused for 240 paint frames go. A theme or size change gives other
// keys: the old pictures are no longer asked for and leave in their turn.
// A look to come (the next slide's gradient where the one shown lies) can
// be made ahead off the UI thread: `ahead` tells what to make, its `make`
// draws the picture on any thread, and `keep` takes it in as if it had
// been drawn, so its first paint is a copy.
// The coverage of translucent border strokes is kept alongside, in a cache
// of its own (`strokes()`) with a budget of its own.
// A glass panel's frost (the glass picture resampled under the panel,
// through its rounded outline) is kept the same way, by the glass picture,
// the part of it shown, the outline, the scale and the place within the
// pixel: noted first, its picture made when it is drawn again (a panel at
// rest repainting), so a panel that moves over the glass makes none. Its
// keys are held apart from the gradients' (a moving panel notes a key a
// frame) and go when another glass picture is drawn. A panel made before
// a switch mixes two glass pictures while the one it leaves fades out: its
// frost of each is kept the same way (without the outline, put under the
// outline the panel clips to, the fading one at its alpha), and the kept
// frost of both glass pictures stays while they mix. A picture costs
// its draw and a copy, so a frame makes frost pictures of at most
// kFrostBytesPerFrame (and always one): a page's panels coming to rest
// together make theirs over a few frames, each frame at about its cost
// before.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/paint/stroke_cache.hpp"

namespace dori_ui::paint {

// The `from` part of the glass picture `glass` scaled into the rounded
// box's rectangle through the box's outline: a glass panel's frost, drawn
// directly.
void frost_through(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Image& glass,
                   const dori_canvas::gfx::Rect& from, const dori_canvas::gfx::RRect& box);
// The same without the outline, over a device pixel more on each side:
// where a clip set before cuts the outline (a panel clipping to its own
// corners), so that no pixel of its edge is cut twice.
void frost_without_outline(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Image& glass,
                           const dori_canvas::gfx::Rect& from, const dori_canvas::gfx::Rect& box);

class FillCache {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t{16} << 20;
  // Fills smaller than this many device pixels are drawn directly.
  static constexpr double kMinPixels = 8192;
  // Keys noted without a picture, at most.
  static constexpr std::size_t kMaxKeys = 128;
  // Bytes of frost pictures a paint frame makes beyond its first one.
  static constexpr std::size_t kFrostBytesPerFrame = std::size_t{512} << 10;

  // Draws the rounded box with the gradient paint onto the canvas, from
  // the kept picture when there is one; false (nothing drawn) when the
  // cache does not take it: a colour or pattern paint, a small fill, a
  // rotated or warped matrix, a linear gradient's or a moving radial one's
  // key seen for the first time, or a picture to be made while the clip
  // shows less than half of it.
  bool draw(dori_canvas::gfx::Canvas& canvas, const css::Paint& paint, const dori_canvas::gfx::RRect& box,
            std::uint64_t frame);

  // Draws the `from` part of the glass picture `glass` (its image id
  // `glass_id`) scaled into the rounded box's rectangle, through the box's
  // outline, from the kept picture when there is one; false (nothing
  // drawn) when the cache does not take it: a small panel, a rotated or
  // warped matrix, a key seen for the first time, or a picture to be made
  // while the clip shows less than half of it. `outlined`: the clip set
  // already cuts the box's outline, which is then not cut again. `kept`:
  // a second glass picture whose kept frost stays (the one a switch fades
  // out, or the one shown for a panel mixing that one in), `alpha` the
  // frost's (the fading glass's in such a mix).
  bool draw_frost(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Image& glass, std::uint64_t glass_id,
                  const dori_canvas::gfx::Rect& from, const dori_canvas::gfx::RRect& box, std::uint64_t frame,
                  bool outlined = false, std::optional<std::uint64_t> kept = std::nullopt, double alpha = 1);

  // A picture made off the UI thread, and its origin from the device pixel
  // its box starts in.
  struct Made {
    dori_canvas::gfx::Image image;
    int left = 0, top = 0;
  };
  // The radial gradient `paint` over the rounded box, at the scale and the
  // place within the pixel it is to be drawn at.
  struct Ahead {
    css::Paint paint;
    dori_canvas::gfx::RRect box;
    double scale_x = 1, scale_y = 1;
    double fraction_x = 0, fraction_y = 0;
    // Draws its picture as a paint of the cache would: any thread.
    Made make() const;
  };
  // The look `next` where the kept picture of `now` was drawn last; none
  // when no picture of `now` is kept, `next` is not a radial gradient (a
  // linear one costs about its copy) or its picture is kept already.
  std::optional<Ahead> ahead(const css::Paint& now, const css::Paint& next) const;
  // Keeps the picture made for `look` as if the last paint frame had drawn
  // it: swept as any picture once unused, and not kept when a picture of
  // that look came meanwhile or it does not fit the budget.
  void keep(const Ahead& look, Made made);

  // Drops the keys last drawn 240 or more frames before `frame`.
  void sweep(std::uint64_t frame);
  // Drops the keys, with their pictures, not drawn since `frame`: what a
  // page that left drew alone.
  void drop_unused_since(std::uint64_t frame);
  void clear();
  // A picture larger than the budget is never kept; a smaller budget drops
  // the least recently used pictures at once.
  void set_budget(std::size_t bytes);
  std::size_t budget() const { return budget_; }
  // The pictures' bytes and the stroke coverages'.
  std::size_t bytes() const { return bytes_ + strokes_.bytes(); }
  StrokeCache& strokes() { return strokes_; }
  // The keys held, with or without a picture.
  std::size_t size() const { return entries_.size() + frosts_.size(); }
  // Pictures made since the cache was built.
  std::uint64_t pictures_made() const { return made_; }

 private:
  struct Entry {
    css::Paint paint;
    dori_canvas::gfx::RRect box;
    double scale_x = 1, scale_y = 1;
    double fraction_x = 0, fraction_y = 0;  // the box's origin within its device pixel
    dori_canvas::gfx::Image image;          // empty while only noted
    int offset_x = 0, offset_y = 0;         // the picture's origin from that device pixel
    std::uint64_t last_used = 0;
    std::size_t bytes() const;
    // Whether it is the key of `look`, with or without its picture.
    bool of(const Ahead& look) const;
  };

  struct FrostEntry {
    std::uint64_t glass_id = 0;
    dori_canvas::gfx::Rect from;
    dori_canvas::gfx::RRect box;
    double scale_x = 1, scale_y = 1;
    double fraction_x = 0, fraction_y = 0;
    // Drawn under a clip that cuts pixels in part: the picture holds the
    // frost without its outline, which the clip set cuts, or one set at
    // each draw.
    bool edgeless = false;
    dori_canvas::gfx::Image image;
    int offset_x = 0, offset_y = 0;
    std::uint64_t last_used = 0;
    std::size_t bytes() const;
  };

  // The entry holding the picture of `look`; null when none does.
  const Entry* find(const Ahead& look) const;
  // Lets pictures go, the least recently used first, until the budget
  // holds; `keep` stays.
  void fit(const void* keep);

  std::vector<Entry> entries_;
  std::vector<FrostEntry> frosts_;
  std::size_t bytes_ = 0;
  std::size_t budget_ = kDefaultBudget;
  std::uint64_t made_ = 0;
  std::uint64_t frame_ = 0;  // the paint frame last seen
  StrokeCache strokes_;
  // The paint frame that made frost pictures last, and their bytes.
  std::uint64_t frost_frame_ = 0;
  std::size_t frost_frame_bytes_ = 0;
};

}  // namespace dori_ui::paint
