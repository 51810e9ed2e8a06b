// What the launcher holds, page by page, in the page tour's world (the
// launcher started headless at 1240 x 790 over its large fixtures, signed
// in, the 3-D figures drawn; page_tour.hpp says which): the resident set and
// the heap's blocks in use once Home stands still, then for each page its
// first visit and a later one: what it held open (standing still) and what
// it kept after the window went back to Home and the frames' kept buffers
// went back to the system, as the window's loop gives them back after five
// quiet seconds. A page's "kept" is against Home before it opened: a page
// that gives back what it took keeps nothing. The baseline is the heap in
// use at Home. Memory is counted, not timed: the figures hold on a loaded
// machine. Pages to visit can be named as arguments ("store locker").

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/ui/app/purge.hpp"
#include "memory_peak.hpp"
#include "page_tour.hpp"

namespace {

using dori_bench::PageTour;

// The heap's blocks in use, from the allocator's own count, in MiB.
double heap_mib() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}
double resident_mib() { return static_cast<double>(dori_bench::resident_kib()) / 1024.0; }

struct Held {
  double resident = 0;
  double heap = 0;
};

// What the process holds once the frames' kept buffers went back.
Held held_now() {
  dori_ui::app::give_back_frame_buffers();
  return {resident_mib(), heap_mib()};
}

void home(PageTour& t) {
  t.app()->navigate(t.ui(), "home");
  t.settle();
}

struct Page {
  std::string name;
  std::function<void(PageTour&)> open;
};

std::vector<Page> pages() {
  std::vector<Page> out;
  for (const char* page : {"library", "locker", "store", "friends", "servers", "news", "clips", "customize",
                           "settings", "party", "skins", "coins", "referrals", "account", "themes", "owner"}) {
    out.push_back({page, [page](PageTour& t) { t.app()->navigate(t.ui(), page); }});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // The launcher's own allocator settings, as page_tour_bench sets them.
  dori_ui::app::one_heap_for_all_threads();
  dori_ui::app::keep_frame_buffers();
  std::vector<std::string> wanted(argv + 1, argv + argc);
  PageTour tour;
  std::size_t home_at = 0;
  double begin_ms = 0, begin_cpu_ms = 0;
  (void)tour.start(home_at, begin_ms, begin_cpu_ms);
  tour.settle();
  const Held at_home = held_now();
  std::printf("Home standing still: resident %.1f MiB, heap in use %.1f MiB\n\n", at_home.resident, at_home.heap);
  std::printf("| page | visit | open: resident / heap MiB | kept after Home: resident / heap MiB |\n|---|---|---|---|\n");
  for (const Page& page : pages()) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), page.name) == wanted.end()) continue;
    for (int visit = 0; visit < 2; ++visit) {
      home(tour);
      const Held before = held_now();
      page.open(tour);
      tour.settle();
      const Held open = {resident_mib(), heap_mib()};
      home(tour);
      const Held after = held_now();
      std::printf("| %-10s | %s | %6.1f / %6.1f (+%5.1f) | %+6.1f / %+6.1f |\n", page.name.c_str(),
                  visit == 0 ? "first" : "again", open.resident, open.heap, open.heap - before.heap,
                  after.resident - before.resident, after.heap - before.heap);
      std::fflush(stdout);
    }
  }
  const Held end = held_now();
  std::printf("\nHome at the end: resident %.1f MiB, heap in use %.1f MiB (%+.1f against Home at the start)\n",
              end.resident, end.heap, end.heap - at_home.heap);
  std::fflush(stdout);
  // Detached threads may still run: no static destructor runs under them
  // (as the launcher ends), and what the process holds stays as it was.
  ::_exit(0);
}
