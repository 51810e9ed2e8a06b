#pragma once
// The files of the game's client mod the launcher changes are written by
// one background thread, in the order the changes came, so the last change
// is the one that stays: the cosmetics files of the look panels (auras look,
// kill-effect colours and volume, wear settings), the Customize page's
// documents, the menu looks and the menu key; and the scripted runs'
// pictures and result files. The UI thread only queues the writes; what a
// write read back comes to its completion on the UI thread.

#include <chrono>
#include <utility>

#include "dori/launcher/widgets/pooled.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages::look_writer {

// The writer's one thread ("dori-looks").
widgets::WorkerPool& pool();

// Runs `work` on the writer after every write queued before it, then
// `done(ui, result)` on the UI thread, never inside this call.
template <class F, class G>
void write(dori_ui::ui::Ui& ui, F work, G done) {
  widgets::pooled(ui, pool(), std::move(work), std::move(done));
}

// A write with nothing to report.
template <class F>
void write(F work) {
  pool().submit(std::move(work));
}

// Waits, until `deadline` at the most, for every write queued before it:
// at the exit, so the player's last change reaches its file. Whether they
// are done.
bool flush_by(std::chrono::steady_clock::time_point deadline);

}  // namespace dori_launcher::screens::store::item_pages::look_writer
