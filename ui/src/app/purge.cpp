#include "dori/ui/app/purge.hpp"

#include <malloc.h>

#include <atomic>

#include "dori/canvas/font/glyph_masks.hpp"
#include "dori/canvas/scratch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/turned_fill.hpp"
#include "paint/window_picture.hpp"

namespace dori_ui::app {
namespace {

std::atomic<bool> g_purge{false};
std::atomic<bool> g_give_back{false};
std::atomic<bool> g_still_parts{false};

}  // namespace

void request_render_purge() { g_purge.store(true); }

bool take_render_purge() { return g_purge.exchange(false); }

// glibc keeps freed blocks in the process: trimming hands the released
// page's and caches' memory back to the system. The pixels a window keeps
// of its still part (as large as the window) go too, and the working memory
// the paint's blurs keep for their next frame. With the still parts, the
// painting thread's glyph masks: the window stands still.
void let_go_of_still_parts(ui::Ui& ui) {
  for (ui::Window& w : ui.windows()) w.backdrop.reset();
  dori_canvas::font::let_go_of_glyph_masks();
}

void purge_render_caches(ui::Ui& ui) {
  ui.clear_paint_caches();
  let_go_of_still_parts(ui);
  paint::clear_turned_fills();
  dori_canvas::let_go_of_scratch();
  give_back_frame_buffers();
}

void keep_frame_buffers() {
  // Both set: the first one set turns glibc's own choice of them off.
  mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}

void give_back_frame_buffers() {
  paint::let_go_of_window_pictures();
  malloc_trim(0);
}

void request_give_back(bool still_parts) {
  if (still_parts) g_still_parts.store(true);
  g_give_back.store(true);
}

bool take_give_back_request() { return g_give_back.exchange(false); }

bool take_still_parts_request() { return g_still_parts.exchange(false); }

void one_heap_for_all_threads() { mallopt(M_ARENA_MAX, 1); }

}  // namespace dori_ui::app
