/*
 * Requests set one shared flag; taking clears it atomically, so repeated requests merge into one.
 */
#include "dori/ui/app/window_resync.hpp"

#include <atomic>

namespace dori_ui::app {
namespace {

std::atomic<bool> g_resync{false};

}  // namespace

void request_window_resync() { g_resync.store(true); }

bool take_window_resync() { return g_resync.exchange(false); }

}  // namespace dori_ui::app
