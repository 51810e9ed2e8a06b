#include "dori/world/arcade/save_writer.hpp"

#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"

namespace dori_world::arcade {

SaveWriter::SaveWriter(std::filesystem::path file) : file_(std::move(file)), thread_([this] { run(); }) {}

SaveWriter::~SaveWriter() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SaveWriter::write(std::string text) {
  {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(text);
  }
  changed_.notify_all();
}

void SaveWriter::flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void SaveWriter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return pending_ || ending_; });
    if (!pending_) return;
    std::string text = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    if (const dori::Status written = dori_core::files::write_atomic(file_, std::move(text)); !written) {
      dori_core::log_info("Arcade save failed: " + written.error().text());
    }
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace dori_world::arcade
