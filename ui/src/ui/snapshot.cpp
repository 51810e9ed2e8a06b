// Window and node snapshots, and the window size and scale the event loop
// reports.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/guards.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unique_fd.hpp"

namespace dori_ui::ui {

namespace {

int pixels(double v) {
  // NaN would pass through the clamp, and casting it or a number beyond int is undefined.
  // Fractions round up so the last partly covered pixel is kept: 10.2 gives 11.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::ceil(v), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// Writes through a temporary file beside the target and renames it.
dori::Status write_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Beside the target means on the same file system, which `rename` needs in order to replace the
  // file in one step.
  const std::string temp = path + ".tmp";
  {
    dori::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) return dori::Error::from_errno();
    std::size_t done = 0;
    while (done < bytes.size()) {
      // One write may take fewer bytes than offered, so the loop goes on from `done`; a call
      // interrupted by a signal is simply repeated.
      const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Saved first, because `unlink` may overwrite errno.
        const int err = errno;
        ::unlink(temp.c_str());
        return dori::Error::from_errno(err);
      }
      done += static_cast<std::size_t>(n);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd.get()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      return dori::Error::from_errno(err);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return dori::Error::from_errno(err);
  }
  return dori::ok();
}

}  // namespace

dori::Status Ui::snapshot_png(std::size_t index, const std::string& path) {
  dori::Result<image::Image> picture = window_picture(index);
  if (!picture) return picture.error();
  return write_png(*picture, path);
}

dori::Result<image::Image> Ui::window_picture(std::size_t index) {
  // Brings sizes and places up to date before the window is measured and painted.
  layout();
  double width = 0;
  double height = 0;
  if (index < windows_.size()) {
    width = windows_[index].width;
    height = windows_[index].height;
  }
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(pixels(width), pixels(height));
  if (!surface) return dori::Error("no surface");
  dori_canvas::gfx::Canvas& canvas = surface->canvas();
  canvas.clear({0, 0, 0, 0});
  // One pixel per unit: the window's own scale is not applied to the picture.
  canvas.scale(1, 1);
  paint_window(index, canvas);
  return image::Image::from_raster(dori_canvas::gfx::Surface::into_image(std::move(surface)));
}

dori::Status Ui::write_png(const image::Image& picture, const std::string& path) {
  dori::thread::note_blocking("ui::write_png", path);
  const std::optional<std::vector<std::uint8_t>> png = picture.encode_png();
  if (!png) return dori::Error("encode");
  return write_atomically(path, *png);
}

std::optional<image::Image> Ui::snapshot(NodeId id) {
  // Styles come before layout, as sizes depend on them, and both before the bounds are read.
  apply_css(id);
  layout_node(id);
  Bounds b;
  if (live(id)) b = bounds_in_local(id);
  // At least one pixel each way, so an empty or dead node still asks for a valid surface.
  const int width = std::max(pixels(b.width), 1);
  const int height = std::max(pixels(b.height), 1);
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(width, height);
  if (!surface) return std::nullopt;
  // A new surface starts see-through: clearing it would only write all of
  // its pixels once more (a whole window's for the backdrop's picture of
  // the look it leaves).
  dori_canvas::gfx::Canvas& canvas = surface->canvas();
  // Moves the top left of the bounds to pixel 0, 0: bounds starting at x = -4 are shifted right by
  // 4.
  canvas.translate(-b.x, -b.y);
  if (live(id)) {
    // Painted where it sits in its own coordinates, not in its parent's.
    if (const std::optional<dori_canvas::gfx::Matrix> inverse = local_transform(id).inverse()) canvas.concat(*inverse);
  }
  paint_node(canvas, id);
  // The surface's own pixels, not a copy of them.
  return image::Image::from_raster(dori_canvas::gfx::Surface::into_image(std::move(surface)));
}

void Ui::set_window_size(std::size_t index, double width, double height) {
  if (index >= windows_.size()) return;
  Window& w = windows_[index];
  if (w.width == width && w.height == height) return;
  w.width = width;
  w.height = height;
  w.size_changed = true;
  w.full_repaint = true;
  // Copied out, so the calls below do not lean on `w`, a reference into `windows_`.
  const NodeId root = w.root;
  const std::vector<NodeId> layers = w.layers;
  request_layout(root);
  for (NodeId layer : layers) request_layout(layer);
  // Fired last: listeners find the new size stored and the layouts asked.
  fire_with(index, event::kWindowSize);
}

void Ui::set_window_scale(std::size_t index, double scale) {
  // Written as a negation so that NaN is turned away along with zero and negative scales.
  if (index >= windows_.size() || !(scale > 0)) return;
  Window& w = windows_[index];
  if (w.scale == scale) return;
  w.scale = scale;
  w.size_changed = true;
  w.full_repaint = true;
  // A new scale asks a layout of everything below the root, where a new size asks it of the root
  // and the layers only.
  request_layout_below(w.root);
}

}  // namespace dori_ui::ui
