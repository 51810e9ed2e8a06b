#include "paint/ready_pixels.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "dori/mapped_pages.hpp"
#include "dori/thread.hpp"

namespace dori_ui::paint {
namespace {

struct Ready {
  std::shared_ptr<const dori::MappedPages> pages;
  int width = 0;
  int height = 0;
  std::size_t window = 0;
};

thread_local Ready t_ready;

// Every page of the mapping made resident and writable, its zeros left as
// they are: the painting thread may already draw into it. A kernel without
// the call leaves them to fault on first use.
void make_resident(const dori::MappedPages& pages) {
#ifdef MADV_POPULATE_WRITE
  (void)::madvise(pages.data(), pages.bytes(), MADV_POPULATE_WRITE);
#else
  (void)pages;
#endif
}

}  // namespace

void ready_pixels(int width, int height, std::size_t window) {
  t_ready = {};
  const int stride = width > 0 && height > 0 ? cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) : 0;
  if (stride <= 0) return;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  if (bytes < kReadyFromBytes) return;
  auto pages = std::make_shared<const dori::MappedPages>(bytes);
  if (!pages->data()) return;
  // The worker holds the pages while it works: a picture let go of before
  // it ends leaves them mapped until then. Without a worker they fault as
  // the paint draws, as any picture's.
  (void)dori::thread::spawn_detached("dori-pages", [pages] { make_resident(*pages); });
  t_ready = Ready{std::move(pages), width, height, window};
}

dori_canvas::gfx::Image take_ready_pixels(int width, int height) {
  if (!t_ready.pages || t_ready.width != width || t_ready.height != height) return {};
  return dori_canvas::gfx::Image::on_pages(std::exchange(t_ready, {}).pages, width, height);
}

void end_ready_pixels_paint(std::size_t window) {
  if (t_ready.window == window) t_ready = {};
}

std::pair<int, int> ready_pixels_size() { return {t_ready.width, t_ready.height}; }

const std::uint8_t* ready_pixels_data() { return t_ready.pages ? t_ready.pages->data<std::uint8_t>() : nullptr; }

bool ready_pixels_resident() {
  if (!t_ready.pages) return false;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return false;
  const std::size_t bytes = t_ready.pages->bytes();
  std::vector<unsigned char> pages((bytes + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page));
  if (::mincore(t_ready.pages->data(), bytes, pages.data()) != 0) return false;
  return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
}

}  // namespace dori_ui::paint
