#pragma once
// The audio output of the interface sounds: the system's default device
// through SDL, pulling from a mixer.

#include <memory>

#include "dori/result.hpp"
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
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Mixer& mixer() { return mixer_; }

 private:
  Mixer mixer_;
  bool audio_started_ = false;  // the SDL audio subsystem, started for this output
  unsigned device_ = 0;
};

}  // namespace dori_ui::ui_sounds
