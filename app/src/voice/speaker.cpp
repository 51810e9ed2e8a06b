// The playing members mixed at 48 kHz and interpolated into the speaker
// device's buffers.

#include "dori/launcher/voice/speaker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dori/launcher/voice/voice.hpp"

namespace dori_launcher::voice {
namespace {

constexpr float kKnee = 0.8F;

template <class Sample>
Sample silence() {
  if constexpr (std::is_same_v<Sample, std::uint16_t>) {
    // Unsigned samples rest at their midpoint; 0 would be the lowest level.
    return 32768;
  } else {
    return Sample{};
  }
}

// A block of mixed samples: every playing member's next samples, scaled,
// limited or clipped.
void mix_block(SpeakerState& state, std::size_t length, float volume, bool limiter) {
  std::vector<float>& mix = state.mix;
  mix.assign(length, 0.0F);
  // The caller holds members.mutex, since the queues are consumed here.
  for (auto& [id, member] : state.shared->members.members) {
    if (!member.playing) continue;
    const std::size_t taken = std::min(length, member.queue.size());
    for (std::size_t i = 0; i < taken; ++i) mix[i] += member.queue[i];
    member.queue.erase(member.queue.begin(), member.queue.begin() + static_cast<std::ptrdiff_t>(taken));
    // A member whose queue ran short, say 300 samples for a block of 482, adds what it has and
    // then sits out until it is marked playing again.
    if (taken < length) member.playing = false;
  }
  for (float& x : mix) {
    const float y = volume * x;
    x = limiter ? soft_limit(y) : std::clamp(y, -1.0F, 1.0F);
  }
}

}  // namespace

// step is how many voice samples one device frame covers: 0.5 at 96000 Hz, 2 at 24000 Hz. The
// lower bounds keep a zero rate or channel count out of the divisions and make phase move on with
// each frame.
SpeakerState::SpeakerState(std::shared_ptr<VoiceShared> shared_state, std::uint64_t thread_generation,
                           std::uint32_t rate, unsigned channel_count)
    : step(std::max(kVoiceRate / static_cast<double>(std::max(rate, 1U)), 0.001)),
      shared(std::move(shared_state)),
      channels(std::max(channel_count, 1U)),
      generation(thread_generation) {}

// Up to 0.8 the sample passes unchanged; above it tanh bends the rest into the remaining 0.2. For
// 1.0 the excess is one full width, tanh(1) is about 0.76, and the result about 0.95.
float soft_limit(float y) {
  const float magnitude = std::fabs(y);
  if (magnitude <= kKnee) return y;
  const float width = 1.0F - kKnee;
  return std::copysign(kKnee + width * std::tanh((magnitude - kKnee) / width), y);
}

template <class Sample>
Sample to_device(float v) {
  if constexpr (std::is_same_v<Sample, float>) {
    return v;
  } else if constexpr (std::is_same_v<Sample, std::int16_t>) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int16_t>(std::clamp(v * 32768.0F, -32768.0F, 32767.0F));
  } else if constexpr (std::is_same_v<Sample, std::uint16_t>) {
    // Flipping the top bit shifts the signed range up by 32768: -32768 becomes 0 and 0 becomes
    // 32768.
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(to_device<std::int16_t>(v)) ^ 0x8000U);
  } else {
    static_assert(std::is_same_v<Sample, std::int32_t>);
    const float scaled = v * 2147483648.0F;
    if (std::isnan(scaled)) return 0;
    // The limits are tested before the cast, as converting a float outside the integer's range is
    // undefined.
    if (scaled >= 2147483648.0F) return std::numeric_limits<std::int32_t>::max();
    if (scaled < -2147483648.0F) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(scaled);
  }
}

template <class Sample>
void speaker_callback(SpeakerState& state, std::span<Sample> out) {
  VoiceShared& shared = *state.shared;
  float volume = 1.0F;
  bool limiter = true;
  bool deafened = false;
  {
    const std::lock_guard lock(shared.config_mutex);
    deafened = shared.config.deafened;
    volume = shared.config.output_volume;
    limiter = shared.config.limiter;
  }
  // A stream of an older generation, like a deafened one, goes silent here without consuming the
  // member queues.
  if (shared.generation.load() != state.generation || shared.stop.load() || deafened) {
    std::fill(out.begin(), out.end(), silence<Sample>());
    return;
  }

  const std::size_t channels = state.channels;
  // With 2 channels and 7 samples there are 3 whole frames, and the last sample is filled with
  // silence.
  const std::size_t frames = out.size() / channels;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(frames * channels), out.end(), silence<Sample>());
  const std::lock_guard lock(shared.members.mutex);
  // Nobody playing and nothing left to play: the buffer is silence.
  const bool quiet = state.pending.empty() && state.previous == 0.0F && state.next == 0.0F &&
                     std::none_of(shared.members.members.begin(), shared.members.members.end(),
                                  [](const auto& member) { return member.second.playing; });
  if (quiet) {
    std::fill(out.begin(), out.end(), silence<Sample>());
    return;
  }
  std::size_t k = 0;
  while (true) {
    while (state.phase < 1.0 && k < frames) {
      const float v = state.previous + (state.next - state.previous) * static_cast<float>(state.phase);
      const Sample sample = to_device<Sample>(v);
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(k * channels), channels, sample);
      state.phase += state.step;
      ++k;
    }
    // Leaving before the step back keeps phase, previous, next and pending ready for the next
    // buffer, which continues without a jump.
    if (k == frames) break;
    // A step above 1 can leave phase at 1 or more; the inner loop then writes nothing and another
    // sample is passed over.
    state.phase -= 1.0;
    if (state.pending.empty()) {
      // Enough voice samples for the frames still to fill, plus two to spare: 480 frames at step 1
      // ask for 482. What isn't used waits in pending.
      const auto length = static_cast<std::size_t>(std::ceil(static_cast<double>(frames - k) * state.step)) + 2;
      mix_block(state, length, volume, limiter);
      state.pending.insert(state.pending.end(), state.mix.begin(), state.mix.end());
    }
    state.previous = state.next;
    state.next = state.pending.empty() ? 0.0F : state.pending.front();
    if (!state.pending.empty()) state.pending.pop_front();
  }
}

// The templates are defined in this file, so other files can link only to the sample types listed
// here.
template float to_device<float>(float);
template std::int16_t to_device<std::int16_t>(float);
template std::int32_t to_device<std::int32_t>(float);
template std::uint16_t to_device<std::uint16_t>(float);
template void speaker_callback<float>(SpeakerState&, std::span<float>);
template void speaker_callback<std::int16_t>(SpeakerState&, std::span<std::int16_t>);
template void speaker_callback<std::int32_t>(SpeakerState&, std::span<std::int32_t>);
template void speaker_callback<std::uint16_t>(SpeakerState&, std::span<std::uint16_t>);

}  // namespace dori_launcher::voice
