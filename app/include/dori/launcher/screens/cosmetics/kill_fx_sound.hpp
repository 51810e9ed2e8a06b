#pragma once
// The kill-effect preview sounds: twenty embedded clips (mono 16-bit PCM WAV
// at 44100 Hz, made by tools/kill_fx_sounds) and their playback, one at a
// time: each request supersedes the sound playing.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dori_launcher::screens::cosmetic_ui {

struct KillFxClip {
  std::string_view kind;
  std::span<const unsigned char> wav;
};
// Every clip (generated at build time).
std::span<const KillFxClip> kill_fx_clips();
// The clip of the effect kind; none for any other name.
std::optional<std::span<const unsigned char>> kill_fx_clip(std::string_view kind);
// What the saved volume plays at: 0 when 0.001 or less, else 0.8 times it.
float kill_fx_playback_volume(float saved);

// Plays the kind's preview on a "kill-effect-sound" thread and returns at
// once; nothing with reduced motion or under DORI_UI_HEADLESS. Every call,
// an unknown kind's too, stops the sound playing within about 20 ms. UI
// thread (it reads the saved volume's small file).
void play_kill_fx_sound(std::string_view kind);

// Stops the sound playing (within about 20 ms) without starting another.
void stop_kill_fx_sound();

// How the sound threads ended, for tests and the performance notes.
struct KillFxSoundCounts {
  std::uint64_t started = 0;     // threads that began
  std::uint64_t finished = 0;    // played to their end
  std::uint64_t superseded = 0;  // stopped (or never begun) for a newer request
  std::uint64_t silent = 0;      // no device or an unreadable clip
  std::uint64_t playing = 0;     // threads still running
};
KillFxSoundCounts kill_fx_sound_counts();

}  // namespace dori_launcher::screens::cosmetic_ui
