/*
 * Steers the shared mixer: starts and stops output, changes settings, adds sound voices and has
 * music themes rendered. The mixer, the pending loop and the starter live in shared slots, each
 * behind its own lock, so that other threads can hold them too. A theme change stores the name in
 * the mixer first, renders on a spawned thread, and leaves the loop in the pending slot. Where two
 * locks are held at once, the mixer's is taken before the pending one.
 */
#include <mutex>
#include <utility>

#include "dori/thread.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/audio/music.hpp"

namespace dori_world::audio {

Audio::Audio(bool silent)
    : mixer(std::make_shared<MixerSlot>()),
      pending(std::make_shared<PendingSlot>()),
      starter(std::make_shared<StarterSlot>()),
      generation(std::make_shared<std::atomic<std::uint64_t>>(0)) {
  mixer->mixer.silent = silent;
}

void Audio::set_output_starter(Starter function) {
  const std::lock_guard hold(starter->lock);
  starter->starter = std::move(function);
}

void Audio::start_output() {
  {
    const std::lock_guard hold(mixer->lock);
    Mixer& m = mixer->mixer;
    if (m.active || m.silent) return;
    m.active = true;
    m.master = 1.0F;
  }
  const std::uint64_t number = generation->fetch_add(1) + 1;
  // The starter is copied out and called with no lock held, so it can take the slots' locks
  // itself.
  Starter start;
  {
    const std::lock_guard hold(starter->lock);
    start = starter->starter;
  }
  if (start) start(OutputRecord{mixer, pending, starter, generation, number});
}

void Audio::stop_all() {
  const std::lock_guard hold(mixer->lock);
  Mixer& m = mixer->mixer;
  m.active = false;
  m.track.reset();
  m.next_track.reset();
  // Clearing the name makes a render still under way fail its name check and drop its loop.
  m.theme.clear();
  m.voices.clear();
  const std::lock_guard hold_pending(pending->lock);
  pending->loop.reset();
}

namespace {

template <class T>
void store(MixerSlot& slot, T Mixer::*field, T value) {
  const std::lock_guard hold(slot.lock);
  slot.mixer.*field = value;
}

template <class T>
T load(MixerSlot& slot, T Mixer::*field) {
  const std::lock_guard hold(slot.lock);
  return slot.mixer.*field;
}

}  // namespace

void Audio::set_music_volume(float volume) { store(*mixer, &Mixer::music_volume, volume); }
void Audio::set_sound_volume(float volume) { store(*mixer, &Mixer::sound_volume, volume); }
void Audio::set_music_enabled(bool on) { store(*mixer, &Mixer::music_on, on); }
void Audio::set_sounds_enabled(bool on) { store(*mixer, &Mixer::sounds_on, on); }
float Audio::music_volume() const { return load(*mixer, &Mixer::music_volume); }
float Audio::sound_volume() const { return load(*mixer, &Mixer::sound_volume); }
bool Audio::music_enabled() const { return load(*mixer, &Mixer::music_on); }
bool Audio::sounds_enabled() const { return load(*mixer, &Mixer::sounds_on); }

void play_sound(const Audio& audio, std::string_view name, float volume, double rate) {
  const std::lock_guard hold(audio.mixer->lock);
  Mixer& m = audio.mixer->mixer;
  if (!m.sounds_on || !m.active) return;
  auto known = m.sounds.find(name);
  if (known == m.sounds.end()) {
    auto made = synth_sound(name);
    // A name that yields no sound is stored as null, so synth_sound is not run for it again.
    known = m.sounds.emplace(std::string(name), made ? std::make_shared<const Samples>(std::move(*made)) : nullptr).first;
  }
  if (!known->second || m.voices.size() >= kMaxVoices) return;
  m.voices.push_back(Voice{known->second, rate, 0, volume});
}

void Music::set_theme(const Audio& audio, std::string_view name) {
  {
    const std::lock_guard hold(audio.mixer->lock);
    // The name is set before rendering starts, so a repeated call returns here even while the loop
    // is still being made.
    if (audio.mixer->mixer.theme == name) return;
    audio.mixer->mixer.theme = std::string(name);
  }
  // The lambda owns the name and shares the slots, since it can outlive this call and its
  // arguments. No lock is held during the rendering itself, so the mixer is not kept waiting.
  auto render = [theme = std::string(name), mixer = audio.mixer, pending = audio.pending] {
    auto loop = std::make_shared<const Samples>(render_music(theme));
    {
      const std::lock_guard hold(mixer->lock);
      if (mixer->mixer.theme != theme) return;  // switched again, or stopped
    }
    const std::lock_guard hold(pending->lock);
    pending->loop = PendingSlot::Loop{theme, std::move(loop)};
  };
  if (dori::thread::spawn_detached("", std::move(render))) return;
  // No thread: the next switch to this name tries again.
  const std::lock_guard hold(audio.mixer->lock);
  // Another call may have chosen a different theme meanwhile, and that one must stay.
  if (audio.mixer->mixer.theme == name) audio.mixer->mixer.theme.clear();
}

}  // namespace dori_world::audio
