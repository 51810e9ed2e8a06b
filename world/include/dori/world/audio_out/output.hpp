#pragma once
// The arcade's audio output: a thread that plays the engine's mixer into a
// playback device until the engine has stopped and its fade has run out.
// The device comes from the host (the launcher opens one on the default
// output through its sound layer), so the arcade holds no device code.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "dori/world/audio/audio.hpp"

namespace dori_world::audio_out {

// The samples the output plays: one channel, 22,050 a second, no end known
// ahead. Mixes a block of 512 at a time; after the engine stops it gives
// 5,512 more (the stop fade), and it ends at once when a newer output has
// started.
class Source {
 public:
  explicit Source(audio::OutputRecord record) : record_(std::move(record)) {}

  // The next sample, or nothing once the source has ended.
  std::optional<std::int16_t> next();

 private:
  audio::OutputRecord record_;
  std::array<std::int16_t, audio::kBlock> block_{};
  std::size_t index_ = audio::kBlock;
  std::size_t tail_ = 5512;
  bool ended_ = false;
};

// An open playback device for mono signed 16-bit samples at 22,050 Hz; it
// pulls samples on a thread of its own and closes when destroyed.
class Device {
 public:
  virtual ~Device() = default;
};

// Called on the device's thread for the next samples.
using Pull = std::function<void(std::span<std::int16_t>)>;
// Opens the default output device with `pull`; null when there is none.
using OpenDevice = std::function<std::unique_ptr<Device>(Pull pull)>;

// Plays a source of the record through a device from `open` until the
// source ends, then closes the device. Without a device it ends at once.
void run_output(audio::OutputRecord record, const OpenDevice& open);

}  // namespace dori_world::audio_out

namespace dori_world::audio {

// The output starter a host installs: each start runs `run_output` on a
// detached thread "dori-arcade-audio"; a thread that cannot start drops the
// record.
void spawn_output_thread(OutputRecord record, const audio_out::OpenDevice& open);

}  // namespace dori_world::audio
