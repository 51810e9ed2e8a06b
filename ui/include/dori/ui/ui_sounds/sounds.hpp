#pragma once
// Interface sounds: short cues for clicks, hovers, toggles, navigation and
// the application's notices. The UI thread only sends requests; the
// "dori-ui-sounds" thread owns the audio output and plays them. Without an
// audio output, or with sounds switched off (set_enabled), requests come to
// nothing. Nothing here blocks or fails.

#include <cstdint>
#include <mutex>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::event {
struct InputEvent;
}

namespace dori_ui::ui_sounds {

// A request to the sound thread.
struct Message {
  enum class Kind : std::uint8_t {
    Play,           // plays a variant of `family`
    LauncherStart,  // plays "launcher_start"
    WarmUp,         // only opens the audio output
  };
  Kind kind = Kind::Play;
  std::string_view family;  // static text
};

// Switches interface sounds on or off: the launcher tells the player's
// choice of config/interface.json here, read once at start and again as the
// player changes it. Any thread; sounds are on until it is called.
void set_enabled(bool on);
// How many times set_enabled was called: a value read from the file before a
// change the player made must not undo it.
std::uint64_t enabled_changes();
// Whether interface sounds are on; reads no file.
bool enabled();

// Requests a cue of the family ("click", "notify"...); `family` must be
// static text. Nothing when sounds are off or the sound thread is not running.
void play(std::string_view family);
void play_click();
// The start-up cue, once after start-up.
void play_launcher_start();
// Opens the audio output ahead of the first sound: once per opening of the
// output, while sounds are on and the sound thread runs.
void warm_up();

// SDL starts and stops its audio subsystem, lists its devices and opens and
// closes them one thread at a time: a stop beside a start or a listing
// leaves the other with the driver torn down under it. The interface sounds
// and the voice chat both make these calls under this one lock of the
// process; the streams' callbacks run without it.
std::recursive_mutex& sdl_audio_lock();

// While SDL's audio driver is ALSA, keeps ALSA's own error lines off
// standard error (SDL's error texts still tell what failed). Call after
// starting SDL's audio.
void quiet_alsa();

// Registers the sound filters on the main window's root and, unless
// DORI_UI_HEADLESS is set, starts the sound thread (once per process).
void install(ui::Ui& ui, node::NodeId root);

}  // namespace dori_ui::ui_sounds
