#include "dori/world/audio_out/output.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "dori/thread.hpp"

namespace dori_world::audio_out {

std::optional<std::int16_t> Source::next() {
  if (ended_) return std::nullopt;
  if (index_ == audio::kBlock) {
    if (record_.generation->load() != record_.number) {
      ended_ = true;  // a newer output has taken over
      return std::nullopt;
    }
    bool active = false;
    {
      const std::lock_guard hold(record_.mixer->lock);
      active = record_.mixer->mixer.active;
    }
    if (!active) {
      if (tail_ == 0) {
        ended_ = true;
        return std::nullopt;
      }
      tail_ = tail_ > audio::kBlock ? tail_ - audio::kBlock : 0;
    }
    audio::Mixer::fill(*record_.mixer, *record_.pending, block_);
    index_ = 0;
  }
  return block_[index_++];
}

void run_output(audio::OutputRecord record, const OpenDevice& open) {
  Source source(std::move(record));
  std::mutex lock;
  std::condition_variable done;
  bool ended = false;
  // The device's thread alone reads the source; after its end it plays
  // silence until the device is closed.
  auto device = open([&](std::span<std::int16_t> out) {
    for (std::int16_t& sample : out) {
      const auto next = source.next();
      sample = next.value_or(0);
      if (!next) {
        const std::lock_guard hold(lock);
        if (!ended) {
          ended = true;
          done.notify_all();
        }
      }
    }
  });
  if (!device) return;
  std::unique_lock wait(lock);
  done.wait(wait, [&] { return ended; });
  wait.unlock();
  device.reset();
}

}  // namespace dori_world::audio_out

namespace dori_world::audio {

void spawn_output_thread(OutputRecord record, const audio_out::OpenDevice& open) {
  // Dropped with the work when no thread starts.
  (void)dori::thread::spawn_detached("dori-arcade-audio", [record = std::move(record), open]() mutable {
    audio_out::run_output(std::move(record), open);
  });
}

}  // namespace dori_world::audio
