#include "dori/ui/app/purge.hpp"

#include <atomic>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {
namespace {

std::atomic<bool> g_purge{false};

}  // namespace

void request_render_purge() { g_purge.store(true); }

bool take_render_purge() { return g_purge.exchange(false); }

void purge_render_caches(ui::Ui& ui) { ui.clear_paint_caches(); }

}  // namespace dori_ui::app
