#pragma once
// The speakers' side: the callback that mixes every playing member's queue
// at 48 kHz, applies the output volume and the limiter, and resamples into
// the device's rate, channels and sample format.

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

namespace dori_launcher::voice {

struct VoiceShared;

struct SpeakerState {
  SpeakerState(std::shared_ptr<VoiceShared> shared_state, std::uint64_t thread_generation, std::uint32_t rate,
               unsigned channel_count);

  std::deque<float> pending;  // mixed 48 kHz samples not yet played
  double step;                // 48 000 / device rate, at least 0.001
  double phase = 0;
  float previous = 0;
  float next = 0;
  std::vector<float> mix;
  std::shared_ptr<VoiceShared> shared;
  unsigned channels;  // at least 1
  std::uint64_t generation;
};

// Passes |y| up to 0.8 unchanged and bends larger values smoothly toward 1.
float soft_limit(float y);

// One sample in the device's format (float, int16_t, int32_t, uint16_t).
template <class Sample>
Sample to_device(float v);

// Fills one device buffer of interleaved samples; silence once its
// generation is over or while deafened.
template <class Sample>
void speaker_callback(SpeakerState& state, std::span<Sample> out);

}  // namespace dori_launcher::voice
