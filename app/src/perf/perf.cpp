/*
 * Passes marks to the toolkit's perf log and keeps an atomic flag that the tour threads poll
 * before they begin.
 */
#include "dori/launcher/perf/perf.hpp"

#include <atomic>

#include "dori/ui/perf.hpp"

namespace dori_launcher::perf {
namespace {

std::atomic<bool> g_home_built{false};

}  // namespace

void mark(std::string_view text) { dori_ui::perf::write_line(text); }

void mark_owned(std::string text) { dori_ui::perf::write_line(text); }

void set_home_built() { g_home_built.store(true); }

bool home_built() { return g_home_built.load(); }

}  // namespace dori_launcher::perf
