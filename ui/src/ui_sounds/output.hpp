#pragma once
// The audio output of the interface sounds: a sink on the system's default
// device, pulling from a mixer.

#include <memory>

#include "dori/result.hpp"
#include "dori/ui/audio/sink.hpp"
#include "ui_sounds/mixer.hpp"

namespace dori_ui::ui_sounds {

class Output {
 public:
  // Opens the default device for 16-bit stereo at 44100 Hz (SDL converts
  // when the device differs) and starts it.
  static dori::Result<std::unique_ptr<Output>> open_default();
  // An output with no device: nothing pulls its mixer but the caller.
  static std::unique_ptr<Output> unattached();
  // Frees what SDL keeps for the calling thread (its error text); for a
  // thread that SDL did not start, as it ends.
  static void release_thread_state();

  struct Private {};
  explicit Output(Private) {}
  // The sink closes before the mixer it pulls goes.
  ~Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Mixer& mixer() { return mixer_; }

 private:
  Mixer mixer_;
  std::unique_ptr<audio::Sink> sink_;
};

}  // namespace dori_ui::ui_sounds
