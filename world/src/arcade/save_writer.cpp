/*
 * Writes text to one file on a background thread, with room for one waiting request. write
 * replaces a request not yet picked up, run makes the text and writes it with the lock released,
 * and flush waits until nothing is pending or being written. The detached thread shares ownership
 * of the queue, which can therefore outlive the SaveWriter.
 */
#include "dori/world/arcade/save_writer.hpp"

#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/thread.hpp"

namespace dori_world::arcade {
namespace {

void write_now(const std::filesystem::path& file, std::string text) {
  if (const dori::Status written = dori_core::files::write_atomic(file, std::move(text)); !written) {
    dori_core::log_info("Arcade save failed: " + written.error().text());
  }
}

void run(SaveWriter::Queue& q) {
  std::unique_lock lock(q.mutex);
  while (true) {
    q.changed.wait(lock, [&q] { return q.pending || q.ending; });
    // Pending work is looked at before `ending`, so a request left at destruction is still
    // written.
    if (!q.pending) return;
    std::function<std::string()> make = std::exchange(q.pending, nullptr);
    // Set under the same lock that emptied `pending`, so flush cannot find both clear before the
    // file is written.
    q.writing = true;
    lock.unlock();
    write_now(q.file, make());
    lock.lock();
    q.writing = false;
    q.changed.notify_all();
  }
}

}  // namespace

SaveWriter::SaveWriter(std::filesystem::path file) : queue_(std::make_shared<Queue>()) {
  queue_->file = std::move(file);
  threaded_ = dori::thread::spawn_detached("dori-arcade-save", [q = queue_] { run(*q); }).ok();
  if (!threaded_) dori_core::log_info("Arcade save failed: no writer thread");
}

SaveWriter::~SaveWriter() {
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->ending = true;
  }
  queue_->changed.notify_all();
}

void SaveWriter::write(std::function<std::string()> text) {
  if (!threaded_) return;
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->pending = std::move(text);
  }
  queue_->changed.notify_all();
}

void SaveWriter::flush() {
  std::unique_lock lock(queue_->mutex);
  queue_->changed.wait(lock, [this] { return !queue_->pending && !queue_->writing; });
}

}  // namespace dori_world::arcade
