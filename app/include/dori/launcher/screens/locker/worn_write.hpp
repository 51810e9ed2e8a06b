#pragma once
// A write of the Locker's own made on a worker, with the equip files read
// again there after it: the kept read shows what was written from the
// build the write's completion sets off, with no frame of what was worn
// before.

#include <filesystem>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::screens::locker::view {

template <class R>
struct WrittenThenRead {
  R result;
  std::filesystem::path data_dir;
  WornFiles files;
};

// Runs `write(env)` on a worker and then reads the equip files there; on
// the UI thread keeps that read and runs `done(ui, result)`. The catalogue
// must be in memory.
template <class W, class D>
void write_then_read_worn(dori_ui::ui::Ui& ui, W write, D done) {
  widgets::background(
      ui,
      [env = app::app()->env(), write = std::move(write)] {
        auto result = write(env);
        return WrittenThenRead<decltype(result)>{std::move(result), env.data_dir, read_worn_files(env)};
      },
      [done = std::move(done)](dori_ui::ui::Ui& u, auto both) {
        keep_written_files(both.data_dir, std::move(both.files));
        done(u, std::move(both.result));
      });
}

}  // namespace dori_launcher::screens::locker::view
