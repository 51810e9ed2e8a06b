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
