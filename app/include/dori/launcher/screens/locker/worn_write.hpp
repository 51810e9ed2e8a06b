#pragma once
// A write of the Locker's own made on a worker, with the equip files read
// again there after it: the kept read shows what was written from the
// build the write's completion sets off, with no frame of what was worn
// before.
//
// The writes wait in one line and run one at a time in the order they were
// asked for, each read back before the next starts: the last of two quick
// equips is the one on disk, and each read-back holds every write before it.

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/queued_edits.hpp"

namespace dori_launcher::screens::locker::view {

// What a write changes, for its place in the line.
struct WornWrite {
  // A write still waiting is dropped for a later one of the same field; one
  // with the field and value of the write just before it in the line is not
  // made again. An empty field is never dropped.
  std::string field{}, value{};
  // Its change to the kept read: made at once, and again on every read that
  // lands before its own read-back.
  std::function<void(WornFiles&)> note{};
  // The page whose body shows the read-back when it differs from the kept
  // read; none when the completion builds the page itself.
  std::optional<NodeId> page{};
};

template <class R>
struct WrittenThenRead {
  R result;
  std::filesystem::path data_dir;
  WornFiles files;
};

namespace worn_line {
// Puts a write in the line; `start` runs it now or once the writes before
// it have landed. UI thread.
void queue(dori_ui::ui::Ui& ui, WornWrite what, std::function<void(dori_ui::ui::Ui&, std::uint64_t ticket)> start);
// The write `ticket` landed with the read made after it (none when its work
// failed): the read is kept and the next write starts. UI thread.
void landed(dori_ui::ui::Ui& ui, std::uint64_t ticket, const std::filesystem::path& data_dir,
            std::optional<WornFiles> files);
}  // namespace worn_line

// Runs `write(env)` on a worker in the line and then reads the equip files
// there; on the UI thread keeps that read and runs `done(ui, result)`. A
// write that throws runs no `done`. The catalogue must be in memory.
template <class W, class D>
void write_then_read_worn(dori_ui::ui::Ui& ui, WornWrite what, W write, D done) {
  worn_line::queue(
      ui, std::move(what),
      [write = std::move(write), done = std::move(done)](dori_ui::ui::Ui& u, std::uint64_t ticket) mutable {
        using R = std::decay_t<std::invoke_result_t<W&, const dori_core::Env&>>;
        widgets::background(
            u,
            [env = app::app()->env(), write = std::move(write)]() mutable -> std::optional<WrittenThenRead<R>> {
              // The line waits for every write's landing: a throw lands too.
              try {
                auto result = write(env);
                return WrittenThenRead<R>{std::move(result), env.data_dir, read_worn_files(env)};
              } catch (const std::exception&) {
                return std::nullopt;
              }
            },
            [done = std::move(done), ticket, dir = app::app()->env().data_dir](
                dori_ui::ui::Ui& v, std::optional<WrittenThenRead<R>> both) mutable {
              if (!both) {
                worn_line::landed(v, ticket, dir, std::nullopt);
                return;
              }
              worn_line::landed(v, ticket, both->data_dir, std::move(both->files));
              done(v, std::move(both->result));
            });
      });
}

// The same with `write(env)`, which gives whether it worked, run from the
// worker on the equip files' writer thread: after every write queued there
// before it, the Store's too, with `what.note` laid over reads meanwhile.
// Only writes of the equip files belong there.
template <class W, class D>
void write_worn_then_read(dori_ui::ui::Ui& ui, WornWrite what, W write, D done);

// The equip files' writer thread, by data folder: the Store's and the
// Locker's picks are written one at a time in the order they were queued,
// and a read of the files made before a pick is written shows it.
widgets::QueuedEdits<WornFiles>& worn_writes();
// Queues `write` of one of the folder's equip files; until it has run, a
// read of the files is changed by `note` (none changes nothing). `landed`,
// when given, is told on the writer whether it worked (a throw did not),
// once a read no longer sees the note. Any thread.
void write_worn(const std::filesystem::path& data_dir, std::function<void(WornFiles&)> note,
                std::function<bool()> write, std::function<void(bool worked)> landed = {});
// The same from a worker that reads the files back after: waits until the
// write has run. Whether it worked (a throw did not).
bool write_worn_waiting(const std::filesystem::path& data_dir, std::function<void(WornFiles&)> note,
                        std::function<bool()> write);

template <class W, class D>
void write_worn_then_read(dori_ui::ui::Ui& ui, WornWrite what, W write, D done) {
  auto note = what.note;
  write_then_read_worn(
      ui, std::move(what),
      [note = std::move(note), write = std::move(write)](const dori_core::Env& env) {
        return write_worn_waiting(env.data_dir, note, [&write, &env] { return write(env); });
      },
      std::move(done));
}

}  // namespace dori_launcher::screens::locker::view
