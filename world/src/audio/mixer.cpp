/*
 * Mixes the music loop and the sound voices into 16-bit blocks and hands them out in whatever
 * lengths are asked for. Mixer::fill first takes a finished loop from the pending slot, then
 * renders a block each time the last one is used up. A block only partly read when a call ends is
 * continued by the next.
 */
#include <algorithm>
#include <cmath>
#include <mutex>

#include "dori/world/audio/audio.hpp"

namespace dori_world::audio {

namespace {

// One block's share of the 0.25 s stop fade: 2,048 / 22,050.
constexpr float kMasterStep = 0.09287982F;
// The crossfade's step per sample: a time constant of 8,333 samples.
constexpr float kFadeRate = 0.00012F;

std::int16_t to_output(float sum, float master) {
  const float limited = std::tanh(sum * std::clamp(master, 0.0F, 1.0F) * 1.1F) * 26000.0F;
  // tanh passes NaN through, and converting NaN to an integer is undefined. Other sums stay within
  // 26,000 either side of zero.
  if (std::isnan(limited)) return 0;
  return static_cast<std::int16_t>(limited);
}

}  // namespace

void Mixer::render_block() {
  block_read = 0;
  if (!active && master <= 0) {
    block.fill(0);
    return;
  }
  if (!active) master -= kMasterStep;
  bool ready = !next_track;
  // While a new track waits, the target below is 0; the swap comes once the old one is under 0.01,
  // and the same `fade` then climbs again from there.
  if (next_track && (!track || fade < 0.01F)) {
    track = Track{std::move(next_track), 0};
    next_track.reset();
    ready = true;
  }
  const float target = music_on && active && ready && track ? 1.0F : 0.0F;
  for (std::int16_t& out : block) {
    fade = fade + (target - fade) * kFadeRate;
    float sum = 0;
    if (track) {
      const Samples& loop = *track->samples;
      sum = loop[track->position] * fade * 0.55F * music_volume;
      if (++track->position >= loop.size()) track->position = 0;
    }
    // Going backwards, an erase shifts only voices already mixed for this sample.
    for (std::size_t v = voices.size(); v-- > 0;) {
      Voice& voice = voices[v];
      const double at = std::floor(voice.position);
      const auto i = at > 0 ? static_cast<std::size_t>(at) : std::size_t{0};
      if (i < voice.samples->size()) {
        sum += (*voice.samples)[i] * voice.gain * sound_volume;
        voice.position += voice.step;
      } else {
        voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(v));
      }
    }
    out = to_output(sum, master);
  }
}

void Mixer::fill(MixerSlot& mixer, PendingSlot& pending, std::span<std::int16_t> out) {
  std::optional<PendingSlot::Loop> finished;
  {
    // Released before the mixer's lock is taken, because stop_all takes the pending lock while
    // holding the mixer's.
    const std::lock_guard hold(pending.lock);
    finished.swap(pending.loop);
  }
  const std::lock_guard hold(mixer.lock);
  Mixer& m = mixer.mixer;
  // A loop of a theme asked for since is stale.
  if (finished && finished->theme == m.theme) m.next_track = std::move(finished->samples);
  for (std::int16_t& sample : out) {
    if (m.block_read == kBlock) m.render_block();
    sample = m.block[m.block_read++];
  }
}

}  // namespace dori_world::audio
