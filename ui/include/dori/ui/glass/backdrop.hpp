#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/image.hpp"

namespace dori_ui::glass::backdrop {

// A box blur of 19 pixels along every line of 0xAARRGGBB pixels, written
// opaque into `dst` (the same layout as `src`). Lines start `line_step`
// pixels apart and neighbours on a line are `pixel_step` apart; positions
// outside a line count as its first or last pixel. Does nothing when a
// line is empty or the buffers are too small for the layout.
void box_blur_pass(std::span<const std::uint32_t> src, std::span<std::uint32_t> dst, std::size_t lines,
                   std::size_t length, std::size_t line_step, std::size_t pixel_step);

// An overlay of a pixel scene cut down to the box of its visible pixels:
// the box's place and size on the 1280 x 800 surface and its picture.
struct CroppedLayer {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::optional<image::Image> picture;
};

// The smallest box holding every pixel of the overlay whose alpha is not 0,
// and a picture of it; (0, 0, 1, 1) without a picture when no pixel shows
// or the buffer is not a whole surface. Usable on any thread.
CroppedLayer crop_layer(std::span<const std::uint32_t> overlay);

// What a backdrop does with its loaded picture, on the UI thread: the path
// and the picture (none when it could not be read or decoded).
using PictureCallback =
    std::function<void(ui::Ui&, const std::filesystem::path&, const std::optional<image::Image>&)>;

// The body of the picture's worker thread: reads and decodes the file and
// posts one task with the path and the optional picture, named as the
// callback; a refused post is dropped.
void load_picture(const app::Wake& wake, const std::filesystem::path& path, PictureCallback apply);
// Runs load_picture on a new thread "dori-backdrop"; false when it could not
// start.
bool start_load_picture(app::Wake wake, std::filesystem::path path, PictureCallback apply);

}  // namespace dori_ui::glass::backdrop
