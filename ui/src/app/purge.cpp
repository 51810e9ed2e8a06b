#include "dori/ui/app/purge.hpp"

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dori/ui/ui/ui.hpp"
#include "paint/turned_fill.hpp"

namespace dori_ui::app {
namespace {

std::atomic<bool> g_purge{false};

}  // namespace

void request_render_purge() { g_purge.store(true); }

bool take_render_purge() { return g_purge.exchange(false); }

// glibc keeps freed blocks in the process: trimming hands the released
// page's and caches' memory back to the system. The pixels a window keeps
// of its still part (as large as the window) go too.
void purge_render_caches(ui::Ui& ui) {
  ui.clear_paint_caches();
  for (ui::Window& w : ui.windows()) w.backdrop.reset();
  paint::clear_turned_fills();
  malloc_trim(0);
}

void keep_frame_buffers() {
  // Both set: the first one set turns glibc's own choice of them off.
  mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}

void give_back_frame_buffers() { malloc_trim(0); }

void one_heap_for_all_threads() { mallopt(M_ARENA_MAX, 1); }

namespace {

bool debugger_attached() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

// Relocations written into code at load: its pages are then the program's
// own copies, not the file's.
bool relocates_code(const dl_phdr_info& info) {
  for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
    if (info.dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    for (const auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
         d->d_tag != DT_NULL; ++d) {
      if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL) != 0)) return true;
    }
  }
  return false;
}

// The whole pages of the program's segments that are never written; a
// segment that is written at load (relocations) or later keeps its pages.
int give_back_unwritten_segments(dl_phdr_info* info, std::size_t, void*) {
  if (relocates_code(*info)) return 1;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + segment.p_memsz) & ~(page - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  }
  return 1;  // the first entry is the program itself
}

}  // namespace

void give_back_program_pages() {
  if (debugger_attached()) return;
  (void)dl_iterate_phdr(give_back_unwritten_segments, nullptr);
}

}  // namespace dori_ui::app
