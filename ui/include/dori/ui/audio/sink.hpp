#pragma once
// The launcher's one playback layer: a device on the system's default
// output that pulls signed 16-bit samples from a callback on SDL's audio
// thread. Each sink starts SDL's audio for itself (SDL counts the starts),
// so it never relies on another sound user having started it, and opens and
// closes its device under the process's one audio lock
// (`ui_sounds::sdl_audio_lock`); the callback runs without it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "dori/result.hpp"

namespace dori_ui::audio {

class Sink {
 public:
  struct Format {
    int rate = 44100;
    int channels = 2;
    int samples = 1024;  // the device buffer, in sample frames
  };
  // Fills the buffer with interleaved samples; on SDL's audio thread.
  using Pull = std::function<void(std::span<std::int16_t>)>;

  // Opens the default device for `format` (SDL converts where the device
  // differs) and starts pulling. Fails with SDL's text when there is no
  // driver or no device, and without touching SDL when `cancel` is set
  // by the time the audio lock is taken.
  static dori::Result<std::unique_ptr<Sink>> open_default(Format format, Pull pull,
                                                          const std::atomic<bool>* cancel = nullptr);
  // Frees what SDL keeps for the calling thread (its error text); for a
  // thread that SDL did not start, as it ends.
  static void release_thread_state();

  struct Private {};
  explicit Sink(Private, Pull pull) : pull_(std::move(pull)) {}
  // Closes the device (after its callback has returned) and stops SDL's
  // audio for this sink.
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

 private:
  static void pull_samples(void* sink, std::uint8_t* stream, int length);

  Pull pull_;
  bool audio_started_ = false;
  unsigned device_ = 0;
};

}  // namespace dori_ui::audio
